// The VPN and valid-user gate: while a tunnel interface is up and the reward server has not said that
// this player is nevertheless valid, a dimmed overlay covers everything, swallows touches and the ads
// stack stays closed. The test runs once the advertising id is known, again on every regained focus
// and overlay tap; native popups tell the player to switch the VPN off or to restore the connection.
// The ads initialiser chain waits for isTestPassed and allows ads only while it stands.
#pragma once

#include <memory>
#include <string>

#include "kit/core/SingletonMono.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/CanvasGroup.h"

namespace sixths {

class VpnCheckerController : public SingletonMono<VpnCheckerController> {
 public:
  static constexpr const char* LOG_PREFIX = "###VpnCheck: ";
  static constexpr const char* _MSG_HEADER = "Warning";
  static constexpr const char* _MSG_TEXT = "In order to play this game you must disable your VPN connection";
  static constexpr const char* _MSG_BTN = "Try Again";
  static constexpr const char* _MSG_NO_INTERNET_TEXT =
      "An internet connection is required to play this game, please check your internet connection and retry";
  static constexpr const char* message_timeout = "Please check your internet connection and try again";
  static constexpr const char* OK_BUTTON = "Ok";
  // Seconds of game time the server request may take before the time-out popup.
  static constexpr float TIMEOUT = 10.f;
  // An interface whose name contains this (case-sensitive) counts as a VPN tunnel.
  static constexpr const char* TUNNEL_NAME = "tun0";
  // Path of the reward server's valid-user check, and the header that carries the tunnel test.
  static constexpr const char* VALID_USER_PATH = "/c/s";
  static constexpr const char* TUNNEL_HEADER = "vd";
  static constexpr const char* OVERLAY_NAME = "CanvasVpnChecker";
  static constexpr int OVERLAY_SORTING_ORDER = 32767;
  // Delays in seconds of game time.
  static constexpr float START_CHECK_DELAY = 2.f;
  static constexpr float POPUP_RECHECK_DELAY = 0.3f;
  static constexpr float TRY_AGAIN_DELAY = 0.5f;
  static constexpr float FOCUS_RECHECK_DELAY = 5.f;
  // The per-frame check starts once the game clock is past this.
  static constexpr float FRAME_CHECK_AFTER = 5.f;
  // Period of the overlay re-sync, and the fade's alpha change per second (a full fade: 0.125 s).
  static constexpr float OVERLAY_SYNC_PERIOD = 0.5f;
  static constexpr float FADE_SPEED = 8.f;

  struct ServerResponseData {
    bool isValidUser = false;
  };

  VpnCheckerController() = default;
  // A copy (of a template) starts with no request, answer or fade of its own.
  VpnCheckerController(const VpnCheckerController& other)
      : SingletonMono<VpnCheckerController>(other), isLog(other.isLog), _panel(other._panel) {}

  [[nodiscard]] bool isTestPassed() const { return _isTestPassed; }
  // Raised with the new value each time isTestPassed changes (never for the same value again).
  Event<bool> onTestPassedChanged;

  // The allow checker the ads initialiser chain registers with the ads manager: the live gate's
  // isTestPassed, false while there is none.
  [[nodiscard]] static bool IsAdsAllowedByVpnChecker();

  // Runs the test now (or 0.3 s later while a native popup shows); the tunnel part waits for the
  // advertising id, with at most one test waiting for it.
  void Check();
  // The popups' "Try Again"/"Ok": forgets the held answer and checks again 0.5 s later.
  void TryAgain();
  // Dismissing the VPN message quits the game.
  void QuitApp();
  // Overlay tap and regained focus: the test falls to not passed and runs afresh.
  void _CheckOnRestore();

  // Scene settings: write the log lines; an overlay of the scene's own (built at wake when unset).
  bool isLog = false;
  Ref<GameObject> _panel;

  // What the test holds, for the scene and its tests.
  bool isDataRetrieved = false;
  bool isRetrievingData = false;
  ServerResponseData _severData;
  [[nodiscard]] const std::string& requestUri() const { return _requestUri; }
  [[nodiscard]] CanvasGroup* fader() const { return _cg.Get(); }
  // The overlay should be visible.
  [[nodiscard]] bool targetState() const { return _targetState; }

 protected:
  void AwakeSingleton() override;
  void Start() override;
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;
  void OnApplicationFocus(bool focused) override;

 private:
  void SetTestPassed(bool value);
  void BuildPanel();
  void TunnelTest();
  void _OnVpnFoundHandler();
  void ShowMessage();
  void ShowNoInternet();
  void SetOverlayState(bool visible);
  void Log(const std::string& message) const;
  Routine FadeRoutine();
  // Runs on the shared helper; the gate is resolved through its handle at every step.
  static Routine RequestRoutine(Ref<VpnCheckerController> gate);

  Ref<CanvasGroup> _cg;
  Coroutine _transition;
  bool _targetState = false;
  bool _isTestPassed = false;
  // The game time of the next overlay sync: every OVERLAY_SYNC_PERIOD from the first Update, on a
  // grid that does not depend on which frames ran.
  double _nextSyncAt = -1.0;
  // The per-frame check would run now, the time aside.
  [[nodiscard]] bool CheckWanted() const;
  std::string _requestUri;
  // A tunnel test is waiting in the advertising-id queue.
  bool _isTestQueued = false;
  // "Try Again" was pressed and its check is still to come: the per-frame check waits for it, or it
  // would show the popup again from the answer the player has just been told to try again.
  bool _isRetryPending = false;
};

}  // namespace sixths
