// The arguments of the back-end's draw calls: where a sprite or a text goes on screen, at what
// angle, with what tint and fill. The scene renderer fills them from transforms and widgets.
#pragma once

#include <string_view>

#include "platform/graphics/Rgba.h"
#include "platform/render/PixelGeometry.h"

namespace sixths {

// Which part of a picture is kept by a fill amount below 1.
enum class FillMethod {
  None,        // the whole picture
  Horizontal,  // origin 0 keeps from the left edge, 1 from the right
  Vertical,    // origin 0 keeps from the bottom edge, 1 from the top
  Radial360,   // origin 0 bottom, 1 right, 2 top, 3 left; sweeps clockwise unless told otherwise
};

struct FillMask {
  FillMethod method = FillMethod::None;
  float amount = 1.0f;
  int origin = 0;
  bool clockwise = true;
  constexpr bool operator==(const FillMask&) const = default;
};

struct SpriteDraw {
  PixelPoint center{};
  float width = 0;
  float height = 0;
  // Counter-clockwise on screen, about center.
  float rotationDegrees = 0;
  // Multiplies the sprite's own colours; alpha carries the opacity of enclosing groups.
  Rgba tint{};
  FillMask fill{};
};

enum class FontWeight { Regular, Bold };
enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextDraw {
  std::string_view text;
  // Font size in output pixels before scale.
  float pixelSize = 16;
  FontWeight weight = FontWeight::Regular;
  Rgba color{};
  // The unscaled, unrotated layout box.
  PixelRect box{};
  TextAlign align = TextAlign::Center;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
  // Long lines break at the box's width; otherwise a line too wide for the box is drawn smaller.
  bool wrap = false;
  // Applied about the box centre after layout, as a text inside a scaled or turned object.
  float scale = 1;
  float rotationDegrees = 0;
};

}  // namespace sixths
