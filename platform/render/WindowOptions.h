// How the application wants its window: size (or fit to the screen), renderer preference, fonts.
// The app shell fills it from the command line and settings and hands it to the back-end's Open.
#pragma once

#include <string>

namespace sixths {

enum class RendererChoice {
  Automatic,    // software when the machine has no GPU (or only a CPU rasteriser), else accelerated
  Software,
  Accelerated,
};

struct WindowOptions {
  std::string title = "sixths";
  // Window size in screen points; 0 × 0 fits a portrait window to the screen's usable area.
  int width = 0;
  int height = 0;
  bool resizable = true;
  bool vsync = true;
  RendererChoice renderer = RendererChoice::Automatic;
  // Where DejaVuSans.ttf and DejaVuSans-Bold.ttf are found.
  std::string fontDirectory = "/usr/share/fonts/truetype/dejavu";
  // Output size of the null back-end, which has no window to ask.
  int headlessWidth = 1080;
  int headlessHeight = 2340;
};

}  // namespace sixths
