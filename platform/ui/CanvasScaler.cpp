#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Canvas.h"

namespace sixths {

namespace {
const TypeRegistration<CanvasScaler, Behaviour> registration{"CanvasScaler"};
}  // namespace

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
  uiScaleMode_ = mode;
  computedFor_ = {-1.f, -1.f};
  ++revision_;
  RefreshCanvas();
}

void CanvasScaler::SetReferenceResolution(Vector2 resolution) {
  referenceResolution_ = resolution;
  computedFor_ = {-1.f, -1.f};
  ++revision_;
  RefreshCanvas();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
  matchWidthOrHeight_ = std::clamp(match, 0.f, 1.f);
  computedFor_ = {-1.f, -1.f};
  ++revision_;
  RefreshCanvas();
}

void CanvasScaler::SetScaleFactor(float factor) {
  scaleFactor_ = factor > 0.f ? factor : scaleFactor_;
  computedFor_ = {-1.f, -1.f};
  ++revision_;
  RefreshCanvas();
}

float CanvasScaler::ComputeScale(Vector2 screenPixels) const {
  if (uiScaleMode_ == ScaleMode::ConstantPixelSize) return scaleFactor_;
  if (referenceResolution_.x <= 0.f || referenceResolution_.y <= 0.f || screenPixels.x <= 0.f ||
      screenPixels.y <= 0.f) {
    return 1.f;
  }
  if (screenPixels == computedFor_) return computedScale_;
  // Blending in log space keeps a 2x-wide, 0.5x-tall screen at scale 1 for a match of 0.5.
  const float logWidth = std::log2(screenPixels.x / referenceResolution_.x);
  const float logHeight = std::log2(screenPixels.y / referenceResolution_.y);
  // With reference 800x600, screen 1600x600 and match 0.5, the logs are 1 and 0, the blend is 0.5
  // and the scale is about 1.41.
  computedScale_ = std::exp2(logWidth + (logHeight - logWidth) * matchWidthOrHeight_);
  computedFor_ = screenPixels;
  return computedScale_;
}

void CanvasScaler::RefreshCanvas() {
  if (gameObject() == nullptr) return;
  // A canvas going away with its scaler (a tree destroyed, the runtime reset) is not laid out again.
  if (auto* canvas = GetComponent<Canvas>(); canvas != nullptr && !canvas->IsBeingDestroyed()) canvas->Refresh();
}

}  // namespace sixths
