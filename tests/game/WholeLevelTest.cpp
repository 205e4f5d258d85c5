#include <gtest/gtest.h>

#include "game/Prefs.h"
#include "game/Slice.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "tests/game/GameFixture.h"

namespace sixths::testing {
namespace {

class WholeLevelTest : public GameFixture {
 protected:
  // Drops each piece into the first slot that takes it until `done` holds; false if it never does.
  bool PlayUntil(const std::function<bool()>& done, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
      if (done()) return true;
      MainController& mc = controller();
      if (!Slot::isLocked && !mc.hasNoMove && mc.currentSlice) {
        const int index = mc.FirstSlotFor(mc.currentTurn);
        if (index >= 0) slot(index).OnTap();
      }
      StepFrames(1);
    }
    return done();
  }
};

TEST_F(WholeLevelTest, SeededPlayReachesLevelTwo) {
  Random::InitState(2);
  StartGame();
  bool sawSavedBoard = false;
  // A quit-time save in the middle of the level: the completion must clear it again.
  ASSERT_TRUE(PlayUntil(
      [&] {
        if (!sawSavedBoard && controller().Score() >= 50) {
          controller().OnQuitGame();
          sawSavedBoard = !Prefs::SavedData().empty();
        }
        return controller().isLevelChangePending();
      },
      20000));
  EXPECT_TRUE(sawSavedBoard);
  EXPECT_GE(controller().Score(), 100);
  EXPECT_EQ(Prefs::SavedData(), "");
  ASSERT_TRUE(PlayUntil([&] { return !controller().isLevelChangePending(); }, 200));
  EXPECT_EQ(PlayerPrefs::GetInt(Prefs::CURRENT_LEVEL_KEY), 2);
  EXPECT_EQ(controller().fullScore, 120);
  EXPECT_EQ(controller().Score(), 0);
  EXPECT_EQ(Prefs::SavedData(), "");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(PieceCount(i), 0);
}

}  // namespace
}  // namespace sixths::testing
