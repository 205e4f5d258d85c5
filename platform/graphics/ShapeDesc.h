// The description of one procedural picture: what the rasteriser draws into a texture and what the
// texture cache keys on. Every sprite of the game is one of these, so art needs no image files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/Rgba.h"

namespace sixths {

enum class ShapeKind : std::uint8_t {
  Rect,         // the whole box (a widget with no sprite)
  RoundedRect,  // box with rounded corners; corner = radius ÷ half the shorter side
  Disc,         // circle filling the shorter side
  Ring,         // annulus; inner = inner radius ÷ outer radius
  Sector,       // annular sector centred on "up"; inner, span (degrees), gap, corner
  SlotFace,     // disc with `dividers` radial lines in the accent colour and an accent rim
  Glow,         // soft radial light, opaque in the middle and fading to the rim
  Icon,         // a pictogram (IconKind) in the fill colour
};

enum class IconKind : std::uint8_t {
  None,
  Pause,
  Play,
  Home,
  Replay,
  SoundOn,
  SoundOff,
  VibrateOn,
  VibrateOff,
  Hand,
  Star,
  Close,
  Check,
  Lock,
  Grid,
  Video,
  Lightbulb,
};

// How the fill colour varies over the shape; the accent colour is the second end.
enum class ShapeShade : std::uint8_t {
  Flat,      // fill only
  Vertical,  // fill at the top to accent at the bottom
  Radial,    // fill at the centre to accent at the rim (for sectors: inner edge to outer edge)
};

struct ShapeDesc {
  ShapeKind kind = ShapeKind::Rect;
  IconKind icon = IconKind::None;
  ShapeShade shade = ShapeShade::Flat;
  std::uint8_t dividers = 0;
  float inner = 0.0f;
  float span = 60.0f;
  float gap = 0.0f;
  float corner = 0.0f;
  // Width of a hollow outline (fraction of the outer radius or half the shorter side); 0 fills the shape.
  float outline = 0.0f;
  // Width of an edge band drawn in the accent colour, same unit; 0 draws none.
  float border = 0.0f;
  Rgba fill{};
  Rgba accent{};

  constexpr bool operator==(const ShapeDesc&) const = default;
  // True when turning the picture about its centre changes nothing (circles and rings).
  [[nodiscard]] constexpr bool IsRotationInvariant() const {
    return kind == ShapeKind::Disc || kind == ShapeKind::Ring || kind == ShapeKind::Glow ||
           (kind == ShapeKind::SlotFace && dividers == 0);
  }
};

[[nodiscard]] std::size_t HashShape(const ShapeDesc& shape);

}  // namespace sixths
