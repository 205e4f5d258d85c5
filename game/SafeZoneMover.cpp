/*
 * Turns the reported screen state into a rectangle in canvas units and applies it to the object's
 * own RectTransform. Awake finds that rectangle and the canvas, Align takes a snapshot of the
 * screen and canvas height, and Compute does the arithmetic on it. NeedsAlign compares the present
 * state with the snapshot, and both UpdateDue and LateUpdate rely on it, so a new input to the fit
 * has to be added to the snapshot and to that comparison.
 */
#include "game/SafeZoneMover.h"

#include <algorithm>
#include <cmath>

#include "kit/core/Coroutines.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasScaler.h"

namespace sixths {

SafeZoneMover::ScreenState SafeZoneMover::ScreenState::Current() {
  return ScreenState{Screen::width(), Screen::height(), Screen::safeArea(), Screen::orientation()};
}

float SafeZoneMover::GetOffsetEstimated(const ScreenState& screen) {
  const int longer = std::max(screen.width, screen.height);
  // The lower limit of 1 avoids a division by zero on a screen without size. The ratio is a whole
  // number: 2340 by 1080 gives 2 and an estimate of about 82.4 pixels, 1920 by 1080 gives 1 and
  // none.
  const int shorter = std::max(1, std::min(screen.width, screen.height));
  if (longer / shorter < 2) return 0.f;
  return static_cast<float>(longer) * NOTCH_ESTIMATE;
}

float SafeZoneMover::CheckOffset(float offset, ScreenOrientation orient, const ScreenState& screen, float k) {
  if (std::abs(offset) >= ZERO_OFFSET_EPSILON) return offset;
  // The estimate is in screen pixels; it is converted to canvas units like every other length here.
  return screen.orientation == orient ? GetOffsetEstimated(screen) * k : 0.f;
}

SafeZoneMover::Fit SafeZoneMover::Compute(const ScreenState& screen, float canvasHeight) {
  // Canvas units per screen pixel: a canvas 1920 units tall on a screen of 2400 pixels gives 0.8.
  const float k = canvasHeight / static_cast<float>(std::max(screen.height, 1));
  const float estimate = GetOffsetEstimated(screen);
  const bool portrait = screen.orientation == ScreenOrientation::Portrait ||
                        screen.orientation == ScreenOrientation::PortraitUpsideDown;
  const bool landscape = screen.orientation == ScreenOrientation::LandscapeLeft ||
                         screen.orientation == ScreenOrientation::LandscapeRight;
  float height = screen.safeArea.height * k;
  // A safe area as tall as the screen means no inset was reported. On a 1080 by 2400 portrait
  // screen with k at 0.8 the estimate of 84.48 pixels takes 67.584 units off, leaving 1852.416.
  if (std::abs(screen.safeArea.height - static_cast<float>(screen.height)) < SAME_SIZE_EPSILON && portrait) {
    height -= estimate * k;
  }
  float width = screen.safeArea.width * k;
  if (std::abs(screen.safeArea.width - static_cast<float>(screen.width)) < SAME_SIZE_EPSILON && landscape) {
    width -= estimate * k;
  }
  // Upright, the bottom stays at 0 and the shortened height leaves the gap at the top; upside
  // down, the estimate moves the rectangle up and the gap is below.
  const float bottom = CheckOffset(screen.safeArea.y * k, ScreenOrientation::PortraitUpsideDown, screen, k);
  const float left = CheckOffset(screen.safeArea.x * k, ScreenOrientation::LandscapeLeft, screen, k);
  return Fit{Vector2(left, bottom), Vector2(width, height)};
}

void SafeZoneMover::Awake() {
  r = dynamic_cast<RectTransform*>(transform());
  for (Transform* at = transform()->parent(); at != nullptr; at = at->parent()) {
    if (at->gameObject()->GetComponent<CanvasScaler>() != nullptr) {
      canv = dynamic_cast<RectTransform*>(at);
      break;
    }
  }
}

void SafeZoneMover::Start() {
  Align();
  // Safe areas that settle late (after a rotation, or once the window is shown) are picked up.
  Ref<SafeZoneMover> self = this;
  Coroutines::ActionDelayed([self] { if (self) self->Align(); }, REFIT_DELAY_FIRST);
  Coroutines::ActionDelayed([self] { if (self) self->Align(); }, REFIT_DELAY_SECOND);
}

// Without a rectangle this is false, since Align could do nothing and the request would never end.
bool SafeZoneMover::NeedsAlign() const {
  if (r.Get() == nullptr) return false;
  const ScreenState screen = ScreenState::Current();
  return screen.width != fittedScreen_.width || screen.height != fittedScreen_.height ||
         screen.orientation != fittedScreen_.orientation || !(screen.safeArea == fittedScreen_.safeArea) ||
         CanvasHeight() != fittedCanvasHeight_;
}

void SafeZoneMover::LateUpdate() {
  if (NeedsAlign()) Align();
}

FrameDue SafeZoneMover::UpdateDue() const { return NeedsAlign() ? FrameDue::Now() : FrameDue::Never(); }

float SafeZoneMover::CanvasHeight() const {
  const RectTransform* canvas = canv.Get();
  // Without a canvas the screen height stands in, which makes the scale in Compute 1, so units
  // equal pixels.
  return canvas != nullptr ? canvas->rect().height : static_cast<float>(Screen::height());
}

void SafeZoneMover::Align() {
  RectTransform* rect = r.Get();
  if (rect == nullptr) return;
  // The snapshot is stored first and the fit computed from it, so NeedsAlign compares with exactly
  // the values that were used.
  fittedScreen_ = ScreenState::Current();
  fittedCanvasHeight_ = CanvasHeight();
  const Fit fit = Compute(fittedScreen_, fittedCanvasHeight_);
  rect->SetAnchorMin(Vector2::zero());
  rect->SetAnchorMax(Vector2::zero());
  rect->SetPivot(Vector2::zero());
  rect->SetAnchoredPosition(fit.position);
  rect->SetSizeDelta(fit.size);
}

}  // namespace sixths
