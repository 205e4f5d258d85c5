/*
 * Follows a piece from the tap on a slot to its result: landing and scoring, bouncing back, or
 * completing the slot and clearing it with its neighbours. The fixture's Lay puts pieces on the
 * board, Deal sets the turn, and Place or OnTap starts the move. A static lock, Slot::isLocked,
 * shuts out further taps while a piece is moving, so most checks have to wait until enough time
 * has been stepped. The last test follows a clearing landing into the delayed count kept by the
 * rating popup.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game/Prefs.h"
#include "game/Slice.h"
#include "kit/popups/RateUsPopupController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "tests/game/GameFixture.h"

namespace sixths::testing {
namespace {

constexpr Turn SLICE1_AT_0{SliceType::Slice1, 0};

class SlotPlacementTest : public GameFixture {};

TEST_F(SlotPlacementTest, LandingMarksScoresShowsMarkersAndMovesToTheNextTurn) {
  struct Row {
    Turn turn;
    int score;
  };
  // The score is the number of sixths the piece covers: Slice1 gives 1, Slice2 gives 2 and Slice3
  // gives 3. The angles are chosen so that each piece fits an empty slot.
  const Row rows[] = {{{SliceType::Slice1, 4}, 1}, {{SliceType::Slice2, 2}, 2}, {{SliceType::Slice3, 3}, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("kind {}", static_cast<int>(row.turn.type)));
    // Each row starts a new world. Both resets come before StartGame, since the lock, the stored
    // score and the objects counted by name would otherwise carry over.
    Engine::Reset();
    PlayerPrefs::UseStore(nullptr);
    StartGame();
    const Turn next{SliceType::Slice1, 5};
    Deal(row.turn, next);
    // Held in a separate reference because landing replaces currentSlice with the piece of the
    // next turn.
    const Ref<Slice> piece = controller().currentSlice;

    slot(2).OnTap();
    EXPECT_TRUE(Slot::isLocked);
    // Marked at the tap, before the piece arrives.
    EXPECT_FALSE(slot(2).HasMove(row.turn));
    EXPECT_EQ(controller().Score(), 0);
    StepSeconds(AFTER_FLIGHT);

    EXPECT_FALSE(Slot::isLocked);
    EXPECT_EQ(controller().Score(), row.score);
    EXPECT_EQ(Prefs::CurrentScore(), row.score);
    ASSERT_EQ(PieceCount(2), 1);
    // The slot takes over the very piece that flew, not a copy, and it now hangs under the slot's
    // image.
    EXPECT_EQ(slot(2).slices[0], piece->gameObject());
    EXPECT_EQ(piece->transform()->parent(), slot(2).image());
    // One marker per point, so a Slice3 leaves three of them.
    EXPECT_EQ(CountNamed("PlusOne(Clone)"), row.score);
    EXPECT_EQ(controller().currentTurn, next);
    EXPECT_NE(controller().currentSlice, piece);
  }
}

TEST_F(SlotPlacementTest, TapDuringTheFlightIsIgnored) {
  StartGame();
  Deal(SLICE1_AT_0);
  slot(0).OnTap();
  // Three frames leave the first piece still in flight, which is when the second tap must be
  // refused.
  StepFrames(3);
  slot(1).OnTap();
  StepSeconds(AFTER_FLIGHT);
  EXPECT_EQ(PieceCount(0), 1);
  EXPECT_EQ(PieceCount(1), 0);
  // Positions are marked at the tap, so an unmarked slot shows that the second tap was dropped and
  // not merely delayed.
  EXPECT_FALSE(slot(1).isFilled()[0]);
  EXPECT_EQ(controller().Score(), 1);
}

TEST_F(SlotPlacementTest, PieceThatDoesNotFitBouncesBackAndKeepsTheTurn) {
  StartGame();
  Lay(3, {{SliceType::Slice1, 2}});
  // Slice2 at 1 needs positions 1 and 2, and 2 is taken by the piece laid above.
  const Turn turn{SliceType::Slice2, 1};
  Deal(turn);
  const Ref<Slice> piece = controller().currentSlice;

  slot(3).OnTap();
  StepSeconds(AFTER_FLIGHT);
  // The flight time is over but the lock still holds, because the bounce has a further stage
  // before the next tap is accepted.
  EXPECT_TRUE(Slot::isLocked);
  EXPECT_EQ(piece->transform()->position(), controller().centerTr->position());
  EXPECT_EQ(PieceCount(3), 1);
  // Position 1 was free and must remain so: a move that fails may not mark part of its positions.
  EXPECT_EQ(slot(3).isFilled(), (std::array<bool, 6>{false, false, true, false, false, false}));
  EXPECT_EQ(controller().Score(), 0);
  EXPECT_EQ(controller().currentTurn, turn);
  EXPECT_EQ(controller().currentSlice, piece);
  // The slot reacts to the tap either way.
  EXPECT_EQ(slot(3).anim->firedTriggers(), std::vector<std::string>{"onClick"});

  // Unlocked 0.35 s after the bounce, having turned once more.
  StepSeconds(Slot::BOUNCE_TIME);
  EXPECT_FALSE(Slot::isLocked);
  EXPECT_FLOAT_EQ(piece->transform()->localRotation(), Slot::BOUNCE_TURN_DEGREES);
}

TEST_F(SlotPlacementTest, TapsAreIgnoredWhileOutOfMovesOrBeforeThePieceExists) {
  // BuildScene is used instead of StartGame to reach the short time in which slots exist but the
  // first piece does not.
  BuildScene();
  StepFrames(1);
  slot(0).OnTap();  // the board is laid out 0.3 s after start: no piece yet
  EXPECT_FALSE(Slot::isLocked);
  StepSeconds(MainController::LAYOUT_DELAY);
  // Now there is a piece, so the second tap can be refused for the lack of moves alone.
  controller().OutofMove();
  slot(0).OnTap();
  EXPECT_FALSE(Slot::isLocked);
  EXPECT_EQ(PieceCount(0), 0);
}

TEST_F(SlotPlacementTest, FullSlotClearsWithBothRingNeighbours) {
  struct Row {
    int filled;
    std::array<bool, 6> cleared;
  };
  // The six slots form a ring, so the ends meet: slot 0 clears 5 and 1, slot 5 clears 4 and 0, and
  // slot 2 clears 1 and 3.
  const Row rows[] = {
      {0, {true, true, false, false, false, true}},
      {5, {true, false, false, false, true, true}},
      {2, {false, true, true, true, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("filling slot {}", row.filled));
    Engine::Reset();
    PlayerPrefs::UseStore(nullptr);
    StartGame();
    for (int i = 0; i < 6; ++i) {
      // Every other slot gets one piece at position 3. That makes isFilled()[3] a test of clearing
      // for the whole ring.
      if (i != row.filled) Lay(i, {{SliceType::Slice1, 3}});
    }
    // Slice3 at 0 covers 0 to 2 and Slice2 at 3 covers 3 and 4, which leaves position 5 for the
    // dealt Slice1 to complete the slot.
    Lay(row.filled, {{SliceType::Slice3, 0}, {SliceType::Slice2, 3}});
    Deal({SliceType::Slice1, 5});
    Place(row.filled);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(fmt::format("slot {}", i));
      EXPECT_EQ(PieceCount(i), row.cleared[static_cast<std::size_t>(i)] ? 0 : 1);
      // Pieces and position marks are kept separately, so both are checked: a cleared slot with
      // marks left over would refuse later pieces.
      EXPECT_EQ(slot(i).isFilled()[3], !row.cleared[static_cast<std::size_t>(i)]);
    }
    // Clearing adds nothing: only the placed sixth scores.
    EXPECT_EQ(controller().Score(), 1);
  }
}

// Clears twice on the same board, first with empty neighbours and then with one that holds pieces,
// to tell apart what always follows a clearing and what depends on the neighbours.
TEST_F(SlotPlacementTest, ClearingShowsCountsAndEffectsAndAsksForTheHintOnlyWhenANeighbourHeldPieces) {
  StartGame();
  int hints = 0;
  controller().onHintScreenRequested.Subscribe([&] { ++hints; });
  std::vector<MainController::Feedback> feedback;
  controller().onFeedback.Subscribe([&](MainController::Feedback kind) { feedback.push_back(kind); });

  // A lone full slot: no neighbour holds a piece.
  Lay(3, {{SliceType::Slice3, 0}, {SliceType::Slice2, 3}});
  Deal({SliceType::Slice1, 5});
  Place(3);
  EXPECT_EQ(PieceCount(3), 0);
  EXPECT_EQ(hints, 0);
  EXPECT_EQ(CountNamed("Explosion(Clone)"), 6);
  EXPECT_EQ(feedback, (std::vector{MainController::Feedback::HeavyVibration, MainController::Feedback::Explosion}));
  StepSeconds(Slot::ADD_SCORE_DELAY);
  // The label counts pieces, not sixths: Slice3, Slice2 and the placed Slice1 make 3.
  EXPECT_EQ(TextsNamed("SlotCount(Clone)"), std::vector<std::string>{"+3"});
  StepSeconds(Slot::EXPLOSION_LIFETIME);
  EXPECT_EQ(CountNamed("Explosion(Clone)"), 0);

  // Neighbours with 2 and 0 pieces: counts on the filled slot and the first neighbour only.
  StepSeconds(Slot::ADD_SCORE_LIFETIME);
  // Positions 0 to 4 are filled by three pieces, and the dealt one at 5 completes the slot as the
  // fourth, hence "+4". Slot 1 brings "+2", slot 5 is empty.
  Lay(0, {{SliceType::Slice3, 0}, {SliceType::Slice1, 3}, {SliceType::Slice1, 4}});
  Lay(1, {{SliceType::Slice1, 0}, {SliceType::Slice1, 1}});
  Deal({SliceType::Slice1, 5});
  Place(0);
  EXPECT_EQ(hints, 1);
  StepSeconds(Slot::ADD_SCORE_DELAY);
  // The filled slot shows its own piece count, the first neighbour 2, the empty one nothing.
  EXPECT_EQ(TextsNamed("SlotCount(Clone)"), (std::vector<std::string>{"+4", "+2"}));
  for (int i : {0, 1, 5}) EXPECT_EQ(PieceCount(i), 0);
}

TEST_F(SlotPlacementTest, NonClearingLandingGivesLightFeedback) {
  StartGame();
  std::vector<MainController::Feedback> feedback;
  controller().onFeedback.Subscribe([&](MainController::Feedback kind) { feedback.push_back(kind); });
  Deal(SLICE1_AT_0);
  Place(0);
  // The vector is compared whole, so a second vibration or an explosion would fail here too.
  EXPECT_EQ(feedback, (std::vector{MainController::Feedback::LightVibration, MainController::Feedback::AddToSlot}));
}

TEST_F(SlotPlacementTest, EachClearingLandingIsCountedForTheReviewASecondLaterEvenAcrossANewGame) {
  StartGame();
  // A controller that only counts: the player was asked already, so each check stops there.
  PlayerPrefs::SetInt(RateUsPopupController::ALREADY_RATED_KEY, 1);
  GameObject* rateUs = GameObject::Create("RateUsPopupController");
  rateUs->AddComponent<RateUsPopupController>();
  // Kept from starting: its start registers remote defaults, which this test has no use for.
  rateUs->SetActive(false);
  // Counts log lines by their prefix, which shows how many times the check ran whatever total each
  // line reports.
  const auto counted = [this] {
    int lines = 0;
    for (const auto& line : LogLines()) lines += line.starts_with("### [RateUsPopup]: counted ") ? 1 : 0;
    return lines;
  };

  Deal(SLICE1_AT_0);
  Place(0);  // no clearing
  Lay(3, {{SliceType::Slice3, 0}, {SliceType::Slice2, 3}});
  Deal({SliceType::Slice1, 5});
  Place(3);  // clears
  // Stops a tenth of a second short of the delay, so the step after the new game is the one that
  // reaches it.
  StepSeconds(Slot::REVIEW_CHECK_DELAY - 0.1);
  EXPECT_EQ(counted(), 0) << "checked before its second was up";
  // A new game starts within that second; the landing is still counted, once.
  controller().SetupNewGame();
  StepSeconds(0.1);
  EXPECT_EQ(counted(), 1);
  EXPECT_TRUE(LogContains("### [RateUsPopup]: counted 1 events"));
  // Two more seconds show that neither the new game nor the earlier landing without a clearing
  // adds a second count.
  StepSeconds(2.0);
  EXPECT_EQ(counted(), 1);
}

}  // namespace
}  // namespace sixths::testing
