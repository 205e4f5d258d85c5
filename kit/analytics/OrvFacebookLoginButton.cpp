/*
 * Decides whether the login button is visible and handles the login behind it. CheckEnable
 * combines the remote switch with the stored login count; it runs from Start and from later
 * OnEnable calls, and once more by callback when the remote values were not updated yet. Login
 * raises the count, reports the login and hides the button. Separately, waking and returning from
 * a pause tell the SDK that the app is active, initialising it first if needed.
 */
#include "kit/analytics/OrvFacebookLoginButton.h"

#include <exception>
#include <string>

#include "kit/analytics/FirebaseRemoteConfigController.h"
#include "kit/analytics/NetworkStatsSender.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Button.h"

namespace sixths {
namespace {

const TypeRegistration<OrvFacebookLoginButton, Behaviour> registration{"OrvFacebookLoginButton"};

}  // namespace

int OrvFacebookLoginButton::successfullLoginsCount() { return PlayerPrefs::GetInt(LOGINS_COUNT_KEY, 0); }

void OrvFacebookLoginButton::SetSuccessfullLoginsCount(int count) { PlayerPrefs::SetInt(LOGINS_COUNT_KEY, count); }

Button* OrvFacebookLoginButton::Bt() {
  if (!_btLookedUp) {
    // Set even when the search finds nothing, so it is not repeated; a button added later is not
    // picked up.
    _btLookedUp = true;
    _bt = GetComponentInChildren<Button>(true);
  }
  return _bt.Get();
}

bool OrvFacebookLoginButton::State() {
  Button* button = Bt();
  return button != nullptr && button->gameObject()->activeSelf();
}

void OrvFacebookLoginButton::SetState(bool state) {
  if (Button* button = Bt()) button->gameObject()->SetActive(state);
}

void OrvFacebookLoginButton::Awake() { _ActivateApp(); }

void OrvFacebookLoginButton::Start() {
  isStarted = true;
  CheckEnable();
}

void OrvFacebookLoginButton::OnEnable() {
  // Skipped until Start has run, which makes the first check itself.
  if (isStarted) CheckEnable();
}

void OrvFacebookLoginButton::OnApplicationPause(bool paused) {
  if (!paused) _ActivateApp();
}

void OrvFacebookLoginButton::_ActivateApp() {
  const auto sdk = IFacebookSdk::Current();
  if (sdk->IsInitialized()) {
    sdk->ActivateApp();
    return;
  }
  sdk->Init([] { IFacebookSdk::Current()->ActivateApp(); });
}

void OrvFacebookLoginButton::CheckEnable() {
  // Found, not made: a screen must not start the remote configuration. Without one it is never
  // updated, and the button stays hidden.
  FirebaseRemoteConfigController* remote = FirebaseRemoteConfigController::Existing();
  if (remote == nullptr) remote = Object::FindObjectOfType<FirebaseRemoteConfigController>();
  if (remote == nullptr) {
    SetState(false);
    return;
  }
  if (!remote->isUpdated()) {
    SetState(false);
    // Hidden while it waits, the button is decided again by the same method once the values are
    // there. The Ref is tested then, as the screen may have gone.
    remote->ExecuteWhenInited([self = Ref<OrvFacebookLoginButton>(this)] {
      OrvFacebookLoginButton* button = self.Get();
      if (button == nullptr) {
        Debug::Log("gameobject already destroyed - returning");
        return;
      }
      button->CheckEnable();
    });
    return;
  }
  bool allowed = remoteStateDefault;
  try {
    // A value that cannot be read as a boolean throws, which leaves allowed at the scene's
    // default.
    allowed = remote->GetValue<bool>(KEY_REMOTE_STATE, remoteStateDefault);
  } catch (const std::exception& error) {
    Debug::LogError(std::string("OrvFacebookLoginButton: ") + KEY_REMOTE_STATE + " is not a boolean (" + error.what() + ")");
  }
  SetState(successfullLoginsCount() == 0 && allowed);
}

void OrvFacebookLoginButton::Login() {
  IFacebookSdk::Current()->LogInWithReadPermissions({}, [self = Ref<OrvFacebookLoginButton>(this)](const FacebookLoginResult& result) {
    // Without a token nothing is counted or reported, and the button stays for another try.
    if (!result.accessToken) return;
    // The login happened whatever became of the screen meanwhile: it is counted and reported.
    SetSuccessfullLoginsCount(successfullLoginsCount() + 1);
    SubmitLogin();
    if (OrvFacebookLoginButton* button = self.Get()) button->SetState(false);
  });
}

void OrvFacebookLoginButton::SubmitLogin() {
  if (NetworkStatsSender* sender = NetworkStatsSender::instance()) {
    sender->SubmitCustomStats({{STAT_TYPE_KEY, STAT_TYPE_LOGIN}}, true);
  }
}

}  // namespace sixths
