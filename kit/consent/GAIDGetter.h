// Obtains the device's advertising id once per process from the advertising-id plugin and runs the
// work that needs it (the VPN check, the stats sender, the consent download) as soon as it is known.
// Callers use the static ExecuteOnGaid and gaid; the singleton component receives the plugin's answers.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kit/core/SingletonMono.h"
#include "platform/sdk/PlatformActivity.h"

namespace sixths {

class GAIDGetter : public SingletonMono<GAIDGetter> {
 public:
  static constexpr const char* LOG_PREFIX = "###GAIDGetter: ";
  // The plugin's class, as the kit names it to the platform bridge.
  static constexpr const char* PLUGIN_CLASS = "com.kvr.gaidgetterplugin.GaidGetter";
  // Seconds of game time between a plugin error and the next request.
  static constexpr float RETRY_DELAY = 5.f;

  // The plugin bridge: the handles on the plugin's class and on the activity it is called for.
  struct Plugin {
    std::string kvrFacade;
    PlatformActivity currentActivity;
  };

  // Runs action once the id is known: within this call when it already is, after any work still
  // queued; otherwise when the plugin delivers it, in call order. Never dropped.
  static void ExecuteOnGaid(std::function<void()> action);
  // The same; the action receives the id current when it runs.
  static void ExecuteOnGaid(std::function<void(const std::string&)> action);

  // The id as the plugin delivered it (empty until then; an empty id is still an id).
  [[nodiscard]] static const std::string& gaid() { return gaid_; }
  [[nodiscard]] static bool isGaidSet() { return isGaidSet_; }

  // Asks the plugin for the id, to be answered to the scene object named `name`.
  static void GetGaid(const std::string& name);
  // The bridge, made on first use; nullptr (with the error line "No parent activity specified")
  // when there is no current activity.
  [[nodiscard]] static const Plugin* getDefaultPlugin();

  // The plugin's answers; the engine delivers them as the messages "SubmitGaid" and "SubmitError".
  void SubmitGaid(std::string_view value);
  void SubmitError(std::string_view errorMessage);

  // Scene setting: write the log lines.
  bool isLog = false;

 protected:
  void Awake() override;
  void AwakeSingleton() override;

 private:
  void _RetrieveGaid();
  Routine RetryRoutine();
  static void CheckTasksExec();
  static void Log(std::string_view message);
  static void EnsureResetHook();

  static inline std::string gaid_;
  static inline bool isGaidSet_ = false;
  static inline bool _isGaidRetrieving = false;
  static inline std::deque<std::function<void()>> _q;
  static inline std::optional<Plugin> DefaultPlugin;
};

}  // namespace sixths
