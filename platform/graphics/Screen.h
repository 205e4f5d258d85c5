// The screen as components ask for it: size in pixels, dots per inch, the safe area (the part no
// notch or rounded corner covers) and the orientation. The application sets it from the window each
// frame (or from the simulated screen, headless); safe-area insets come from settings or --safe-area.
#pragma once

#include <cstdint>

#include "platform/engine/Rect.h"
#include "platform/graphics/SafeAreaInsets.h"

namespace sixths {

enum class ScreenOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
};

class Screen {
 public:
  static constexpr float DEFAULT_DPI = 160.f;

  [[nodiscard]] static int width() { return width_; }
  [[nodiscard]] static int height() { return height_; }
  [[nodiscard]] static float dpi() { return dpi_; }
  // In pixels with the origin at the lower-left corner: the screen minus the simulated insets.
  [[nodiscard]] static Rect safeArea();
  // Portrait when the screen is at least as tall as wide, else landscape left, unless set.
  [[nodiscard]] static ScreenOrientation orientation();

  // --- set by the application
  static void SetSize(int width, int height);
  static void SetDpi(float dpi) { dpi_ = dpi; }
  static void SetSafeAreaInsets(SafeAreaInsets insets) { insets_ = insets; }
  [[nodiscard]] static SafeAreaInsets safeAreaInsets() { return insets_; }
  // Unknown returns to the orientation derived from the size.
  static void SetOrientation(ScreenOrientation orientation) { orientation_ = orientation; }
  static void Reset();
  // Moves on whenever the size may have changed, so that a reader can keep what it worked out from it.
  [[nodiscard]] static std::uint64_t sizeRevision() { return sizeRevision_; }

 private:
  static inline std::uint64_t sizeRevision_ = 0;
  static inline int width_ = 1080;
  static inline int height_ = 2340;
  static inline float dpi_ = DEFAULT_DPI;
  static inline SafeAreaInsets insets_{};
  static inline ScreenOrientation orientation_ = ScreenOrientation::Unknown;
};

}  // namespace sixths
