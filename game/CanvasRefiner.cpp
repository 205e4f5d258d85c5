#include "game/CanvasRefiner.h"

namespace sixths {

float CanvasRefiner::ReferenceHeight(float w) {
  if (w > WIDE_VIEW) return WIDE_HEIGHT;
  if (w < NARROW_VIEW) return NARROW_HEIGHT;
  return WIDE_HEIGHT + (w - WIDE_VIEW) * (WIDE_HEIGHT - NARROW_HEIGHT) / (WIDE_VIEW - NARROW_VIEW);
}

}  // namespace sixths
