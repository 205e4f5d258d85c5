/*
 * Keeps a small set of boxes that do not meet each other. Add absorbs every box the new one meets,
 * and Simplify trades extra area for fewer boxes, putting each merged box back through Add so that
 * the rule still holds.
 */
#include "platform/render/DirtyRegion.h"

#include <algorithm>
#include <limits>

namespace sixths {
namespace {

long long AreaOf(const PixelBox& b) {
  // Widened before multiplying, so the product is formed in long long.
  return b.IsEmpty() ? 0 : static_cast<long long>(b.right - b.left) * static_cast<long long>(b.bottom - b.top);
}

PixelBox Union(const PixelBox& a, const PixelBox& b) {
  return PixelBox{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool Meets(const PixelBox& a, const PixelBox& b) { return !a.Intersect(b).IsEmpty(); }

}  // namespace

void DirtyRegion::Add(const PixelBox& box) {
  if (box.IsEmpty()) return;
  PixelBox grown = box;
  // Merging can make the box meet others that it did not meet before, so go round until it stops.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (!Meets(boxes_[i], grown)) continue;
      grown = Union(grown, boxes_[i]);
      // The last box fills the gap, as order does not matter. The scan then restarts, because the
      // grown box may now meet boxes already passed.
      boxes_[i] = boxes_.back();
      boxes_.pop_back();
      merged = true;
      break;
    }
  }
  boxes_.push_back(grown);
}

void DirtyRegion::Simplify() {
  while (boxes_.size() > MAX_BOXES) {
    std::size_t bestA = 0, bestB = 1;
    long long bestGrowth = std::numeric_limits<long long>::max();
    for (std::size_t a = 0; a < boxes_.size(); ++a) {
      for (std::size_t b = a + 1; b < boxes_.size(); ++b) {
        // Counts the pixels redrawn needlessly: two 10 by 10 boxes side by side with a gap of 10
        // cost 300 - 100 - 100 = 100.
        const long long growth = AreaOf(Union(boxes_[a], boxes_[b])) - AreaOf(boxes_[a]) - AreaOf(boxes_[b]);
        if (growth < bestGrowth) bestGrowth = growth, bestA = a, bestB = b;
      }
    }
    const PixelBox merged = Union(boxes_[bestA], boxes_[bestB]);
    // bestB goes first: it is the larger index, so filling its place from the back cannot move the
    // box at bestA.
    boxes_[bestB] = boxes_.back();
    boxes_.pop_back();
    boxes_[bestA] = boxes_.back();
    boxes_.pop_back();
    Add(merged);
  }
}

long long DirtyRegion::Area() const {
  long long area = 0;
  for (const PixelBox& b : boxes_) area += AreaOf(b);
  return area;
}

}  // namespace sixths
