// The social login button of a game screen: shown only to a player who has never logged in on this
// device, and only once the remote configuration is updated and its switch allows it. A successful
// login is counted in the preferences and reported to the reward server, and hides the button for
// good. Placed on an object whose children hold the button; the button's press calls Login.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/sdk/IFacebookSdk.h"

namespace sixths {

class Button;

class OrvFacebookLoginButton : public Behaviour {
 public:
  static constexpr const char* KEY_REMOTE_STATE = "facebook_login_button_enable";
  // Stored as is, without the kit store's prefix.
  static constexpr const char* LOGINS_COUNT_KEY = "facebook_logins_count";
  static constexpr const char* STAT_TYPE_KEY = "type";
  static constexpr const char* STAT_TYPE_LOGIN = "fb_login";

  OrvFacebookLoginButton() = default;
  OrvFacebookLoginButton(const OrvFacebookLoginButton& other) = default;

  // Scene field: the switch's value when the remote configuration has none.
  bool remoteStateDefault = false;
  bool isStarted = false;

  // Asks the SDK for a login with no extra permissions; bound to the button's press.
  void Login();

  [[nodiscard]] static int successfullLoginsCount();
  static void SetSuccessfullLoginsCount(int count);
  // Whether the button's object is active; writing it does nothing when there is no button.
  [[nodiscard]] bool State();
  void SetState(bool state);

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnApplicationPause(bool paused) override;

 private:
  void CheckEnable();
  // Reports the login to the reward server.
  static void SubmitLogin();
  void _ActivateApp();
  // The first button among the children, inactive ones included; looked up once.
  Button* Bt();

  Ref<Button> _bt;
  bool _btLookedUp = false;
};

}  // namespace sixths
