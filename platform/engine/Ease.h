// Easing curves for tweens: each maps progress t in [0, 1] to eased progress (0 at 0, 1 at 1; the
// Back and Elastic curves overshoot on the way). Tween::SetEase takes one of these or any function.
#pragma once

namespace sixths {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

class Easing {
 public:
  // The overshoot of the Back curves.
  static constexpr float BACK_OVERSHOOT = 1.70158f;

  [[nodiscard]] static float Evaluate(Ease ease, float t);
};

}  // namespace sixths
