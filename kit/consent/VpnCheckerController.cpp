/*
 * Keeps ads blocked, with an overlay over the game, while a network interface name contains
 * TUNNEL_NAME, unless the server calls the user valid. Check waits for open popups and the
 * advertising id, then TunnelTest either passes or hands over to _OnVpnFoundHandler. That uses the
 * stored server answer or starts RequestRoutine, which ends by calling Check again so that the new
 * answer is applied. SetTestPassed is where the result changes, and it also drives the overlay and
 * the event. Refusals, timeouts and a missing connection end in popups whose retry button discards
 * the answer and checks anew.
 */
#include "kit/consent/VpnCheckerController.h"

#include "platform/engine/RoutineScheduler.h"

#include <nlohmann/json.hpp>

#include "kit/consent/GAIDGetter.h"
#include "kit/core/Coroutines.h"
#include "kit/popups/MobileNativePopupsController.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/net/Reachability.h"
#include "platform/net/ServerAddresses.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceWidgets.h"
#include "platform/ui/RectTransform.h"

namespace sixths {

namespace {

const TypeRegistration<VpnCheckerController, SingletonMono<VpnCheckerController>> registration{"VpnCheckerController"};

// Black at half opacity.
constexpr Rgba OVERLAY_COLOUR = Rgba::FromHex(0x000000, 128);

Sprite Plain() {
  Sprite sprite;
  sprite.name = "plain";
  return sprite;
}

// Reads `isValidUser` from a reply body: nullopt when the body is not a JSON object or has no
// boolean member of that name.
std::optional<bool> ReadIsValidUser(const std::string& body) {
  // With exceptions switched off, a malformed body gives a discarded value instead of throwing.
  const auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  const auto member = json.find("isValidUser");
  // The type must be a real boolean: {"isValidUser": "true"} and {"isValidUser": 1} both give
  // nullopt.
  if (member == json.end() || !member->is_boolean()) return std::nullopt;
  return member->get<bool>();
}

}  // namespace

// The answer is no until proven otherwise: before a component is registered, ads are not allowed.
bool VpnCheckerController::IsAdsAllowedByVpnChecker() {
  const VpnCheckerController* gate = Existing();
  return gate != nullptr && gate->isTestPassed();
}

void VpnCheckerController::Log(const std::string& message) const {
  if (isLog) Debug::Log(LOG_PREFIX + message);
}

void VpnCheckerController::AwakeSingleton() {
  if (!_panel) {
    Log("Init panel");
    BuildPanel();
  }
  // FadeRoutine works through a CanvasGroup, so a panel set in the scene without one gets it here.
  if (GameObject* panel = _panel.Get()) {
    CanvasGroup* group = panel->GetComponent<CanvasGroup>();
    _cg = group != nullptr ? group : panel->AddComponent<CanvasGroup>();
  }
}

void VpnCheckerController::BuildPanel() {
  GameObject* root = GameObject::Create(OVERLAY_NAME, transform());
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>()->sortingOrder = OVERLAY_SORTING_ORDER;
  root->AddComponent<CanvasScaler>();
  // The image fills the whole canvas and takes every press: a tap re-runs the test.
  RectTransform* image = InterfaceWidgets::Stretch("Image", root->transform());
  Image* graphic = InterfaceWidgets::AddImage(image, Plain(), OVERLAY_COLOUR);
  InterfaceWidgets::AddButton(image, graphic, [gate = Ref<VpnCheckerController>(this)] {
    if (VpnCheckerController* live = gate.Get()) live->_CheckOnRestore();
  });
  // Hidden until the test first asks for it, so that it fades in.
  root->SetActive(false);
  _panel = root;
}

void VpnCheckerController::Start() {
  // The game starts in the blocked state, and the first scheduled check follows after
  // START_CHECK_DELAY.
  SetTestPassed(false);
  Invoke([this] { Check(); }, START_CHECK_DELAY);
}

// Update and UpdateDue share this condition, so the frames asked for match the work done in them.
// A pending retry or a running request holds the per-frame checks back, since both call Check
// themselves when they finish.
bool VpnCheckerController::CheckWanted() const {
  return !_isTestPassed && !MobileNativePopupsController::isShowingNow() && !isRetrievingData && !_isRetryPending;
}

void VpnCheckerController::Update() {
  if (CheckWanted() && Time::time() > FRAME_CHECK_AFTER) Check();
  const double now = Time::timeAsDouble();
  // A negative value means that no sync time has been set yet.
  if (_nextSyncAt < 0.0) _nextSyncAt = now + OVERLAY_SYNC_PERIOD;
  // The tolerance lets a frame that lands a hair before the sync time count as due. Missed periods
  // are then skipped, not replayed: with a sync time of 10.0 and a period of, say, 0.5, a frame at
  // 11.2 moves it to 11.5 and syncs once.
  if (now + RoutineScheduler::TIME_EPSILON < _nextSyncAt) return;
  while (_nextSyncAt <= now + RoutineScheduler::TIME_EPSILON) _nextSyncAt += OVERLAY_SYNC_PERIOD;
  if (_panel && _targetState != !_isTestPassed) SetOverlayState(!_isTestPassed);
}

// This must mirror Update: a condition added there but not here could leave Update without a frame
// to run in. The sync time is requested only while the overlay differs from the test result.
FrameDue VpnCheckerController::UpdateDue() const {
  if (_nextSyncAt < 0.0) return FrameDue::Now();
  FrameDue due = FrameDue::Never();
  if (CheckWanted()) due.Merge(Time::time() > FRAME_CHECK_AFTER ? FrameDue::Now() : FrameDue::AtGameTime(FRAME_CHECK_AFTER));
  if (_panel && _targetState != !_isTestPassed) due.Merge(FrameDue::AtGameTime(_nextSyncAt));
  return due;
}

void VpnCheckerController::OnApplicationFocus(bool focused) {
  if (!focused) return;
  // The tunnel may have been switched while the game was in the background, so an earlier pass is
  // dropped. The delayed second check covers a first one that has not passed by then.
  _CheckOnRestore();
  Invoke(
      [this] {
        if (_isTestPassed) return;
        Log("Check by FOCUS_DELAYED - test is not passed");
        _CheckOnRestore();
      },
      FOCUS_RECHECK_DELAY);
}

void VpnCheckerController::Check() {
  if (MobileNativePopupsController::isShowingNow()) {
    Invoke([this] { Check(); }, POPUP_RECHECK_DELAY);
    return;
  }
  Log(">> CHECK");
  // Until the id is known, one waiting test is enough: it reads the interfaces when it runs.
  if (_isTestQueued) return;
  // Set before the call, because a callback run at once would clear the flag first and a later set
  // would then block every further check.
  _isTestQueued = true;
  GAIDGetter::ExecuteOnGaid([gate = Ref<VpnCheckerController>(this)] {
    if (VpnCheckerController* live = gate.Get()) {
      live->_isTestQueued = false;
      live->TunnelTest();
    }
  });
}

void VpnCheckerController::TunnelTest() {
  if (NetworkInterfaces::AnyNameContains(TUNNEL_NAME)) {
    _OnVpnFoundHandler();
    return;
  }
  SetTestPassed(true);
  Log("VPN not detected. Continue.");
}

void VpnCheckerController::_OnVpnFoundHandler() {
  Log("_OnVpnFoundHandler");
  // The stored answer is reused until TryAgain or _CheckOnRestore clears isDataRetrieved. This
  // also ends the cycle when RequestRoutine calls Check after storing its result.
  if (isDataRetrieved) {
    if (_severData.isValidUser) {
      SetTestPassed(true);
      Log("VPN allowed. Continue.");
    } else {
      Log("VPN not allowed!");
      ShowMessage();
    }
    return;
  }
  if (isRetrievingData) return;
  if (Reachability::IsReachable()) {
    Coroutines::StartCoroutine(RequestRoutine(Ref<VpnCheckerController>(this)));
    return;
  }
  Log("No internet connection");
  ShowNoInternet();
}

// The routine is started through Coroutines and not on the component, so it takes a Ref and
// resolves it again after the waits, as the component may be gone by then.
Routine VpnCheckerController::RequestRoutine(Ref<VpnCheckerController> gate) {
  VpnCheckerController* self = gate.Get();
  if (self == nullptr) co_return;
  self->isRetrievingData = true;
  const bool tunnel = NetworkInterfaces::AnyNameContains(TUNNEL_NAME);
  self->_requestUri = ServerAddresses::Get().rewardServer + VALID_USER_PATH + "?package=" +
                      HttpRequest::EncodeQueryValue(Application::identifier()) +
                      "&gaid=" + HttpRequest::EncodeQueryValue(GAIDGetter::gaid());
  HttpRequest request = HttpRequest::Get(self->_requestUri);
  request.Header(TUNNEL_HEADER, tunnel ? "true" : "false");

  std::shared_ptr<HttpOperation> operation;
  // Stands in for the response when there is no client, so that this case takes the same path as a
  // failed request.
  HttpResponse unsent;
  if (HttpClient* client = HttpClient::Default()) {
    operation = client->Send(std::move(request));
  } else {
    unsent.failure = HttpFailure::InvalidRequest;
    unsent.error = "no HTTP client";
  }

  float timer = 0.f;
  bool isTimedOut = false;
  while (operation && !operation->isDone()) {
    if (isTimedOut) break;
    // The limit is tested before the wait, so the loop ends one frame after the timer is first
    // seen above TIMEOUT.
    if (timer > TIMEOUT) isTimedOut = true;
    co_await NextFrame{};
    timer += Time::deltaTime();
  }

  self = gate.Get();
  if (self == nullptr) co_return;
  if (isTimedOut) {
    // The request runs on; its late result is not looked at.
    if (!self->_isTestPassed) {
      // A timeout stores no answer, unlike a failed request.
      MobileNativePopupsController* popups = MobileNativePopupsController::instance();
      if (popups != nullptr) {
        popups->ShowMessage("", message_timeout, OK_BUTTON, [gate] {
          if (VpnCheckerController* live = gate.Get()) live->TryAgain();
        });
      }
    }
  } else {
    const HttpResponse& response = operation ? operation->Response() : unsent;
    if (!response.Ok()) {
      self->Log("= Request Error: " + response.error);
      // A failed request is stored as a refusal, so the following Check shows the message and does
      // not send the request again at once.
      self->_severData.isValidUser = false;
      self->isDataRetrieved = true;
    } else {
      self->Log("= Request responce: " + response.body);
      const std::optional<bool> valid = ReadIsValidUser(response.body);
      if (!valid) self->Log("= Request responce has no isValidUser: the user counts as not valid");
      self->_severData.isValidUser = valid.value_or(false);
      self->isDataRetrieved = true;
    }
  }
  // Cleared before Check, since a set flag would make _OnVpnFoundHandler return early when no
  // answer is stored and would keep CheckWanted false.
  self->isRetrievingData = false;
  self->Check();
}

void VpnCheckerController::ShowMessage() {
  if (MobileNativePopupsController::isShowingNow()) return;
  MobileNativePopupsController* popups = MobileNativePopupsController::instance();
  if (popups == nullptr) return;
  const Ref<VpnCheckerController> gate(this);
  popups->ShowMessage(
      _MSG_HEADER, _MSG_TEXT, _MSG_BTN,
      [gate] {
        if (VpnCheckerController* live = gate.Get()) live->TryAgain();
      },
      [gate] {
        if (VpnCheckerController* live = gate.Get()) live->QuitApp();
      });
}

void VpnCheckerController::ShowNoInternet() {
  MobileNativePopupsController* popups = MobileNativePopupsController::instance();
  if (popups == nullptr) return;
  popups->ShowMessage(" ", _MSG_NO_INTERNET_TEXT, OK_BUTTON, [gate = Ref<VpnCheckerController>(this)] {
    if (VpnCheckerController* live = gate.Get()) live->TryAgain();
  });
}

void VpnCheckerController::TryAgain() {
  Log("Try again click");
  // Holds back the per-frame checks during the delay; otherwise they would meet the old answer and
  // reopen the message.
  _isRetryPending = true;
  Invoke(
      [this] {
        _isRetryPending = false;
        isDataRetrieved = false;
        Check();
      },
      TRY_AGAIN_DELAY);
}

void VpnCheckerController::QuitApp() {
  Log("Quit app");
  Application::Quit();
}

void VpnCheckerController::_CheckOnRestore() {
  // Both the pass and the stored answer are dropped before the check, so a tunnel found now is
  // judged by a new request.
  SetTestPassed(false);
  isDataRetrieved = false;
  isRetrievingData = false;
  Check();
}

void VpnCheckerController::SetTestPassed(bool value) {
  Log("SET isTestPassed TO " + NumberText::ToText(value));
  const bool changed = value != _isTestPassed;
  _isTestPassed = value;
  if (!_panel) BuildPanel();
  SetOverlayState(!value);
  // Listeners hear only real changes, and only after the new value and the overlay target are in
  // place.
  if (changed) onTestPassedChanged.Invoke(value);
}

void VpnCheckerController::SetOverlayState(bool visible) {
  _targetState = visible;
  // A running fade reads _targetState on every frame, so a change of direction needs no second
  // routine.
  if (!_transition.IsRunning()) _transition = StartCoroutine(FadeRoutine());
}

Routine VpnCheckerController::FadeRoutine() {
  GameObject* panel = _panel.Get();
  if (panel != nullptr && _targetState && !panel->activeSelf()) {
    panel->SetActive(true);
    // Starting from zero keeps a newly activated overlay from appearing at its previous alpha.
    if (CanvasGroup* group = _cg.Get()) group->SetAlpha(0.f);
  }
  while (CanvasGroup* group = _cg.Get()) {
    // Read again on each pass, so a fade can turn round midway: at alpha 0.6 with a step of 0.1, a
    // switch to hidden gives 0.5 next.
    const bool visible = _targetState;
    const float alpha = group->alpha();
    if (visible ? alpha >= 1.f : alpha <= 0.f) break;
    const float step = FADE_SPEED * Time::deltaTime();
    group->SetAlpha(visible ? alpha + step : alpha - step);
    co_await NextFrame{};
  }
  // Once faded out, the overlay is deactivated, so its full-screen button no longer takes presses
  // meant for the game. The panel is fetched again because it may have gone during the waits.
  if (GameObject* live = _panel.Get()) live->SetActive(_targetState);
  _transition = {};
}

}  // namespace sixths
