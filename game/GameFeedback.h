// The controller's hint, switch and feedback operations, as a component beside MainController: the
// one-time hint screen (shown only when the remote value "is_hint_allowed" allows it), the sound and
// vibration switches with their icons on the pause and home screens, and the button, add-to-slot and
// explosion sounds and light and heavy haptics that placements and buttons ask for. It hears the
// controller's requests through its events and is what the switch and hint buttons call.
#pragma once

#include <functional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/graphics/Sprite.h"
#include "platform/render/AudioClip.h"
#include "platform/render/AudioSource.h"
#include "platform/ui/Image.h"

namespace sixths {

class GameFeedback : public Behaviour {
 public:
  static constexpr const char* HINT_ALLOWED_KEY = "is_hint_allowed";
  static constexpr bool HINT_ALLOWED_DEFAULT = false;

  // The hint screen (with a canvas group for its fades).
  Ref<GameObject> hintScreenObj;
  Ref<Image> soundIcon;
  Ref<Image> soundIconHome;
  Ref<Image> vibrateIcon;
  Ref<Image> vibrateIconHome;
  Sprite soundOn;
  Sprite soundOff;
  Sprite vibrateOn;
  Sprite vibrateOff;
  Ref<AudioSource> audioSource;
  AudioClip addToSlotClip;
  AudioClip explosionClip;
  AudioClip buttonClip;

  GameFeedback() = default;
  GameFeedback(const GameFeedback&) = default;

  // The stored switches; writing one stores it and shows it on both of its icons.
  [[nodiscard]] bool IsSoundEnabled() const;
  void SetIsSoundEnabled(bool enabled);
  [[nodiscard]] bool IsVibrateEnabled() const;
  void SetIsVibrateEnabled(bool enabled);

  // Buttons: flip a switch, then the button sound (so only switching sound on clicks).
  void OnToggleSound();
  void OnToggleVibrate();
  // Fades the hint screen in, once per installation and only when the remote value allows it.
  void ShowHitsScreen();
  void CloseHintScreen();

  // Each reads the stored switch at the moment of the call.
  void PlayButton();
  void PlayAddToSlot();
  void PlayExplosion();
  void LightVibration();
  void HeavyVibration();

  // "is_hint_allowed" from the remote configuration, read each time; false while the
  // configuration is not there or the value is not a boolean.
  [[nodiscard]] static bool isHintAllowed();
  // Replaces where isHintAllowed reads from (tests); nullptr goes back to the remote configuration.
  static void SetHintAllowedSource(std::function<bool()> source);

 protected:
  void Start() override;

 private:
  void Play(const AudioClip& clip);
  static void ShowSwitch(Image* icon, const Sprite& sprite);
};

}  // namespace sixths
