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

bool DrawOp::SameAs(const DrawOp& o) const {
  return kind == o.kind && alpha == o.alpha && SameBox(clip, o.clip) && SameBox(bounds, o.bounds) && rect == o.rect &&
         SameColour(first, o.first) && SameColour(second, o.second) && bitmapSerial == o.bitmapSerial && x == o.x &&
         y == o.y && pivot == o.pivot && centre == o.centre && degrees == o.degrees && scale == o.scale;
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
    case Kind::BlitCoverage:
      canvas.BlitCoverage(*coverage, x, y, alpha);
      break;
    case Kind::BlitScaled:
      canvas.BlitScaled(*bitmap, rect, alpha);
      break;
    case Kind::BlitRotated:
      canvas.BlitRotated(*bitmap, pivot, centre, degrees, alpha, scale);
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

void DrawList::DrawClipped(SoftwareCanvas& canvas, const PixelBox& box, std::size_t from, std::size_t to) const {
  for (std::size_t i = from; i < to; ++i) {
    const DrawOp& op = ops_[i];
    if (op.bounds.Intersect(box).IsEmpty()) continue;
    canvas.SetClip(op.clip.Intersect(box));
    op.DrawOn(canvas);
  }
}

void DrawList::Replay(SoftwareCanvas& canvas, const PixelBox& box, Rgba clear) {
  if (box.IsEmpty()) return;
  // The clear colour is only seen where the first drawing (usually the background) leaves gaps.
  if (ops_.empty() || !ops_.front().CoversOpaquely(box)) {
    canvas.SetClip(box);
    canvas.FillRect(PixelRect{static_cast<float>(box.left), static_cast<float>(box.top), static_cast<float>(box.right - box.left),
                              static_cast<float>(box.bottom - box.top)},
                    clear);
    DrawClipped(canvas, box, 0, ops_.size());
    return;
  }
  veils_.assign(1, 0);
  veilColours_.assign(1, Rgba{});
  if (ops_.front().kind == DrawOp::Kind::Gradient) {
    for (std::size_t i = 1; i < ops_.size(); ++i) {
      const DrawOp& op = ops_[i];
      if (op.kind == DrawOp::Kind::Fill && op.first.a < 255 && op.bounds.left <= box.left && op.bounds.top <= box.top &&
          op.bounds.right >= box.right && op.bounds.bottom >= box.bottom) {
        veils_.push_back(i);
        veilColours_.push_back(op.first);
      }
    }
  }
  // What lies over the last backdrop (a fading screen's own items) is one more level, under a fill
  // that leaves everything as it is: its boxes are drawn in bands too, so the items that blend at
  // the fade's opacity find what is under them still in the cache.
  const bool itemsOverTop = veils_.size() > 1;
  if (itemsOverTop) {
    veils_.push_back(ops_.size());
    veilColours_.push_back(Rgba{0, 0, 0, 0});
  }
  const std::size_t top = veils_.size() - 1;
  if (levels_.size() < veils_.size()) levels_.resize(veils_.size());
  DrawLevel(canvas, box, top, top);
  if (!itemsOverTop) DrawClipped(canvas, box, veils_[top] + 1, ops_.size());
}

void DrawList::DrawLevel(SoftwareCanvas& canvas, const PixelBox& box, std::size_t level, std::size_t pending) {
  const DrawOp& ground = ops_.front();
  const int veilCount = static_cast<int>(pending - level);
  if (level == 0) {
    canvas.SetClip(ground.clip.Intersect(box));
    if (veilCount == 0) ground.DrawOn(canvas);
    else canvas.FillGradientVeiled(ground.rect, ground.first, ground.second, &veilColours_[1], veilCount);
    return;
  }
  // The level's own operations, drawn as they are in a few disjoint boxes.
  LevelScratch& scratch = levels_[level];
  const std::size_t first = veils_[level - 1] + 1, fill = veils_[level];
  scratch.covered.Clear();
  for (std::size_t i = first; i < fill; ++i) scratch.covered.Add(ops_[i].bounds.Intersect(box));
  scratch.covered.Simplify();
  const std::vector<PixelBox>& holes = scratch.covered.Boxes();
  // A few rows at a time, so that the level below, these operations and the fills over them find
  // the rows still in the cache: a box the size of the board is larger than the second-level cache.
  for (const PixelBox& hole : holes) {
    for (int top = hole.top; top < hole.bottom; top += BAND_ROWS) {
      const PixelBox band{hole.left, top, hole.right, std::min(hole.bottom, top + BAND_ROWS)};
      DrawLevel(canvas, band, level - 1, level - 1);
      DrawClipped(canvas, band, first, fill);
      canvas.SetClip(band);
      canvas.FillVeils(&veilColours_[level], static_cast<int>(pending - level + 1));
    }
  }
  // Elsewhere the level below with this fill and those pending laid over it. Between two
  // consecutive rows of `bands` the same boxes cross the row.
  scratch.bands.assign({box.top, box.bottom});
  for (const PixelBox& hole : holes) scratch.bands.insert(scratch.bands.end(), {hole.top, hole.bottom});
  std::sort(scratch.bands.begin(), scratch.bands.end());
  scratch.bands.erase(std::unique(scratch.bands.begin(), scratch.bands.end()), scratch.bands.end());
  for (std::size_t b = 0; b + 1 < scratch.bands.size(); ++b) {
    const int rowTop = scratch.bands[b], rowBottom = scratch.bands[b + 1];
    scratch.across.clear();
    for (const PixelBox& hole : holes) {
      if (hole.top <= rowTop && hole.bottom >= rowBottom) scratch.across.push_back(hole);
    }
    std::sort(scratch.across.begin(), scratch.across.end(), [](const PixelBox& a, const PixelBox& c) { return a.left < c.left; });
    int x = box.left;
    auto gap = [&](int right) {
      if (right > x) DrawLevel(canvas, PixelBox{x, rowTop, right, rowBottom}, level - 1, pending);
    };
    for (const PixelBox& hole : scratch.across) {
      gap(hole.left);
      x = std::max(x, hole.right);
    }
    gap(box.right);
  }
}

}  // namespace sixths
