/*
 * Records a frame's drawing operations and finds what changed against the frame before.
 * Differences walks both lists in step, matching equal operations in order, and marks the bounds
 * of those without a partner as dirty. Hashes only narrow the search; SameAs decides. A field that
 * affects the picture therefore has to be in SameAs, or its change would not be redrawn.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <bit>

namespace sixths {
namespace {

// How far ahead in the last frame a match is looked for; beyond it, redrawing is the cheaper bet.
constexpr std::uint32_t LOOKAHEAD = 256;

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

std::uint64_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

std::uint64_t Bits(Rgba c) {
  return static_cast<std::uint64_t>(c.r) << 24 | static_cast<std::uint64_t>(c.g) << 16 | static_cast<std::uint64_t>(c.b) << 8 | c.a;
}

// Keeps the low 16 bits of each edge. Boxes that collide through this cost only an extra SameAs.
std::uint64_t Bits(const PixelBox& b) {
  return static_cast<std::uint64_t>(static_cast<std::uint16_t>(b.left)) << 48 |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(b.top)) << 32 |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(b.right)) << 16 | static_cast<std::uint16_t>(b.bottom);
}

bool SameBox(const PixelBox& a, const PixelBox& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameColour(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

// Bitmaps are compared by serial, not by pointer, so equal serials count as the same picture.
bool DrawOp::SameAs(const DrawOp& o) const {
  return kind == o.kind && alpha == o.alpha && SameBox(clip, o.clip) && SameBox(bounds, o.bounds) && rect == o.rect &&
         SameColour(first, o.first) && SameColour(second, o.second) && bitmapSerial == o.bitmapSerial && x == o.x &&
         y == o.y && pivot == o.pivot && centre == o.centre && degrees == o.degrees;
}

// Every field used here is also compared in SameAs. Leaving one out only causes more collisions,
// whereas hashing something SameAs ignores would hide matches.
std::uint64_t DrawOp::Hash() const {
  std::uint64_t h = static_cast<std::uint64_t>(kind) << 8 | alpha;
  h = Mix(h, Bits(clip));
  h = Mix(h, Bits(bounds));
  h = Mix(h, Bits(rect.x) << 32 | Bits(rect.y));
  h = Mix(h, Bits(rect.width) << 32 | Bits(rect.height));
  h = Mix(h, Bits(first) << 32 | Bits(second));
  h = Mix(h, bitmapSerial);
  h = Mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 | static_cast<std::uint32_t>(y));
  h = Mix(h, Bits(pivot.x) << 32 | Bits(pivot.y));
  h = Mix(h, Bits(centre.x) << 32 | Bits(centre.y));
  return Mix(h, Bits(degrees));
}

// True only for fills and gradients at full alpha whose bounds contain the box; bitmaps answer
// false whatever their pixels, as their opacity is not examined.
bool DrawOp::CoversOpaquely(const PixelBox& box) const {
  const bool opaque = (kind == Kind::Fill && first.a == 255) || (kind == Kind::Gradient && first.a == 255 && second.a == 255);
  return opaque && bounds.left <= box.left && bounds.top <= box.top && bounds.right >= box.right && bounds.bottom >= box.bottom;
}

// The three blit kinds dereference bitmap, so it must be set and still alive when the operation is
// drawn.
void DrawOp::DrawOn(SoftwareCanvas& canvas) const {
  switch (kind) {
    case Kind::Fill:
      canvas.FillRect(rect, first);
      break;
    case Kind::Gradient:
      canvas.FillGradient(rect, first, second);
      break;
    case Kind::Blit:
      canvas.Blit(*bitmap, x, y, alpha);
      break;
    case Kind::BlitScaled:
      canvas.BlitScaled(*bitmap, rect, alpha);
      break;
    case Kind::BlitRotated:
      canvas.BlitRotated(*bitmap, pivot, centre, degrees, alpha);
      break;
  }
}

void DrawList::Add(const DrawOp& op) {
  // An operation without visible pixels would only lengthen the comparison.
  if (op.bounds.IsEmpty()) return;
  ops_.push_back(op);
}

// Old A B C against new A C: A matches, C is found at index 2, and only B's bounds become dirty.
// With A B turned into B A, B matches and A is marked at both its old and new place, since a
// changed order can change what lies on top.
void DrawList::Differences(const DrawList& before, DirtyRegion& dirty) {
  const std::vector<DrawOp>& old = before.ops_;
  index_.clear();
  for (std::uint32_t i = 0; i < old.size(); ++i) index_.emplace_back(old[i].Hash(), i);
  // Sorted by hash, then by position, so lower_bound with the cursor skips equal operations that
  // were already passed.
  std::sort(index_.begin(), index_.end());
  std::uint32_t cursor = 0;  // everything of `old` before it is matched or marked
  for (const DrawOp& op : ops_) {
    // The usual case of an unchanged run needs no hash of the new operation.
    if (cursor < old.size() && old[cursor].SameAs(op)) {
      ++cursor;
      continue;
    }
    // The first equal operation at or after the cursor, if it is near enough.
    const std::uint64_t hash = op.Hash();
    std::uint32_t match = static_cast<std::uint32_t>(old.size());
    for (auto it = std::lower_bound(index_.begin(), index_.end(), std::make_pair(hash, cursor));
         it != index_.end() && it->first == hash && it->second < cursor + LOOKAHEAD; ++it) {
      if (old[it->second].SameAs(op)) {
        match = it->second;
        break;
      }
    }
    // The cursor stays put here, so an inserted operation does not cost the following ones their
    // matches.
    if (match == old.size()) {
      dirty.Add(op.bounds);
      continue;
    }
    // Old operations skipped on the way to the match are gone from this frame or moved in order;
    // what they covered needs redrawing.
    for (; cursor < match; ++cursor) dirty.Add(old[cursor].bounds);
    ++cursor;
  }
  // Whatever is left of the old frame has no partner in the new one.
  for (; cursor < old.size(); ++cursor) dirty.Add(old[cursor].bounds);
}

}  // namespace sixths
