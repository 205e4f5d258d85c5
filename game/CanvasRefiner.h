// Keeps the interface at a suitable size for the camera's view: every frame it sets the height of
// the canvas scaler's reference resolution from the half-width of the view in world units, 2727 for
// narrow views, 2200 for wide ones and a straight line between.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasScaler.h"

namespace sixths {

class CanvasRefiner : public Behaviour {
 public:
  static constexpr float WIDE_VIEW = 3.46f;
  static constexpr float NARROW_VIEW = 2.76f;
  static constexpr float WIDE_HEIGHT = 2200.f;
  static constexpr float NARROW_HEIGHT = 2727.f;

  // The reference height for a view half-width w (orthographic size × aspect).
  [[nodiscard]] static float ReferenceHeight(float halfWidth);

  Ref<CanvasScaler> canvasScaler;

  CanvasRefiner() = default;
  CanvasRefiner(const CanvasRefiner&) = default;

 protected:
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;

 private:
  // The main camera found last; looked up again (a scan of every object) only once it is gone or
  // off, since the scene's one camera stays the main camera for the whole session.
  Ref<Camera> camera_;
};

}  // namespace sixths
