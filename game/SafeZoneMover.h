// Fits one interface rectangle to the screen's safe area (the part no notch or rounded corner
// covers), with an estimate for tall screens that report no inset at all. It fits when it starts and
// again 1 s and 3 s later, for safe areas that settle late, and at the end of any frame in which the
// screen, its safe area or the canvas's height changed (a resized window, or CanvasRefiner setting
// a new reference height after the first fit). The arithmetic is static so that every screen shape
// can be checked without a scene.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/RectTransform.h"

namespace sixths {

class SafeZoneMover : public Behaviour {
 public:
  // Share of the longer screen side an unreported notch is taken to cover.
  static constexpr float NOTCH_ESTIMATE = 0.0352f;
  // A side counts as the whole screen when it differs by less than this.
  static constexpr float SAME_SIZE_EPSILON = 0.00001f;
  // An offset below this counts as none.
  static constexpr float ZERO_OFFSET_EPSILON = 0.00000001f;
  static constexpr float REFIT_DELAY_FIRST = 1.f;
  static constexpr float REFIT_DELAY_SECOND = 3.f;

  // What the screen reports, as the fit reads it.
  struct ScreenState {
    int width = 0;
    int height = 0;
    Rect safeArea;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    [[nodiscard]] static ScreenState Current();
  };
  // The fitted rectangle in canvas units: position of its lower-left corner and its size.
  struct Fit {
    Vector2 position;
    Vector2 size;
  };

  // 0 for screens less than twice as long as wide (whole-number ratio), else 3.52 % of the long side.
  [[nodiscard]] static float GetOffsetEstimated(const ScreenState& screen);
  // An offset of at least ZERO_OFFSET_EPSILON stays; a zero one becomes the estimate (in canvas
  // units) when the screen is in `orient`, and stays 0 otherwise.
  [[nodiscard]] static float CheckOffset(float offset, ScreenOrientation orient, const ScreenState& screen, float k);
  // The whole fit for a canvas whose rectangle is canvasHeight units tall.
  [[nodiscard]] static Fit Compute(const ScreenState& screen, float canvasHeight);

  // Its own rectangle and that of the nearest canvas scaler above it, looked up when it wakes.
  Ref<RectTransform> r;
  Ref<RectTransform> canv;

  SafeZoneMover() = default;
  SafeZoneMover(const SafeZoneMover&) = default;

  // Anchors and pivot to the lower-left corner, position and size to the fit for the screen now.
  // Nothing without a rectangle.
  void Align();

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  [[nodiscard]] FrameDue UpdateDue() const override;

 private:
  // What the last fit was computed from.
  [[nodiscard]] float CanvasHeight() const;
  // The screen or the canvas changed since the last fit.
  [[nodiscard]] bool NeedsAlign() const;
  ScreenState fittedScreen_;
  float fittedCanvasHeight_ = -1.f;
};

}  // namespace sixths
