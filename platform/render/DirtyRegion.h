// The part of a frame that must be drawn again, as a few boxes: the software path collects the
// boxes of everything that appeared, went or changed since the last frame and redraws only there.
// Overlapping boxes are merged as they come, and past a handful the closest are merged, so that
// redrawing never walks the draw list more than a few times.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/render/SoftwareCanvas.h"

namespace sixths {

class DirtyRegion {
 public:
  static constexpr std::size_t MAX_BOXES = 8;

  void Clear() { boxes_.clear(); }
  // Adds a box (empty ones are ignored); a box meeting one already there is merged with it.
  void Add(const PixelBox& box);
  // Merges boxes until at most MAX_BOXES are left, each time the pair whose union adds the least.
  void Simplify();
  [[nodiscard]] const std::vector<PixelBox>& Boxes() const { return boxes_; }
  [[nodiscard]] bool IsEmpty() const { return boxes_.empty(); }
  // Pixels covered, counting overlaps twice.
  [[nodiscard]] long long Area() const;

 private:
  std::vector<PixelBox> boxes_;
};

}  // namespace sixths
