// The game's pictures and colours in one place: the slice looks of the collection, the slot faces,
// icons, buttons, panels and the palette they share. Scene assembly builds every image from these,
// so the look stays coherent and no image files are needed.
#pragma once

#include <string>

#include "platform/graphics/Rgba.h"
#include "platform/graphics/Sprite.h"

namespace sixths {

class GameArt {
 public:
  // Palette: a deep blue night with one bright accent and clear text contrast.
  static constexpr Rgba BACKGROUND_TOP = Rgba::FromHex(0x1E2448);
  static constexpr Rgba BACKGROUND_BOTTOM = Rgba::FromHex(0x0B0F21);
  static constexpr Rgba SLOT_FACE = Rgba::FromHex(0x232B50);
  static constexpr Rgba SLOT_LINES = Rgba::FromHex(0x343F70);
  static constexpr Rgba PANEL = Rgba::FromHex(0x161B36);
  static constexpr Rgba PANEL_EDGE = Rgba::FromHex(0x2C3563);
  static constexpr Rgba BACKDROP = Rgba::FromHex(0x05070F, 200);
  static constexpr Rgba TEXT = Rgba::FromHex(0xFFFFFF);
  static constexpr Rgba TEXT_MUTED = Rgba::FromHex(0xA3ACD6);
  static constexpr Rgba TEXT_ON_ACCENT = Rgba::FromHex(0x0B0F21);
  static constexpr Rgba ACCENT = Rgba::FromHex(0x5EE6C8);
  static constexpr Rgba ACCENT_DEEP = Rgba::FromHex(0x2FB8A2);
  static constexpr Rgba BUTTON = Rgba::FromHex(0x2C3560);
  static constexpr Rgba BUTTON_PRESSED = Rgba::FromHex(0x3B4680);
  static constexpr Rgba TRACK = Rgba::FromHex(0x2A3158);
  static constexpr Rgba GOLD = Rgba::FromHex(0xFFD166);
  static constexpr Rgba WARNING = Rgba::FromHex(0xFF6B7A);

  // Inner radius of a piece sixth and of the slot hub, as a share of the slot radius.
  static constexpr float SLICE_INNER = 0.26f;
  static constexpr float SLOT_HUB = 0.22f;
  // A piece sits this much inside its slot's rim.
  static constexpr float SLICE_IN_SLOT = 0.94f;

  // How many slice looks the collection offers.
  [[nodiscard]] static int SliceLookCount();
  // The sixth of look `index` (wrapped into range): a rounded ring sector centred on "up", meant to
  // be drawn in a box the size of its slot and turned by position × 60 degrees.
  [[nodiscard]] static Sprite SliceLook(int index);
  // The colour a look is known by (its outer edge), for buttons and swatches of the collection.
  [[nodiscard]] static Rgba SliceLookColor(int index);
  [[nodiscard]] static std::string SliceLookName(int index);

  [[nodiscard]] static Sprite SlotFace();
  [[nodiscard]] static Sprite Icon(IconKind icon);
  [[nodiscard]] static Sprite Disc();
  [[nodiscard]] static Sprite Ring(float inner);
  [[nodiscard]] static Sprite Glow();
  // A pill button with a soft vertical gradient; `deep` is the lower colour.
  [[nodiscard]] static Sprite Pill(Rgba top, Rgba deep);
  // A rounded panel with a fine edge, for overlay screens.
  [[nodiscard]] static Sprite Panel();
  [[nodiscard]] static Sprite RoundedBox(Rgba fill, float corner);
  // A plain white box: a widget tinted by its colour (backdrops, bars).
  [[nodiscard]] static Sprite Plain();
};

}  // namespace sixths
