/*
 * Stamps each event on the caller's thread and leaves checking and writing to jobs on one worker.
 * Store loads the known names on first use, records every violation, then writes the event if the
 * rules kept it. After construction only those jobs touch the name set and its loaded flag, so
 * neither has a lock. Flush and the destructor wait for the queue.
 */
#include "platform/sdk/DesktopFirebaseAnalytics.h"

#include <fmt/format.h>

#include <fstream>
#include <mutex>

#include "platform/engine/DataDirectory.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/ServiceSlot.h"
#include "platform/sdk/AnalyticsRules.h"

namespace sixths {
namespace {

ServiceSlot<IFirebaseAnalytics>& Slot() {
  // The data directory is looked up when this factory runs, not when the slot is built.
  static ServiceSlot<IFirebaseAnalytics> slot([] { return std::make_shared<DesktopFirebaseAnalytics>(DataDirectory::Get()); });
  return slot;
}

// Parameters become an array of small objects, not one object keyed by name, so their order and
// repeated names survive; nlohmann::json sorts the keys of an object.
nlohmann::json Record(const std::string& time, const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& parameter : parameters) {
    nlohmann::json value;
    // The JSON type follows the alternative held, so a number stays a number.
    std::visit([&value](const auto& v) { value = v; }, parameter.value);
    list.push_back({{"name", parameter.name}, {"kind", parameter.Kind()}, {"value", std::move(value)}});
  }
  return {{"time", time}, {"name", name}, {"params", std::move(list)}};
}

}  // namespace

std::shared_ptr<IFirebaseAnalytics> IFirebaseAnalytics::Current() { return Slot().Current(); }

void IFirebaseAnalytics::Install(std::shared_ptr<IFirebaseAnalytics> analytics) { Slot().Install(std::move(analytics)); }

DesktopFirebaseAnalytics::DesktopFirebaseAnalytics(std::filesystem::path directory)
    : directory_(std::move(directory)), events_(directory_ / EVENTS_FILE),
      worker_(std::make_unique<SdkWorker>("analytics")) {}

DesktopFirebaseAnalytics::~DesktopFirebaseAnalytics() {
  // Queued jobs hold a plain this, so they must finish while the members still exist.
  worker_->Drain();
  worker_.reset();
}

void DesktopFirebaseAnalytics::LogEvent(std::string name, std::vector<AnalyticsParameter> parameters) {
  // The time is taken now, on the caller's clock; the rest happens on the worker.
  worker_->Post([this, time = JsonLinesFile::Timestamp(DateTime::UtcNow()), name = std::move(name),
                 parameters = std::move(parameters)]() mutable { Store(time, name, std::move(parameters)); });
}

void DesktopFirebaseAnalytics::Flush() { worker_->Drain(); }

void DesktopFirebaseAnalytics::LoadNames() {
  // Set even if the file is missing, so later events do not try again; the set then starts empty.
  namesLoaded_ = true;
  std::ifstream in(directory_ / NAMES_FILE);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) knownNames_.insert(line);
  }
}

void DesktopFirebaseAnalytics::Store(const std::string& time, const std::string& name,
                                     std::vector<AnalyticsParameter> parameters) {
  if (!namesLoaded_) LoadNames();
  // Looked up before Apply is handed the set, so a name added there still counts as new here.
  const bool newName = !knownNames_.contains(name);
  auto outcome = AnalyticsRules::Apply(name, std::move(parameters), knownNames_);

  for (const auto& violation : outcome.violations) {
    Debug::LogError(fmt::format("Analytics: event \"{}\": {} (error {}: \"{}\")", name, violation.what, violation.code,
                                violation.value));
    const std::vector<AnalyticsParameter> errorParameters = {
        AnalyticsParameter("error_code", violation.code), AnalyticsParameter("error_value", violation.value)};
    if (auto written = events_.Append(Record(time, ERROR_EVENT, errorParameters)); !written) {
      Debug::LogError("Analytics: " + written.ErrorMessage());
    }
  }
  // A rejected event stops here: its violations are recorded, but neither the event nor its name
  // is written.
  if (!outcome.parameters) return;
  if (newName) {
    std::error_code ignored;
    std::filesystem::create_directories((directory_ / NAMES_FILE).parent_path(), ignored);
    std::ofstream names(directory_ / NAMES_FILE, std::ios::app);
    names << name << '\n';
  }
  if (auto written = events_.Append(Record(time, name, *outcome.parameters)); !written) {
    Debug::LogError("Analytics: " + written.ErrorMessage() + "; the event \"" + name + "\" is lost");
  }
}

}  // namespace sixths
