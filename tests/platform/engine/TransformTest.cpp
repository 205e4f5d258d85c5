/*
 * Builds small hierarchies of game objects and checks how local and world placement follow from
 * each other. Values are set on one side and read on the other, often after an earlier read, so a
 * stale world placement shows up as a wrong position. The remaining tests cover what a change of
 * parent does to placement, sibling order, the active state and the refusal of cycles.
 */
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "support/EngineFixture.h"

namespace sixths::testing {
namespace {

class TransformTest : public EngineFixture {};

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(TransformTest, WorldIsParentWorldTimesLocal) {
  Transform* parent = GameObject::Create("parent")->transform();
  parent->SetLocalPosition({10.f, 0.f, 5.f});
  parent->SetLocalRotation(90.f);
  parent->SetLocalScale({2.f, 2.f, 1.f});
  Transform* child = GameObject::Create("child", parent)->transform();
  child->SetLocalPosition({1.f, 0.f, 1.f});
  child->SetLocalRotation(30.f);
  ExpectNear(child->position(), {10.f, 2.f, 6.f});  // (1,0) scaled by 2, turned 90°, moved; z depth adds
  EXPECT_FLOAT_EQ(child->rotation(), 120.f);
  ExpectNear(child->lossyScale(), {2.f, 2.f, 1.f});
  // Taking a point to world space and back must return it, so the inverse has to undo move, turn
  // and scale in the opposite order.
  ExpectNear(child->InverseTransformPoint(child->TransformPoint({0.5f, 0.25f, 0.f})), {0.5f, 0.25f, 0.f});

  // Going the other way, the parent's placement is undone: the world offset (0,4) turned back by
  // 90° is (4,0), and divided by the scale of 2 it is (2,0). Depth is 5 - 5 = 0.
  child->SetPosition({10.f, 4.f, 5.f});
  ExpectNear(child->localPosition(), {2.f, 0.f, 0.f});
  child->SetRotation(0.f);
  // The local angle is 0 - 90 and stays negative; it is not wrapped to 270.
  EXPECT_FLOAT_EQ(child->localRotation(), -90.f);

  // A turn after a read must show in the next read.
  parent->Rotate(90.f);
  // The parent now stands at 180°: the child's (2,0) scaled to (4,0) points to (-4,0), and 10 - 4
  // = 6.
  ExpectNear(child->position(), {6.f, 0.f, 5.f});
  parent->SetLocalRotation(0.f);
  ExpectNear(child->position(), {14.f, 0.f, 5.f});
}

// World placements are kept between reads: every change above a transform must reach it, however
// deep, and whatever was read before.
TEST_F(TransformTest, WorldPlacementFollowsChangesAboveAfterReads) {
  Transform* top = GameObject::Create("top")->transform();
  Transform* middle = GameObject::Create("middle", top)->transform();
  Transform* leaf = GameObject::Create("leaf", middle)->transform();
  leaf->SetLocalPosition({1.f, 0.f, 0.f});
  ExpectNear(leaf->position(), {1.f, 0.f, 0.f});
  ExpectNear(middle->position(), {0.f, 0.f, 0.f});

  top->SetLocalPosition({10.f, 0.f, 0.f});  // two levels up, after both were read
  ExpectNear(leaf->position(), {11.f, 0.f, 0.f});
  top->SetLocalScale({3.f, 3.f, 1.f});
  // The leaf's offset of 1 is scaled by its grandparent: 10 + 3 * 1 = 13.
  ExpectNear(leaf->position(), {13.f, 0.f, 0.f});
  middle->Rotate(90.f);
  ExpectNear(leaf->position(), {10.f, 3.f, 0.f});
  // The point lies 1 beyond the leaf's own offset of 1, so 2 from the middle; turned upwards and
  // scaled by 3 that gives y = 6.
  ExpectNear(leaf->TransformPoint({1.f, 0.f, 0.f}), {10.f, 6.f, 0.f});

  Transform* other = GameObject::Create("other")->transform();
  other->SetLocalPosition({0.f, 100.f, 0.f});
  ExpectNear(other->position(), {0.f, 100.f, 0.f});
  middle->SetParent(other, false);  // local values kept, so the world placement moves
  // The middle keeps its 90° turn but loses the top's scale of 3, so the leaf sits just 1 above
  // the new parent at y = 100.
  ExpectNear(leaf->position(), {0.f, 101.f, 0.f});
  other->SetLocalPosition({0.f, 50.f, 0.f});
  ExpectNear(leaf->position(), {0.f, 51.f, 0.f});

  GameObject* copy = Object::Instantiate(*middle->gameObject(), top);
  Transform* copiedLeaf = copy->transform()->GetChild(0);
  // The copy takes over the middle's local values under the top, so its leaf lands where the
  // original's was before the move: x = 10, y = 3 * 1.
  ExpectNear(copiedLeaf->position(), {10.f, 3.f, 0.f});
  top->SetLocalPosition({0.f, 0.f, 0.f});
  ExpectNear(copiedLeaf->position(), {0.f, 3.f, 0.f});
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPlacement) {
  Transform* parent = GameObject::Create("parent")->transform();
  parent->SetLocalPosition({5.f, 5.f, 0.f});
  parent->SetLocalScale({2.f, 2.f, 2.f});
  Transform* a = GameObject::Create("a")->transform();
  a->SetLocalPosition({7.f, 5.f, 0.f});
  // Without the second argument the world placement is kept and the local values are worked out
  // anew: (7 - 5) / 2 = 1. The world scale stays 1 under a parent scaled by 2.
  a->SetParent(parent);
  ExpectNear(a->position(), {7.f, 5.f, 0.f});
  ExpectNear(a->localPosition(), {1.f, 0.f, 0.f});
  ExpectNear(a->lossyScale(), {1.f, 1.f, 1.f});
  Transform* b = GameObject::Create("b")->transform();
  b->SetLocalPosition({1.f, 0.f, 0.f});
  b->SetParent(parent, false);
  // Here the local (1,0) is kept, so the world position becomes 5 + 2 * 1 = 7.
  ExpectNear(b->position(), {7.f, 5.f, 0.f});
  b->SetParent(nullptr);
  ExpectNear(b->position(), {7.f, 5.f, 0.f});
}

TEST_F(TransformTest, ChildrenKeepSiblingOrder) {
  Transform* parent = GameObject::Create("parent")->transform();
  Transform* a = GameObject::Create("a", parent)->transform();
  Transform* b = GameObject::Create("b", parent)->transform();
  Transform* c = GameObject::Create("c", parent)->transform();
  EXPECT_EQ(parent->childCount(), 3);
  EXPECT_EQ(b->GetSiblingIndex(), 1);
  // The order goes from a, b, c to c, a, b, and after a moves last to c, b, a.
  c->SetAsFirstSibling();
  EXPECT_EQ(parent->GetChild(0), c);
  EXPECT_EQ(parent->GetChild(1), a);
  a->SetAsLastSibling();
  EXPECT_EQ(parent->GetChild(2), a);
  // An index past the end gives null and a log entry.
  EXPECT_EQ(parent->GetChild(3), nullptr);
  EXPECT_TRUE(LogContains("GetChild: index 3 is out of range for 'parent' with 3 children"));
}

TEST_F(TransformTest, ParentingUnderOwnChildIsRefused) {
  Transform* parent = GameObject::Create("parent")->transform();
  Transform* child = GameObject::Create("child", parent)->transform();
  parent->SetParent(child);
  EXPECT_EQ(parent->parent(), nullptr);
  EXPECT_TRUE(LogContains("SetParent: 'parent' cannot be placed under itself or its own child"));
}

TEST_F(TransformTest, MovingUnderAnInactiveParentDeactivates) {
  GameObject* off = GameObject::Create("off");
  off->SetActive(false);
  GameObject* object = GameObject::Create("object");
  object->transform()->SetParent(off->transform());
  EXPECT_FALSE(object->activeInHierarchy());
  // The object's own active flag was left alone by the inactive parent, so leaving that parent is
  // enough to make it active again.
  object->transform()->SetParent(nullptr);
  EXPECT_TRUE(object->activeInHierarchy());
}

}  // namespace
}  // namespace sixths::testing
