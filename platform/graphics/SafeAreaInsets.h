// The part of a simulated phone screen that notches and rounded corners cover, in pixels from each
// edge. Desktop windows have none; the setting "window.safeArea" or --safe-area sets them so that
// screen fitting can be tried on a desktop.
#pragma once

namespace sixths {

struct SafeAreaInsets {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  constexpr bool operator==(const SafeAreaInsets&) const = default;
};

}  // namespace sixths
