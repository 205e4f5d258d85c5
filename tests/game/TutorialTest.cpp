/*
 * Plays the tutorial in a built scene: pressing play starts it, and taps on slot 1 and then slot 4
 * finish it. While it runs, the controller takes a piece only into the slot pointed at, and the
 * tutorial moves the hand and the glow and shakes the hand on a wrong tap. The stage counts up
 * from 0, and the end is stored in PlayerPrefs so that a later start skips the tutorial.
 * StartWithTutorial has to come first in a test, since it builds the scene and deals the first
 * piece.
 */
#include "game/Tutorial.h"

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/render/Animator.h"

#include <algorithm>

namespace sixths {
namespace {

class TutorialTest : public testing::GameFixture {
 protected:
  // The scene with a tutorial pointing at slots 1 then 4; started, piece dealt.
  void StartWithTutorial(bool alreadyShown = false) {
    // Stored before the component exists, so the tutorial finds the flag whenever it first reads
    // it.
    if (alreadyShown) PlayerPrefs::SetInt(Tutorial::TUTORIAL_SHOWED_KEY, 1);
    BuildScene();
    GameObject* hand = GameObject::Create("Hand");
    hand->AddComponent<Animator>()->SetClip(Tutorial::WRONG_TAP_TRIGGER, Animator::Shake(10.f, 0.3f, 3.f));
    GameObject* caption = GameObject::Create("Caption");
    GameObject* glow = GameObject::Create("Glow");
    GameObject* point1 = GameObject::Create("Point1");
    point1->transform()->SetPosition(Vector3(1.f, 2.f, 0.f));
    GameObject* point2 = GameObject::Create("Point2");
    point2->transform()->SetPosition(Vector3(-1.f, -2.f, 0.f));
    GameObject* object = GameObject::Create("Tutorial");
    // The object stays inactive while its fields are filled in, so the component does not wake
    // with empty references. Activating it earlier would break that order.
    object->SetActive(false);
    tutorial_ = object->AddComponent<Tutorial>();
    tutorial_->_hand = hand;
    tutorial_->_slot1pos = point1->transform();
    tutorial_->_slot2pos = point2->transform();
    tutorial_->_slot1 = &slot(1);
    tutorial_->_slot2 = &slot(4);
    tutorial_->_caption = caption;
    tutorial_->_glow = glow;
    object->SetActive(true);
    hand_ = hand;
    caption_ = caption;
    glow_ = glow;
    StepSeconds(0.5);  // start-up lays out the board after 0.3 s
    Deal({SliceType::Slice1, 0});
  }
  [[nodiscard]] bool HandShown() const { return hand_->activeSelf(); }
  // Counts the triggers fired since the scene was built. The number never drops, so the tests
  // compare running totals.
  [[nodiscard]] std::size_t Shakes() const {
    const auto& fired = hand_->GetComponent<Animator>()->firedTriggers();
    return static_cast<std::size_t>(std::count(fired.begin(), fired.end(), Tutorial::WRONG_TAP_TRIGGER));
  }

