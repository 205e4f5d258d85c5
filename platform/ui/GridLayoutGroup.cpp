/*
 * Places child rects in a centred grid, sizes the parent to fit, and repeats this in LateUpdate
 * once the child count differs from the last one arranged.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>

#include "platform/ui/RectTransform.h"

namespace sixths {

void GridLayoutGroup::Arrange() {
  auto* rect = dynamic_cast<RectTransform*>(transform());
  if (rect == nullptr) return;
  const int count = rect->childCount();
  // Zero or negative columns count as one, which keeps the divisions below valid.
  const int perRow = std::max(1, columns);
  // Rounds up: 7 children in rows of 3 give (7 + 2) / 3 = 3 rows.
  const int rows = (count + perRow - 1) / perRow;
  for (int i = 0; i < count; ++i) {
    auto* child = dynamic_cast<RectTransform*>(rect->GetChild(i));
    if (child == nullptr) continue;
    const int row = i / perRow;
    const int column = i % perRow;
    child->SetAnchorMin({0.5f, 1.f});
    child->SetAnchorMax({0.5f, 1.f});
    child->SetPivot({0.5f, 0.5f});
    child->SetSizeDelta(cellSize);
    // Three columns of width 100 with spacing 10 land at -110, 0 and 110.
    const float x = (static_cast<float>(column) - static_cast<float>(perRow - 1) / 2.f) * (cellSize.x + spacing.x);
    const float y = -(padding + cellSize.y / 2.f + static_cast<float>(row) * (cellSize.y + spacing.y));
    child->SetAnchoredPosition({x, y});
  }
  const float height = rows == 0 ? 2.f * padding
                                 : 2.f * padding + static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
  rect->SetSizeWithCurrentAnchors(1, height);
  // Only the count is remembered, so after changing cellSize, spacing, padding or columns, call
  // Arrange directly.
  arranged_ = count;
}

FrameDue GridLayoutGroup::UpdateDue() const {
  return transform()->childCount() != arranged_ ? FrameDue::Now() : FrameDue::Never();
}

void GridLayoutGroup::LateUpdate() {
  if (transform()->childCount() != arranged_) Arrange();
}

}  // namespace sixths
