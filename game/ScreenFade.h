// The screen transitions of the game: a screen that fades in is activated, its canvas group set to
// transparent and tweened to opaque over FADE_TIME; one that fades out is tweened from opaque to
// transparent and deactivated when the tween completes. A screen without a canvas group just shows
// or hides. MainController and GameFeedback use it for their screens.
#pragma once

namespace sixths {

class GameObject;

class ScreenFade {
 public:
  static constexpr float FADE_TIME = 0.3f;

  static void FadeIn(GameObject* screen);
  static void FadeOut(GameObject* screen);
};

}  // namespace sixths
