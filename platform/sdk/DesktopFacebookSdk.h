// The desktop stand-in for the social SDK. Initialisation reads the app's list of event names on a
// worker thread and completes on a later frame (after the configured latency); activations and app
// events become JSON lines in a file of the data directory, checked against the SDK's limits and
// written on the worker. A login either waits for the player, whose answer comes from the window's
// sign-in dialog or the headless script (AnswerLogin), or ends with the configured outcome. Every
// callback runs on the main thread from the engine's poll, one frame after its cause at the earliest.
// Main-thread only, except where said; made with make_shared (its poll hook holds a weak pointer).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/FrameDue.h"
#include "platform/sdk/IFacebookSdk.h"
#include "platform/sdk/JsonLinesFile.h"
#include "platform/sdk/SdkWorker.h"

namespace sixths {

class DesktopFacebookSdk final : public IFacebookSdk, public std::enable_shared_from_this<DesktopFacebookSdk> {
 public:
  enum class LoginOutcome { Ask, Accept, Cancel, Error };

  struct Options {
    // Real seconds an initialisation takes; it never completes before the next frame.
    float initSeconds = 0.f;
    // How a login that needs the player ends: Ask waits for AnswerLogin.
    LoginOutcome loginOutcome = LoginOutcome::Ask;
  };

  static constexpr const char* EVENTS_FILE = "facebook/app_events.jsonl";
  // The app's distinct event names, one per line, for the limit on names.
  static constexpr const char* NAMES_FILE = "facebook/app_event_names.txt";
  // The name an activation is recorded under.
  static constexpr const char* ACTIVATE_APP_EVENT = "fb_mobile_activate_app";
  static constexpr int TOKEN_LIFETIME_DAYS = 60;
  static constexpr std::string_view LOG_PREFIX = "[FacebookSdk] ";

  // "ask", "accept", "cancel", "error"; nullopt for anything else.
  [[nodiscard]] static std::optional<LoginOutcome> OutcomeFromName(std::string_view name);
  [[nodiscard]] static std::string_view OutcomeName(LoginOutcome outcome);

  // Files go to `directory` (the data directory in the game).
  explicit DesktopFacebookSdk(std::filesystem::path directory);
  DesktopFacebookSdk(std::filesystem::path directory, Options options);
  // Writes what is queued, then stops.
  ~DesktopFacebookSdk() override;

  [[nodiscard]] bool IsInitialized() const override { return initialized_; }
  void Init(InitDone onInitComplete) override;
  void ActivateApp() override;
  void LogAppEvent(std::string name, std::optional<double> valueToSum, FacebookEventParameters parameters) override;
  void LogInWithReadPermissions(std::vector<std::string> permissions, LoginDone onResult) override;
  void SetAdvertiserIdCollectionEnabled(bool enabled) override;
  void SetAutoLogAppEventsEnabled(bool enabled) override;

  // The permissions of the login waiting for the player's answer, if one is.
  [[nodiscard]] std::optional<std::vector<std::string>> PendingLogin() const;
  // Grows whenever a login starts or ends waiting, so that the window redraws only on change.
  [[nodiscard]] std::uint64_t Revision() const { return revision_; }
  // The player's answer to the waiting login (Ask answers nothing); false when none waits. The
  // result reaches the caller on the next frame.
  bool AnswerLogin(LoginOutcome answer);
  // The token of the last successful login, if it has not expired.
  [[nodiscard]] std::optional<FacebookAccessToken> CurrentAccessToken() const;
  [[nodiscard]] bool AdvertiserIdCollectionEnabled() const { return advertiserIdCollection_; }
  [[nodiscard]] bool AutoLogAppEventsEnabled() const { return autoLogAppEvents_; }

  // Blocks until every event recorded before the call is in the file; for tests and shutdown. Any thread.
  void Flush();
  [[nodiscard]] std::filesystem::path EventsPath() const { return directory_ / EVENTS_FILE; }

 private:
  struct Delivery {
    int frame;  // the frame it was queued in; delivered in a later one
    std::function<void()> run;
  };

  void EnsurePolled();
  void Poll();
  // When Poll next has something to deliver (idle skipping).
  [[nodiscard]] FrameDue NextDue() const;
  void Deliver(std::function<void()> run);
  void FinishLogin(LoginOutcome answer, std::vector<std::string> permissions, LoginDone onResult);
  // Worker: checks the event against the limits and appends it.
  void Store(const std::string& time, const std::string& name, std::optional<double> valueToSum,
             const FacebookEventParameters& parameters);
  void LoadNames();

  std::filesystem::path directory_;
  Options options_;
  bool initialized_ = false;
  bool initStarted_ = false;
  int initFrame_ = 0;
  double initDue_ = 0.0;
  std::vector<InitDone> initWaiting_;
  std::vector<Delivery> deliveries_;
  bool pollRegistered_ = false;

  struct PendingLoginRequest {
    std::vector<std::string> permissions;
    LoginDone onResult;
  };
  std::optional<PendingLoginRequest> pendingLogin_;
  // A login answered and not yet delivered still counts as under way.
  bool loginUnderWay_ = false;
  std::uint64_t revision_ = 0;
  std::optional<FacebookAccessToken> token_;
  bool advertiserIdCollection_ = true;
  bool autoLogAppEvents_ = true;

  // Worker only.
  JsonLinesFile events_;
  std::set<std::string> knownNames_;
  std::atomic<bool> namesLoaded_{false};
  // Last, so that the worker stops before the members its jobs use go away.
  std::unique_ptr<SdkWorker> worker_;
};

}  // namespace sixths
