#include "game/CanvasRefiner.h"

#include "platform/render/Camera.h"

namespace sixths {

float CanvasRefiner::ReferenceHeight(float w) {
  if (w > WIDE_VIEW) return WIDE_HEIGHT;
  if (w < NARROW_VIEW) return NARROW_HEIGHT;
  return WIDE_HEIGHT + (w - WIDE_VIEW) * (WIDE_HEIGHT - NARROW_HEIGHT) / (WIDE_VIEW - NARROW_VIEW);
}

FrameDue CanvasRefiner::UpdateDue() const {
  const CanvasScaler* scaler = canvasScaler.Get();
  const Camera* camera = camera_.Get();
  // A camera to look up again is a scan: left to the next Update.
  if (camera == nullptr || !camera->isActiveAndEnabled()) return FrameDue::Now();
  if (scaler == nullptr) return FrameDue::Never();
  const float height = ReferenceHeight(camera->orthographicSize * camera->aspect());
  return scaler->referenceResolution().y != height ? FrameDue::Now() : FrameDue::Never();
}

void CanvasRefiner::Update() {
  CanvasScaler* scaler = canvasScaler.Get();
  const Camera* camera = camera_.Get();
  if (camera == nullptr || !camera->isActiveAndEnabled()) {
    camera_ = Camera::main();
    camera = camera_.Get();
  }
  if (scaler == nullptr || camera == nullptr) return;
  const float w = camera->orthographicSize * camera->aspect();
  const Vector2 reference = scaler->referenceResolution();
  const float height = ReferenceHeight(w);
  // Setting the same value would re-lay the canvas out every frame for nothing.
  if (reference.y != height) scaler->SetReferenceResolution(Vector2(reference.x, height));
}

}  // namespace sixths
