/*
 * Turns the controller's events and the switch buttons into sounds, haptics, icons and the hint
 * screen. Start runs the stored switches through their setters to draw the icons, then subscribes
 * to the controller. The switches live in Prefs and not in this component, so each sound or haptic
 * reads them afresh, and the icons match them as long as changes go through the setters.
 */
#include "game/GameFeedback.h"

#include "game/MainController.h"
#include "game/Prefs.h"
#include "game/ScreenFade.h"
#include "kit/analytics/FirebaseRemoteConfigController.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Object.h"
#include "platform/sdk/Haptics.h"

namespace sixths {
namespace {
// A function-local static is built on first use, so a source can be set before any component
// exists; all instances share it.
std::function<bool()>& HintSource() {
  static std::function<bool()> source;
  return source;
}
}  // namespace

bool GameFeedback::isHintAllowed() {
  if (HintSource()) return HintSource()();
  // Asked before the configuration exists, the value reads as its default; the hint can still come
  // on a later clearing once it arrives, since the stored flag is only set when the screen shows.
  // Found, not made: reading a switch must not start the remote configuration.
  auto* remote = FirebaseRemoteConfigController::Existing();
  if (remote == nullptr) remote = Object::FindObjectOfType<FirebaseRemoteConfigController>();
  if (remote == nullptr) return HINT_ALLOWED_DEFAULT;
  // An exception here would otherwise escape into whoever asked for the hint; it is logged and
  // answered with the default instead.
  try {
    return remote->GetValue<bool>(HINT_ALLOWED_KEY, HINT_ALLOWED_DEFAULT);
  } catch (const std::exception& error) {
    Debug::LogError(std::string("GameFeedback: ") + HINT_ALLOWED_KEY + " is not a boolean (" + error.what() + ")");
    return HINT_ALLOWED_DEFAULT;
  }
}

// A nullptr becomes an empty function, which isHintAllowed tests as false and so goes on to the
// remote configuration.
void GameFeedback::SetHintAllowedSource(std::function<bool()> source) { HintSource() = std::move(source); }

void GameFeedback::Start() {
  // Stores the value just read, which changes nothing; the call is needed because the setter also
  // draws both icons.
  SetIsSoundEnabled(Prefs::IsSoundEnabled());
  SetIsVibrateEnabled(Prefs::IsVibrateEnabled());
  MainController* controller = MainController::instance.Get();
  // There is no later retry: the controller must have set its instance before this runs, or its
  // events are not heard. The switches and their icons still work without it.
  if (controller == nullptr) return;
  controller->onHintScreenRequested.Subscribe([this] { ShowHitsScreen(); }, *this);
  controller->onFeedback.Subscribe(
      [this](MainController::Feedback kind) {
        // There is no default case, so a new kind of feedback does nothing here until it gets its
        // own case.
        switch (kind) {
          case MainController::Feedback::Button:
            PlayButton();
            break;
          case MainController::Feedback::AddToSlot:
            PlayAddToSlot();
            break;
          case MainController::Feedback::Explosion:
            PlayExplosion();
            break;
          case MainController::Feedback::LightVibration:
            LightVibration();
            break;
          case MainController::Feedback::HeavyVibration:
            HeavyVibration();
            break;
        }
      },
      *this);
}

bool GameFeedback::IsSoundEnabled() const { return Prefs::IsSoundEnabled(); }

void GameFeedback::SetIsSoundEnabled(bool enabled) {
  Prefs::SetSoundEnabled(enabled);
  ShowSwitch(soundIcon.Get(), enabled ? soundOn : soundOff);
  ShowSwitch(soundIconHome.Get(), enabled ? soundOn : soundOff);
}

bool GameFeedback::IsVibrateEnabled() const { return Prefs::IsVibrateEnabled(); }

void GameFeedback::SetIsVibrateEnabled(bool enabled) {
  Prefs::SetVibrateEnabled(enabled);
  ShowSwitch(vibrateIcon.Get(), enabled ? vibrateOn : vibrateOff);
  ShowSwitch(vibrateIconHome.Get(), enabled ? vibrateOn : vibrateOff);
}

// An unset icon is skipped, so a scene may have just one of the pause and home icons.
void GameFeedback::ShowSwitch(Image* icon, const Sprite& sprite) {
  if (icon) icon->sprite = sprite;
}

void GameFeedback::OnToggleSound() {
  SetIsSoundEnabled(!Prefs::IsSoundEnabled());
  PlayButton();
}

void GameFeedback::OnToggleVibrate() {
  SetIsVibrateEnabled(!Prefs::IsVibrateEnabled());
  // The click depends on the sound switch, not on the vibration switch just flipped.
  PlayButton();
}

void GameFeedback::ShowHitsScreen() {
  // The stored flag is tested first, so once the hint has been shown the remote value is no longer
  // looked up.
  if (Prefs::IsHintShowed() || !isHintAllowed()) return;
  ScreenFade::FadeIn(hintScreenObj.Get());
  Prefs::SetHintShowed(true);
}

// Leaves the stored flag alone: it was set on showing, so a hint that is never closed still counts
// as shown.
void GameFeedback::CloseHintScreen() {
  ScreenFade::FadeOut(hintScreenObj.Get());
  PlayButton();
}

void GameFeedback::Play(const AudioClip& clip) {
  if (!Prefs::IsSoundEnabled()) return;
  if (AudioSource* source = audioSource.Get()) source->PlayOneShot(clip);
}

void GameFeedback::PlayButton() { Play(buttonClip); }
void GameFeedback::PlayAddToSlot() { Play(addToSlotClip); }
void GameFeedback::PlayExplosion() { Play(explosionClip); }

void GameFeedback::LightVibration() {
  if (Prefs::IsVibrateEnabled()) Haptics::LightImpact();
}

void GameFeedback::HeavyVibration() {
  if (Prefs::IsVibrateEnabled()) Haptics::HeavyImpact();
}

}  // namespace sixths
