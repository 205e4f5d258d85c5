// Lays the children of its rect out in rows of `columns` cells, centred across the rect and from its
// top down, and sets the rect's height to the rows it holds: the content of a scroll list whose
// entries are made at run time. It arranges again whenever its number of children changes.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Vector2.h"

namespace sixths {

class GridLayoutGroup : public Behaviour {
 public:
  GridLayoutGroup() = default;
  GridLayoutGroup(const GridLayoutGroup&) = default;

  Vector2 cellSize{100.f, 100.f};
  Vector2 spacing{0.f, 0.f};
  // Space above the first row and below the last.
  float padding = 0.f;
  int columns = 1;

  // Places every child now.
  void Arrange();

 protected:
  void LateUpdate() override;
  [[nodiscard]] FrameDue UpdateDue() const override;

 private:
  int arranged_ = -1;
};

}  // namespace sixths
