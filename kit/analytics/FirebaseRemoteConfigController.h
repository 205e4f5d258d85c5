// The one place through which the kit and the game read values tuned by remote configuration. It
// registers defaults with the service, fetches once per run as soon as Firebase is ready, activates
// what came, and then announces on the main thread that the configuration is updated. Readers never
// wait: GetValue answers at once from what the service holds, or with the caller's default.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/SingletonMono.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/IRemoteConfigService.h"

namespace sixths {

// One default set in the scene.
struct FirebaseRemoteDefaultData {
  std::string key;
  std::string value;
};

// One check set in the scene, run once when the configuration is updated: the handlers run when the
// key's text equals valueCheck exactly (case-sensitive).
struct OnInitAction {
  std::string key;
  std::string valueCheck;
  std::vector<std::function<void()>> action;
};

class FirebaseRemoteConfigController : public SingletonMono<FirebaseRemoteConfigController> {
 public:
  static constexpr const char* KEY_REWARDED_COUNT = "rewarded_count_1";
  static constexpr const char* KEY_SESSION_LEGTH_TO_INVOKE_BONUS = "sessionLenghtToInvokeBonusMessage";
  static constexpr const char* KEY_IS_PART_OF_BONUS_EXPERIMENT = "isPartOfBonusExperiment";
  static constexpr const char* LOG_PREFIX = "### [FirebaseRemote]: ";

  // Scene fields; set before the component starts.
  std::vector<FirebaseRemoteDefaultData> defaultData;
  std::vector<OnInitAction> onUpdatedAct;
  bool _isLog = false;

  // Raised once per run, on the main thread, when the configuration becomes updated.
  Event<> onUpdated;

  // The value of `key` converted to T, or defValue when the service does not know the key. T is one
  // of std::string, std::int64_t, double, bool, int, float:
  // - std::string: the text as stored;
  // - std::int64_t, double, bool: the service's readings; a text of another kind throws
  //   RemoteConfigFormatError (the service's error reaches the caller);
  // - int: the text as a decimal integer (white space around and a sign allowed), else 0;
  // - float: "," replaced by "." first, then a decimal number with optional sign and exponent
  //   (white space around allowed), else 0.
  template <typename T>
  T GetValue(std::string_view key, T defValue);

  // Adds the default unless the key has one already (the first value stays), then hands the whole
  // defaults map to the service. Safe from any thread.
  void AddDefault(const std::string& key, const std::string& value);
  // Before the update is dispatched on the main thread: queued, run after the onUpdated subscribers
  // in call order. After: run now.
  void ExecuteWhenInited(std::function<void()> action);
  // Whether the first successful fetch of the run has completed; safe from any thread.
  [[nodiscard]] bool isUpdated() const { return core_->_isUpdated.load(); }
  // Starts a fetch; the future is ready once its completion has run. Used by initialisation only.
  std::shared_future<void> FetchDataAsync();
  // Debug dump: "Current Data:" and the integer reading of "rewarded_count_1".
  void DisplayData();

  // The defaults handed to the service so far (a copy, taken under the lock).
  [[nodiscard]] RemoteDefaults Defaults() const;

  // The invariant general date-time form, "MM/dd/yyyy HH:mm:ss", of the fetch and throttle times.
  [[nodiscard]] static std::string GeneralDateTime(const DateTime& time);
  // The int and float conversions of GetValue, on their own.
  [[nodiscard]] static int ParseInt(const std::string& text);
  [[nodiscard]] static float ParseFloat(std::string text);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  // What the SDK's threads touch: the defaults and their one lock, the update flag, and copies of the
  // scene settings they need. Shared so that a late SDK callback never reaches a destroyed component.
  struct Core {
    mutable std::mutex defaultsMutex;
    RemoteDefaults defaults;
    std::atomic<bool> _isUpdated{false};
    std::atomic<bool> isLog{false};
    std::vector<FirebaseRemoteDefaultData> defaultData;

    void Log(const std::string& text) const;
    void AddDefault(const std::string& key, const RemoteDefault& value);
    // Runs once, on the thread that reports Firebase readiness.
    void InitializeFirebase(const std::shared_ptr<Core>& self);
    std::shared_future<void> FetchDataAsync(const std::shared_ptr<Core>& self);
    // Runs on the SDK's worker thread when the fetch task ends.
    void FetchComplete(TaskOutcome outcome);
    void OnDataLoaded();
  };

  void Log(const std::string& text) const;
  Routine WaitInit();
  void CallOnFetched();

  std::shared_ptr<Core> core_ = std::make_shared<Core>();
  // Main thread only.
  std::deque<std::function<void()>> _waitInitTasks;
  // Set when WaitInit starts the dispatch; until then actions queue even if the flag is already up,
  // so they keep their call order behind the onUpdated subscribers.
  bool dispatched_ = false;
  std::uint64_t readinessSubscription_ = 0;
};

}  // namespace sixths
