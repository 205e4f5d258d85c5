// A dark strip of banner height along the screen edge where the default banner sits, so that game
// content behind the banner is visibly covered. The ads manager makes it under its own object and
// switches it on and off; the overlay builds its canvas once the manager is initialised and keeps
// the strip in step with the banner's visibility, checked every CHECK_SECONDS of game time.
#pragma once

#include <optional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace sixths {

class GameObject;

class BannerOverlay : public Behaviour {
 public:
  static constexpr float DPI_PER_BANNER_PIXEL = 3.2026143f;
  static constexpr float CHECK_SECONDS = 0.25f;
  static constexpr int CANVAS_ORDER = 125;
  static constexpr int WAIT_FRAMES = 2;
  static constexpr float ALPHA = 0.7f;
  static constexpr const char* LOG_LINE = "BannerOVerlay";
  static constexpr const char* OBJECT_NAME = "[_] BannerOverlay";
  static constexpr const char* CANVAS_NAME = "BannerOverlayCanvas";
  static constexpr const char* IMAGE_NAME = "ImageBannerOverlay";

  BannerOverlay() = default;
  BannerOverlay(const BannerOverlay&) = default;

  // The overlay canvas, built once the ads manager is initialised.
  Ref<GameObject> _panel;

  // The banner's height in pixels from the screen's dots per inch.
  [[nodiscard]] static float BannerHeight();

 protected:
  void Start() override;
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;

 private:
  // The panel's visibility the next check will set; nothing when it has no panel or no manager.
  [[nodiscard]] std::optional<bool> WantedVisible() const;
  // The game time of the next visibility check: every CHECK_SECONDS from the first Update, on a grid
  // that does not depend on which frames ran.
  double nextCheckAt_ = -1.0;
  Routine WaitForAds();
  void Create();
};

}  // namespace sixths
