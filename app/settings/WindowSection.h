// Settings section "window": the window, its drawing path, the desktop haptics and the simulated
// safe area. --window and --safe-area override the size and the insets for one run.
#pragma once

#include <string>

#include "app/SettingsReader.h"
#include "platform/graphics/SafeAreaInsets.h"

namespace sixths {

struct SafeAreaRecord {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;

  void Read(SettingsReader& reader) {
    reader.Read("top", top);
    reader.Read("bottom", bottom);
    reader.Read("left", left);
    reader.Read("right", right);
    for (const auto& [key, value] : {std::pair{"top", top}, {"bottom", bottom}, {"left", left}, {"right", right}}) {
      if (value < 0) reader.Invalid(key, "must be 0 or more pixels");
    }
  }
  [[nodiscard]] SafeAreaInsets Insets() const { return {top, bottom, left, right}; }
};

struct WindowSection {
  static constexpr int MAX_SIDE = 16384;

  // Window size in screen points; 0 × 0 fits a portrait window to the screen.
  int width = 0;
  int height = 0;
  // "automatic" (software without a GPU), "software" or "accelerated".
  std::string renderer = "automatic";
  // What a haptic impact does on the desktop: "shake" the view, "log" a line, or "off".
  std::string haptics = "shake";
  // The screen size a headless run simulates, in pixels.
  int headlessWidth = 1080;
  int headlessHeight = 2340;
  SafeAreaRecord safeArea;

  void Read(SettingsReader& reader) {
    reader.ReadInRange("width", width, 0, MAX_SIDE);
    reader.ReadInRange("height", height, 0, MAX_SIDE);
    reader.Read("renderer", renderer);
    reader.Read("haptics", haptics);
    reader.ReadInRange("headlessWidth", headlessWidth, 1, MAX_SIDE);
    reader.ReadInRange("headlessHeight", headlessHeight, 1, MAX_SIDE);
    reader.Read("safeArea", safeArea);
    if ((width == 0) != (height == 0)) reader.Invalid("height", "give both width and height, or neither");
    if (renderer != "automatic" && renderer != "software" && renderer != "accelerated") {
      reader.Invalid("renderer", "must be \"automatic\", \"software\" or \"accelerated\"");
    }
    if (haptics != "shake" && haptics != "log" && haptics != "off") {
      reader.Invalid("haptics", "must be \"shake\", \"log\" or \"off\"");
    }
  }
};

}  // namespace sixths
