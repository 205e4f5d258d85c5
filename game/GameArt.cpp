/*
 * Describes pictures as shape parameters: each sprite function takes a default Sprite, names it
 * and sets just the fields that differ, so whatever it leaves alone depends on Sprite's defaults.
 * The slice looks share one geometry and differ by the name and two colours in LOOKS. Sprites are
 * returned by value and not kept here, so a caller can change its own without affecting others.
 */
#include "game/GameArt.h"

#include <array>

namespace sixths {
namespace {

struct Look {
  const char* name;
  Rgba inner;
  Rgba outer;
};

// A row's position is the look's index, so reordering or inserting rows makes existing indices
// show another look.
constexpr std::array<Look, 10> LOOKS{{
    {"Coral", Rgba::FromHex(0xFFA066), Rgba::FromHex(0xFF5C7A)},
    {"Lagoon", Rgba::FromHex(0x7CF2D6), Rgba::FromHex(0x22B39E)},
    {"Violet", Rgba::FromHex(0xC3A0FF), Rgba::FromHex(0x7B5CFF)},
    {"Sun", Rgba::FromHex(0xFFE48A), Rgba::FromHex(0xFFAE3B)},
    {"Sky", Rgba::FromHex(0x8CD2FF), Rgba::FromHex(0x3D86FF)},
    {"Lime", Rgba::FromHex(0xD2F78A), Rgba::FromHex(0x62C64A)},
    {"Rose", Rgba::FromHex(0xFFA8DA), Rgba::FromHex(0xE0509C)},
    {"Frost", Rgba::FromHex(0xF2F6FF), Rgba::FromHex(0xA4BCE6)},
    {"Ember", Rgba::FromHex(0xFF8A4C), Rgba::FromHex(0xC62F3E)},
    {"Mint", Rgba::FromHex(0xB9FFE0), Rgba::FromHex(0x3FD48E)},
}};

// The % operator keeps the sign of its left side, so adding n and reducing again brings negatives
// into range: with 10 looks, -3 becomes 7, while 12 becomes 2.
int Wrap(int index) {
  const int n = static_cast<int>(LOOKS.size());
  return ((index % n) + n) % n;
}

constexpr float SLICE_GAP = 0.05f;
constexpr float SLICE_CORNER = 0.06f;
constexpr float SLOT_RIM = 0.025f;
constexpr float PANEL_CORNER = 0.12f;
constexpr float PANEL_EDGE_WIDTH = 0.012f;

}  // namespace

int GameArt::SliceLookCount() { return static_cast<int>(LOOKS.size()); }

Sprite GameArt::SliceLook(int index) {
  const Look& look = LOOKS[static_cast<std::size_t>(Wrap(index))];
  Sprite s;
  s.name = std::string("slice_") + look.name;
  s.shape.kind = ShapeKind::Sector;
  s.shape.inner = SLICE_INNER;
  // One sixth of 360 degrees, in step with the six dividers of SlotFace; changing one without the
  // other would misalign pieces and slot lines.
  s.shape.span = 60.0f;
  s.shape.gap = SLICE_GAP;
  s.shape.corner = SLICE_CORNER;
  s.shape.shade = ShapeShade::Radial;
  s.shape.fill = look.inner;
  s.shape.accent = look.outer;
  return s;
}

Rgba GameArt::SliceLookColor(int index) { return LOOKS[static_cast<std::size_t>(Wrap(index))].outer; }

std::string GameArt::SliceLookName(int index) { return LOOKS[static_cast<std::size_t>(Wrap(index))].name; }

Sprite GameArt::SlotFace() {
  Sprite s;
  s.name = "slot_face";
  s.shape.kind = ShapeKind::SlotFace;
  s.shape.dividers = 6;
  s.shape.inner = SLOT_HUB;
  s.shape.border = SLOT_RIM;
  s.shape.fill = SLOT_FACE;
  s.shape.accent = SLOT_LINES;
  return s;
}

Sprite GameArt::Icon(IconKind icon) {
  Sprite s;
  s.name = "icon";
  s.shape.kind = ShapeKind::Icon;
  s.shape.icon = icon;
  s.shape.fill = TEXT;
  s.shape.accent = TEXT;
  return s;
}

// Like Ring and Glow, this sets no colours: the user tints it through the renderer, as
// ExplosionEffect does.
Sprite GameArt::Disc() {
  Sprite s;
  s.name = "disc";
  s.shape.kind = ShapeKind::Disc;
  return s;
}

Sprite GameArt::Ring(float inner) {
  Sprite s;
  s.name = "ring";
  s.shape.kind = ShapeKind::Ring;
  s.shape.inner = inner;
  return s;
}

Sprite GameArt::Glow() {
  Sprite s;
  s.name = "glow";
  s.shape.kind = ShapeKind::Glow;
  return s;
}

// The accent here is the gradient's second colour, whereas in Panel it is the colour of the edge.
Sprite GameArt::Pill(Rgba top, Rgba deep) {
  Sprite s;
  s.name = "pill";
  s.shape.kind = ShapeKind::RoundedRect;
  s.shape.corner = 1.0f;
  s.shape.shade = ShapeShade::Vertical;
  s.shape.fill = top;
  s.shape.accent = deep;
  return s;
}

Sprite GameArt::Panel() {
  Sprite s;
  s.name = "panel";
  s.shape.kind = ShapeKind::RoundedRect;
  s.shape.corner = PANEL_CORNER;
  s.shape.border = PANEL_EDGE_WIDTH;
  s.shape.fill = PANEL;
  s.shape.accent = PANEL_EDGE;
  return s;
}

Sprite GameArt::RoundedBox(Rgba fill, float corner) {
  Sprite s;
  s.name = "box";
  s.shape.kind = ShapeKind::RoundedRect;
  s.shape.corner = corner;
  s.shape.fill = fill;
  // With accent equal to fill the box has one flat colour, whichever way the accent is used.
  s.shape.accent = fill;
  return s;
}

Sprite GameArt::Plain() {
  Sprite s;
  s.name = "plain";
  return s;
}

}  // namespace sixths
