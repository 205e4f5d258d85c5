// A text widget: the string, its font size in canvas units, colour and alignment inside its rect.
// Scores, levels and messages set `text`; the window layer lays it out and draws it.
#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace sixths {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
 public:
  static constexpr int DEFAULT_FONT_SIZE = 14;

  Text() = default;
  Text(const Text&) = default;

  std::string text;
  int fontSize = DEFAULT_FONT_SIZE;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  // Shrinks the text to fit its rect, down to resizeTextMinSize.
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 1;
};

}  // namespace sixths
