/*
 * Fetches the advertising id through the plugin and runs queued work once it arrives. The id, the
 * flags and the queue are static, so callers need no instance; the component gives the plugin an
 * object to answer. ExecuteOnGaid queues the work and lets CheckTasksExec drain the queue or start
 * a request. SubmitGaid stores the id and drains, while SubmitError schedules another request.
 */
#include "kit/consent/GAIDGetter.h"

#include <fmt/format.h>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/sdk/IAdvertisingIdPlugin.h"

namespace sixths {

namespace {

constexpr const char* NO_ACTIVITY_ERROR = "No parent activity specified";

const TypeRegistration<GAIDGetter, SingletonMono<GAIDGetter>> registration{"GAIDGetter"};

}  // namespace

void GAIDGetter::EnsureResetHook() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Static state outlives an engine reset, so it is cleared here; the flag above keeps the hook to
  // one registration.
  Engine::AddResetHook([] {
    gaid_.clear();
    isGaidSet_ = false;
    _isGaidRetrieving = false;
    _q.clear();
    DefaultPlugin.reset();
  });
}

void GAIDGetter::Awake() {
  EnsureResetHook();
  // The handlers are in place before the base class wakes, so an answer to an early request finds
  // them.
  RegisterMessage(IAdvertisingIdPlugin::SUBMIT_GAID, [this](std::string_view value) { SubmitGaid(value); });
  RegisterMessage(IAdvertisingIdPlugin::SUBMIT_ERROR, [this](std::string_view error) { SubmitError(error); });
  SingletonMono<GAIDGetter>::Awake();
}

void GAIDGetter::AwakeSingleton() {
  // The plugin answers by object name, so the name must be unique.
  gameObject()->SetName(fmt::format("{}_{}", gameObject()->name(), gameObject()->GetInstanceID().Packed()));
  _RetrieveGaid();
}

void GAIDGetter::ExecuteOnGaid(std::function<void()> action) {
  EnsureResetHook();
  Log("Enquque task");
  _q.push_back(std::move(action));
  CheckTasksExec();
}

void GAIDGetter::ExecuteOnGaid(std::function<void(const std::string&)> action) {
  EnsureResetHook();
  Log("Enquque task()");
  if (action) {
    _q.push_back([action = std::move(action)] { action(gaid_); });
  } else {
    _q.push_back({});
  }
  CheckTasksExec();
}

void GAIDGetter::CheckTasksExec() {
  if (isGaidSet_) {
    Log("Executing tasks.");
    // Work queued by a running action joins the same pass.
    while (!_q.empty()) {
      // Moved out and popped before it runs, because the action may queue more work and enter this
      // method again.
      auto action = std::move(_q.front());
      _q.pop_front();
      if (action) action();
    }
    return;
  }
  if (_isGaidRetrieving) return;
  if (GAIDGetter* getter = instance()) getter->_RetrieveGaid();
}

void GAIDGetter::_RetrieveGaid() {
  if (_isGaidRetrieving) {
    Log("Already waiting...");
    return;
  }
  Log("get default plugin...");
  // Tested before the flag is set: without an activity the flag stays false, and a later
  // ExecuteOnGaid can try again.
  if (getDefaultPlugin() == nullptr) return;
  // Set before the call, so that an answer arriving within it is not overwritten.
  _isGaidRetrieving = true;
  Log("Call GetGaid... name: " + gameObject()->name());
  GetGaid(gameObject()->name());
}

const GAIDGetter::Plugin* GAIDGetter::getDefaultPlugin() {
  EnsureResetHook();
  if (!DefaultPlugin) {
    auto activity = PlatformActivity::Current();
    if (!activity) {
      Debug::LogError(NO_ACTIVITY_ERROR);
      return nullptr;
    }
    DefaultPlugin = Plugin{PLUGIN_CLASS, std::move(*activity)};
  }
  return &*DefaultPlugin;
}

void GAIDGetter::GetGaid(const std::string& name) {
  const Plugin* plugin = getDefaultPlugin();
  if (plugin == nullptr) return;
  IAdvertisingIdPlugin::Current()->GetGaid(plugin->currentActivity, name);
}

void GAIDGetter::SubmitGaid(std::string_view value) {
  Log("Retrieved GAID");
  gaid_ = std::string(value);
  isGaidSet_ = true;
  _isGaidRetrieving = false;
  CheckTasksExec();
}

void GAIDGetter::SubmitError(std::string_view errorMessage) {
  Log(fmt::format("Error: {}", errorMessage));
  // Cleared so that the retry, or an ExecuteOnGaid before it, can ask again. If a request is open
  // when the retry comes, the retry does nothing.
  _isGaidRetrieving = false;
  isGaidSet_ = false;
  StartCoroutine(RetryRoutine());
}

Routine GAIDGetter::RetryRoutine() {
  Log("Retry in 5 seconds...");
  co_await WaitForSeconds{RETRY_DELAY};
  _RetrieveGaid();
}

void GAIDGetter::Log(std::string_view message) {
  const GAIDGetter* getter = instance();
  if (getter != nullptr && getter->isLog) Debug::Log(fmt::format("{}{}", LOG_PREFIX, message));
}

}  // namespace sixths
