// Keeps the board clear of the banner: the camera's view grows and moves so that the part of the
// screen the banner leaves free shows what the whole screen showed without it, at any window size
// and density, while the default banner or its overlay shows (a player without ads gets the whole
// screen back).
#pragma once

#include <optional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace sixths {

class Camera;

class BannerRoom : public Behaviour {
 public:
  BannerRoom() = default;
  BannerRoom(const BannerRoom&) = default;

  Ref<Camera> view;

  // The banner's edge now: 1 bottom, -1 top, 0 no banner.
  [[nodiscard]] int BannerEdge() const;

 protected:
  void Start() override;
  void LateUpdate() override;
  [[nodiscard]] FrameDue UpdateDue() const override;

 private:
  // The view's size and height for the banner now; nothing without a camera or a screen.
  struct View {
    float size;
    float y;
  };
  [[nodiscard]] std::optional<View> Wanted() const;
  float baseSize_ = 0.f;
  float baseY_ = 0.f;
};

}  // namespace sixths
