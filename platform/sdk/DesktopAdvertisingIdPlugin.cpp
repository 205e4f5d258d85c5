#include "platform/sdk/DesktopAdvertisingIdPlugin.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/engine/DataDirectory.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/sdk/AdvertisingIdFile.h"

namespace sixths {

DesktopAdvertisingIdPlugin& DesktopAdvertisingIdPlugin::Shared() {
  // Never destroyed: the engine's hooks refer to it until the process ends, and static destruction
  // order would otherwise let it outlive (or die before) the engine's own state.
  static DesktopAdvertisingIdPlugin& plugin = []() -> DesktopAdvertisingIdPlugin& {
    auto* instance = new DesktopAdvertisingIdPlugin();
    Engine::AddResetHook([instance] { instance->Reset(); });
    return *instance;
  }();
  return plugin;
}

DesktopAdvertisingIdPlugin::~DesktopAdvertisingIdPlugin() {
  if (pollHook_ != 0) Engine::RemovePollHook(pollHook_);
  if (worker_.joinable()) worker_.join();
}

void DesktopAdvertisingIdPlugin::Configure(Options options) {
  options_ = options;
  errorsLeft_ = options.errorsFirst;
}

void DesktopAdvertisingIdPlugin::SetFile(std::filesystem::path file) {
  file_ = std::move(file);
  if (id_ && !worker_.joinable()) id_.reset();
}

void DesktopAdvertisingIdPlugin::GetGaid(const PlatformActivity& activity, const std::string& objectName) {
  if (options_.neverAnswer) {
    ++unanswered_;
    Debug::Log(fmt::format("{}request from {} for \"{}\" taken; set to never answer", LOG_PREFIX, activity.Name(),
                           objectName));
    return;
  }
  if (pollHook_ == 0) pollHook_ = Engine::AddPollHook([this] { Update(); }, [this] { return NextDue(); });
  Request request{objectName, Time::frameCount(), Time::unscaledTimeAsDouble() + options_.delaySeconds, false};
  if (errorsLeft_ > 0) {
    --errorsLeft_;
    request.simulatedError = true;
  } else if (!id_) {
    StartFileWork();
  }
  pending_.push_back(std::move(request));
}

void DesktopAdvertisingIdPlugin::StartFileWork() {
  if (worker_.joinable()) return;
  std::filesystem::path file = file_;
  if (file.empty()) file = DataDirectory::Get() / AdvertisingIdFile::FILE_NAME;
  workerDone_.store(false);
  worker_ = std::thread([this, file = std::move(file)] {
    auto result = AdvertisingIdFile(file).LoadOrCreate();
    {
      std::lock_guard lock(workerMutex_);
      workerResult_.emplace(std::move(result));
    }
    workerDone_.store(true);
  });
}

void DesktopAdvertisingIdPlugin::CollectFileWork(bool wait) {
  if (!worker_.joinable() || (!wait && !workerDone_.load())) return;
  worker_.join();
  std::lock_guard lock(workerMutex_);
  id_ = std::move(workerResult_);
  workerResult_.reset();
}

bool DesktopAdvertisingIdPlugin::FileAnswerDue() const {
  return !pending_.empty() && !pending_.front().simulatedError && Time::frameCount() > pending_.front().frame &&
         Time::unscaledTimeAsDouble() >= pending_.front().due;
}

bool DesktopAdvertisingIdPlugin::Ready(const Request& request) const {
  if (Time::frameCount() <= request.frame) return false;
  if (Time::unscaledTimeAsDouble() < request.due) return false;
  return request.simulatedError || id_.has_value();
}

FrameDue DesktopAdvertisingIdPlugin::NextDue() const {
  if (pending_.empty()) return FrameDue::Never();
  const Request& next = pending_.front();
  return Time::frameCount() <= next.frame ? FrameDue::Now() : FrameDue::AtUnscaledTime(next.due);
}

void DesktopAdvertisingIdPlugin::Update() {
  // On a manual clock (tests, headless runs) frames are not real time: waiting for the file here keeps
  // the answer's frame the same on every run. On the real clock the read is polled.
  const bool deterministic = Engine::manualClock() != nullptr;
  CollectFileWork(deterministic && FileAnswerDue());
  while (!pending_.empty()) {
    // A simulated error may wait behind a request for the file; a failed read is retried for a
    // request that finds no id.
    if (!pending_.front().simulatedError && !id_) StartFileWork();
    if (!Ready(pending_.front())) break;
    const Request request = std::move(pending_.front());
    pending_.pop_front();
    Answer(request);
  }
  const bool waitingForFile =
      std::any_of(pending_.begin(), pending_.end(), [](const Request& r) { return !r.simulatedError; });
  if (id_ && !id_->Ok() && !waitingForFile) id_.reset();
}

void DesktopAdvertisingIdPlugin::Answer(const Request& request) {
  std::string method = SUBMIT_GAID;
  std::string text;
  if (request.simulatedError) {
    method = SUBMIT_ERROR;
    text = "simulated advertising id error";
    Debug::Log(fmt::format("{}answering \"{}\" with a simulated error", LOG_PREFIX, request.objectName));
  } else if (!id_->Ok()) {
    method = SUBMIT_ERROR;
    text = id_->ErrorMessage();
    Debug::LogError(fmt::format("{}{}", LOG_PREFIX, text));
  } else {
    text = id_->Value();
  }
  GameObject* target = GameObject::Find(request.objectName);
  if (target == nullptr) {
    Debug::LogError(fmt::format("{}no object named \"{}\" to send {} to", LOG_PREFIX, request.objectName, method));
    return;
  }
  target->SendMessage(method, text);
}

void DesktopAdvertisingIdPlugin::Reset() {
  if (worker_.joinable()) worker_.join();
  workerResult_.reset();
  workerDone_.store(false);
  id_.reset();
  pending_.clear();
  unanswered_ = 0;
  // Removing a hook that the engine's reset already dropped does nothing.
  if (pollHook_ != 0) Engine::RemovePollHook(pollHook_);
  pollHook_ = 0;
  file_.clear();
  Configure({});
}

}  // namespace sixths