  Ref<Tutorial> tutorial_;
  Ref<GameObject> hand_;
  Ref<GameObject> caption_;
  Ref<GameObject> glow_;
};

TEST_F(TutorialTest, OnlyTheSlotPointedAtIsTakenUntilBothWereTapped) {
  StartWithTutorial();
  EXPECT_FALSE(HandShown());
  controller().OnPlayHomeClick();
  EXPECT_EQ(tutorial_->stage, 1);
  EXPECT_TRUE(HandShown());
  EXPECT_EQ(hand_->transform()->position(), Vector3(1.f, 2.f, 0.f));

  Place(4);  // the second slot first: ignored
  EXPECT_EQ(PieceCount(4), 0);
  EXPECT_EQ(tutorial_->stage, 1);
  Place(1);
  EXPECT_EQ(PieceCount(1), 1);
  EXPECT_EQ(tutorial_->stage, 2);
  EXPECT_EQ(hand_->transform()->position(), Vector3(-1.f, -2.f, 0.f));

  // The tap on slot 1 used up the piece, so a new one is needed. The refused tap on slot 4 before
  // it had left the piece in play.
  Deal({SliceType::Slice1, 0});
  Place(1);  // the first slot again: ignored now
  EXPECT_EQ(PieceCount(1), 1);
  Place(4);
  EXPECT_EQ(PieceCount(4), 1);
  EXPECT_TRUE(tutorial_->isShowed);
  EXPECT_FALSE(HandShown());
  // The flag is written as soon as the second slot is tapped, without waiting for the level to
  // end.
  EXPECT_EQ(PlayerPrefs::GetInt(Tutorial::TUTORIAL_SHOWED_KEY), 1);

  Deal({SliceType::Slice1, 0});
  Place(2);  // any slot once it is over
  EXPECT_EQ(PieceCount(2), 1);
}

// The caption and the glow come and go with the hand, the glow on the slot pointed at; a tap on
// another slot shakes the hand, the right one does not.
TEST_F(TutorialTest, CaptionGlowAndAShakeForAWrongTap) {
  StartWithTutorial();
  EXPECT_FALSE(caption_->activeSelf());
  EXPECT_FALSE(glow_->activeSelf());
  controller().OnPlayHomeClick();
  EXPECT_TRUE(caption_->activeSelf());
  EXPECT_TRUE(glow_->activeSelf());
  // The glow sits on the slot's own transform, while the hand uses the separate point objects.
  EXPECT_EQ(glow_->transform()->position(), slot(1).transform()->position());

  Place(3);
  EXPECT_EQ(Shakes(), 1u);
  Place(1);
  EXPECT_EQ(Shakes(), 1u);
  EXPECT_EQ(glow_->transform()->position(), slot(4).transform()->position());
  Deal({SliceType::Slice1, 0});
  Place(0);
  EXPECT_EQ(Shakes(), 2u);
  Place(4);
  EXPECT_EQ(Shakes(), 2u);
  EXPECT_FALSE(caption_->activeSelf());
  EXPECT_FALSE(glow_->activeSelf());

  Deal({SliceType::Slice1, 0});
  Place(2);  // after the tutorial: no shake
  EXPECT_EQ(Shakes(), 2u);
}

// The tutorial reacts to the tap and not to the placement: slot 1 already holds a sixth at 0, the
// dealt one bounces back and the count stays 1, yet the stage moves from 1 to 2. Otherwise a
// player with a piece that does not fit could get stuck.
TEST_F(TutorialTest, ATapOnTheSlotPointedAtCountsEvenWhenThePieceBouncesBack) {
  StartWithTutorial();
  controller().OnPlayHomeClick();
  Lay(1, {{SliceType::Slice1, 0}});
  Deal({SliceType::Slice1, 0});  // does not fit slot 1
  Place(1);
  EXPECT_EQ(tutorial_->stage, 2);
  EXPECT_EQ(PieceCount(1), 1);
}

TEST_F(TutorialTest, PlayPressedAgainMidWayMovesOnAStepWithoutATap) {
  struct Row {
    int playPresses;
    int stage;
    bool shown;
    bool handShown;
  };
  // Each press moves on one stage: the third ends the tutorial and hides the hand, and a fourth
  // leaves the stage at 3.
  const Row rows[] = {{1, 1, false, true}, {2, 2, false, true}, {3, 3, true, false}, {4, 3, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.playPresses);
    // Each row needs a fresh engine and empty preferences. The third row stores the tutorial as
    // shown, which would keep the fourth from starting it.
    Engine::Reset();
    PlayerPrefs::DeleteAll();
    StartWithTutorial();
    for (int i = 0; i < row.playPresses; ++i) controller().OnPlayHomeClick();
    EXPECT_EQ(tutorial_->stage, row.stage);
    EXPECT_EQ(tutorial_->isShowed, row.shown);
    EXPECT_EQ(HandShown(), row.handShown);
  }
}

TEST_F(TutorialTest, AStoredTutorialNeverShowsAgain) {
  StartWithTutorial(true);
  controller().OnPlayHomeClick();
  EXPECT_EQ(tutorial_->stage, 0);
  EXPECT_FALSE(HandShown());
  // Slot 4 takes the very first piece, which a running tutorial would refuse until slot 1 was
  // tapped.
  Place(4);
  EXPECT_EQ(PieceCount(4), 1);
}

}  // namespace
}  // namespace sixths
