/*
 * Checks the desktop analytics recorder by logging events and reading back the JSON lines it
 * writes. An accepted event becomes one record with a name, a time and typed parameters. A broken
 * rule adds a record under the error event's name and an error in the log, and the offending event
 * or parameter is left out. Log sinks are shared by the whole process, so the fixture puts a
 * memory sink in place for each test and a console sink back afterwards.
 */
#include "platform/sdk/DesktopFirebaseAnalytics.h"

#include <gtest/gtest.h>

#include "platform/engine/Debug.h"
#include "platform/sdk/AnalyticsRules.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

class AnalyticsStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::ClearSinks();
    log_ = std::make_shared<MemoryLogSink>();
    Debug::AddSink(log_);
  }
  void TearDown() override {
    Debug::ClearSinks();
    Debug::AddSink(std::make_shared<ConsoleLogSink>());
  }
  std::vector<nlohmann::json> Events(DesktopFirebaseAnalytics& analytics) {
    // Flushing first makes sure that events logged just before are in the file when it is read.
    analytics.Flush();
    return JsonLinesFile::ReadAll(analytics.EventsPath());
  }

  TempDirectory dir_;
  std::shared_ptr<MemoryLogSink> log_;
};

TEST_F(AnalyticsStandInTest, EachEventIsOneLineWithOrderedTypedParameters) {
  DesktopFirebaseAnalytics analytics(dir_.Path());
  analytics.LogEvent("level_complete", {AnalyticsParameter(IFirebaseAnalytics::PARAMETER_ITEM_ID, 0),
                                        AnalyticsParameter("game_id", "com.example.sixths"),
                                        AnalyticsParameter("completition_time", 41.5)});
  analytics.LogEvent("ad_impression", {});
  const auto events = Events(analytics);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["name"], "level_complete");
  EXPECT_TRUE(events[0]["time"].get<std::string>().ends_with("Z"));
  // Parameters are stored as an array, so this comparison fixes their order as well as their kinds
  // and values.
  EXPECT_EQ(events[0]["params"], nlohmann::json::parse(R"([
      {"name": "item_id", "kind": "int", "value": 0},
      {"name": "game_id", "kind": "text", "value": "com.example.sixths"},
      {"name": "completition_time", "kind": "double", "value": 41.5}])"));
  // An event without parameters still gets an empty array, not null or a missing key.
  EXPECT_EQ(events[1]["params"], nlohmann::json::array());
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(AnalyticsStandInTest, EveryViolationIsLoggedAndRecorded) {
  struct Row {
    const char* name;
    std::string eventName;
    std::vector<AnalyticsParameter> parameters;
    bool stored;
    std::size_t storedParameters;
    std::vector<int> codes;
  };
  std::vector<AnalyticsParameter> tooMany;
  // Two more than the 25 that are kept. Each surplus parameter is reported separately, which is
  // why its row expects the same code twice.
  for (int i = 0; i < 27; ++i) tooMany.emplace_back("p" + std::to_string(i), i);
  // A bad event name drops the whole event, while a bad parameter drops only itself: of "bad
  // name", "ga_id" and "fine" one is stored. The limits are tested from both sides, with names of
  // 40 and 41 characters and texts of 100 and 101.
  const std::vector<Row> rows = {
      {"name starting with a digit", "1st_level", {}, false, 0, {AnalyticsRules::ERROR_BAD_EVENT_NAME}},
      {"name with a dash", "level-complete", {}, false, 0, {AnalyticsRules::ERROR_BAD_EVENT_NAME}},
      {"name of 41 characters", std::string(41, 'a'), {}, false, 0, {AnalyticsRules::ERROR_BAD_EVENT_NAME}},
      {"empty name", "", {}, false, 0, {AnalyticsRules::ERROR_BAD_EVENT_NAME}},
      {"reserved event name", "firebase_thing", {}, false, 0, {AnalyticsRules::ERROR_RESERVED_EVENT_NAME}},
      {"name of 40 characters", std::string(40, 'a'), {}, true, 0, {}},
      {"bad and reserved parameter names", "ok_event",
       {AnalyticsParameter("bad name", 1), AnalyticsParameter("ga_id", 2), AnalyticsParameter("fine", 3)}, true, 1,
       {AnalyticsRules::ERROR_BAD_PARAMETER_NAME, AnalyticsRules::ERROR_RESERVED_PARAMETER_NAME}},
      {"text of 101 characters", "ok_event",
       {AnalyticsParameter("long", std::string(101, 'x')), AnalyticsParameter("max", std::string(100, 'x'))}, true, 1,
       {AnalyticsRules::ERROR_VALUE_TOO_LONG}},
      {"27 parameters", "ok_event", tooMany, true, 25,
       {AnalyticsRules::ERROR_TOO_MANY_PARAMETERS, AnalyticsRules::ERROR_TOO_MANY_PARAMETERS}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs its own directory, since earlier events would be read back too and event
    // names are counted per installation.
    TempDirectory dir;
    log_->Clear();
    DesktopFirebaseAnalytics analytics(dir.Path());
    analytics.LogEvent(row.eventName, row.parameters);
    const auto events = Events(analytics);
    std::vector<int> codes;
    std::size_t stored = 0;
    std::size_t storedParameters = 0;
    for (const auto& event : events) {
      if (event["name"] == DesktopFirebaseAnalytics::ERROR_EVENT) {
        // The first parameter of an error record holds the code; the last test also reads the
        // second, which holds the offending name.
        codes.push_back(event["params"][0]["value"].get<int>());
      } else {
        ++stored;
        storedParameters = event["params"].size();
      }
    }
    EXPECT_EQ(stored, row.stored ? 1u : 0u);
    EXPECT_EQ(storedParameters, row.storedParameters);
    // The codes must also come in the order in which the violations occur in the event.
    EXPECT_EQ(codes, row.codes);
    EXPECT_EQ(log_->Entries().size(), row.codes.size());
    for (const auto& entry : log_->Entries()) {
      EXPECT_EQ(entry.level, LogLevel::Error);
      EXPECT_TRUE(entry.text.starts_with("Analytics: event \"")) << entry.text;
    }
  }
}

TEST_F(AnalyticsStandInTest, DistinctEventNamesAreLimitedPerInstallation) {
  {
    // The inner scope ends this recorder's life before the next one opens the same directory, so
    // the names can only be known from disk.
    DesktopFirebaseAnalytics analytics(dir_.Path());
    for (std::size_t i = 0; i < AnalyticsRules::MAX_EVENT_NAMES; ++i) analytics.LogEvent("e" + std::to_string(i), {});
  }
  // A later run of the same installation still counts them.
  DesktopFirebaseAnalytics analytics(dir_.Path());
  // The limit is already reached, but a name seen before is still accepted; only a new one is
  // refused.
  analytics.LogEvent("e7", {});
  analytics.LogEvent("one_too_many", {});
  const auto events = Events(analytics);
  // The extra two are the repeated "e7" and the error record. The refused event itself isn't
  // stored.
  ASSERT_EQ(events.size(), AnalyticsRules::MAX_EVENT_NAMES + 2);
  EXPECT_EQ(events[AnalyticsRules::MAX_EVENT_NAMES]["name"], "e7");
  EXPECT_EQ(events.back()["name"], DesktopFirebaseAnalytics::ERROR_EVENT);
  EXPECT_EQ(events.back()["params"][0]["value"], AnalyticsRules::ERROR_TOO_MANY_EVENT_NAMES);
  EXPECT_EQ(events.back()["params"][1]["value"], "one_too_many");
}

}  // namespace
}  // namespace sixths
