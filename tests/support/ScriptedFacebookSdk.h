// A social SDK that keeps what it was asked in memory and answers from the engine's poll on the next
// frame, as the real one answers on the main thread: initialisation completes by itself unless
// `holdInit` is set (then at FinishInit), and a login ends with `loginAnswer` when one is set, else
// waits for AnswerLogin. The SDK's limits and its rules on calls before initialisation hold as in
// the desktop stand-in. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/sdk/FacebookEventRules.h"
#include "platform/sdk/IFacebookSdk.h"

namespace sixths::test {

class ScriptedFacebookSdk final : public IFacebookSdk {
 public:
  struct Event {
    std::string name;
    std::optional<double> valueToSum;
    FacebookEventParameters parameters;
  };

  ScriptedFacebookSdk() : pollHook_(Engine::AddPollHook([this] { Poll(); })) {}
  ~ScriptedFacebookSdk() override { Engine::RemovePollHook(pollHook_); }
  ScriptedFacebookSdk(const ScriptedFacebookSdk&) = delete;
  ScriptedFacebookSdk& operator=(const ScriptedFacebookSdk&) = delete;

  [[nodiscard]] bool IsInitialized() const override { return initialized_; }

  void Init(InitDone onInitComplete) override {
    ++initCalls;
    if (initialized_) {
      Later(std::move(onInitComplete));
      return;
    }
    initWaiting_.push_back(std::move(onInitComplete));
    if (!holdInit) initDueFrame_ = Time::frameCount();
  }

  // Completes a held initialisation on the next frame.
  void FinishInit() { initDueFrame_ = Time::frameCount(); }

  void ActivateApp() override {
    if (!initialized_) {
      ++refused;
      return;
    }
    ++activations;
  }

  void LogAppEvent(std::string name, std::optional<double> valueToSum, FacebookEventParameters parameters) override {
    if (!initialized_ || FacebookEventRules::Check(name, parameters, names_)) {
      ++refused;
      return;
    }
    names_.insert(name);
    events.push_back({std::move(name), valueToSum, std::move(parameters)});
  }

  void LogInWithReadPermissions(std::vector<std::string> permissions, LoginDone onResult) override {
    logins.push_back(permissions);
    if (!initialized_ || pending_) {
      Later([onResult = std::move(onResult)] { onResult(FacebookLoginResult{std::nullopt, false, "refused"}); });
      return;
    }
    if (token_) {
      Later([onResult = std::move(onResult), token = *token_] { onResult(FacebookLoginResult{token, false, ""}); });
      return;
    }
    pending_ = std::move(onResult);
    if (loginAnswer) AnswerLogin(*loginAnswer);
  }

  // Ends the waiting login with `result` on the next frame; false when none waits. A result with a
  // token makes later logins succeed without asking.
  bool AnswerLogin(FacebookLoginResult result) {
    if (!pending_) return false;
    if (result.accessToken) token_ = result.accessToken;
    Later([onResult = std::exchange(pending_, {}), result = std::move(result)] { onResult(result); });
    return true;
  }
  [[nodiscard]] bool LoginWaiting() const { return static_cast<bool>(pending_); }

  void SetAdvertiserIdCollectionEnabled(bool enabled) override { advertiserIdCollection = enabled; }
  void SetAutoLogAppEventsEnabled(bool enabled) override { autoLogAppEvents = enabled; }

  // A successful login's result with `permissions`.
  [[nodiscard]] static FacebookLoginResult Success(std::vector<std::string> permissions = {PUBLIC_PROFILE}) {
    return {FacebookAccessToken{"token", "user", std::move(permissions), {}, DateTime()}, false, ""};
  }
  [[nodiscard]] static FacebookLoginResult Cancelled() { return {std::nullopt, true, ""}; }
  [[nodiscard]] static FacebookLoginResult Failed() { return {std::nullopt, false, "error"}; }

  bool holdInit = false;
  std::optional<FacebookLoginResult> loginAnswer;
  int initCalls = 0;
  int activations = 0;
  // Activations and events refused (before initialisation or against the limits).
  int refused = 0;
  std::vector<Event> events;
  std::vector<std::vector<std::string>> logins;
  std::optional<bool> advertiserIdCollection;
  std::optional<bool> autoLogAppEvents;

 private:
  void Later(std::function<void()> run) {
    if (run) later_.emplace_back(Time::frameCount(), std::move(run));
  }

  void Poll() {
    const int frame = Time::frameCount();
    if (!initialized_ && initDueFrame_ && *initDueFrame_ < frame) {
      initialized_ = true;
      for (auto& done : std::exchange(initWaiting_, {})) {
        if (done) done();
      }
    }
    std::vector<std::function<void()>> due;
    for (auto it = later_.begin(); it != later_.end();) {
      if (it->first < frame) {
        due.push_back(std::move(it->second));
        it = later_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& run : due) run();
  }

  std::uint64_t pollHook_;
  bool initialized_ = false;
  std::optional<int> initDueFrame_;
  std::vector<InitDone> initWaiting_;
  std::vector<std::pair<int, std::function<void()>>> later_;
  LoginDone pending_;
  std::optional<FacebookAccessToken> token_;
  std::set<std::string> names_;
};

}  // namespace sixths::test
