/*
 * Runs the controller through whole games: start-up from stored values, placements, level changes,
 * running out of moves, quitting and restarting, keys and screens. A test stores preferences
 * before the scene starts, sets up a known position with Deal and Lay, and steps the manual clock
 * past the controller's delays before checking state and stored keys. The quit tests end a run
 * with QuitAndRestart, which carries the level, score and board into a new engine, and then start
 * the scene again to see what was restored.
 */
#include <gtest/gtest.h>

#include <limits>

#include <fmt/format.h>

#include "game/GameConfig.h"
#include "game/Prefs.h"
#include "game/SavedDataCodec.h"
#include "game/Slice.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/render/Input.h"
#include "platform/ui/CanvasGroup.h"
#include "tests/game/GameFixture.h"

namespace sixths::testing {
namespace {

class MainControllerTest : public GameFixture {
 protected:
  // Ends this run as a quit does and starts the scene again on the same preferences.
  void QuitAndRestart() {
    // The quit notification comes first because it makes the controller store its state. The
    // entries are then copied out before the store is replaced by an empty one. The scene is not
    // built here, so callers can check what the quit stored before they start it.
    Application::NotifyQuit();
    auto entries = SnapshotPrefs();
    Engine::Reset();
    Engine::UseClock(std::make_unique<ManualClock>());
    PlayerPrefs::UseStore(nullptr);
    for (const auto& [key, value] : entries) {
      // The value's type picks the setter, so an integer key is written back as an integer and the
      // board as text.
      if (const auto* i = std::get_if<std::int32_t>(&value)) PlayerPrefs::SetInt(key, *i);
      if (const auto* s = std::get_if<std::string>(&value)) PlayerPrefs::SetString(key, *s);
    }
  }
  // Copies just the level, score and board; other keys, such as the sound or unlock flags, fall
  // back to their defaults after a restart.
  static std::vector<std::pair<std::string, PrefValue>> SnapshotPrefs() {
    std::vector<std::pair<std::string, PrefValue>> entries;
    for (const char* key : {Prefs::CURRENT_LEVEL_KEY, Prefs::CURRENT_SCORE_KEY, Prefs::SAVED_DATA_KEY}) {
      // A key that was never stored stays absent, so the next run sees a missing key and not a
      // stored zero.
      if (!PlayerPrefs::HasKey(key)) continue;
      // Building a string compares the text of the keys; two character pointers would be compared
      // by address.
      if (std::string(key) == Prefs::SAVED_DATA_KEY) {
        entries.emplace_back(key, PlayerPrefs::GetString(key));
      } else {
        entries.emplace_back(key, PlayerPrefs::GetInt(key));
      }
    }
    return entries;
  }
};

TEST_F(MainControllerTest, FirstStartEver) {
  StartGame();
  EXPECT_EQ(controller().CurrentLevel(), 1);
  EXPECT_EQ(controller().Score(), 0);
  EXPECT_EQ(controller().fullScore, 100);
  // The fallback of -1 tells a value that start-up really stored from a missing key that merely
  // reads as its default.
  EXPECT_EQ(PlayerPrefs::GetInt(Prefs::CURRENT_LEVEL_KEY, -1), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(Prefs::SOUND_ENABLED_KEY, -1), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(Prefs::VIBRATE_ENABLED_KEY, -1), 1);
  EXPECT_TRUE(Prefs::IsSliceUnlocked(0));
  EXPECT_FALSE(Prefs::IsSliceUnlocked(1));
  EXPECT_EQ(Prefs::NumAdRemainder(1), GameConfig::instance->unlockSliceNumWatchAd);
  ASSERT_TRUE(controller().currentSlice);
  ASSERT_TRUE(controller().nextSlice);
  EXPECT_EQ(controller().currentSlice->type, controller().currentTurn.type);
  // Two turns have been dealt by now, the current one and the next.
  EXPECT_EQ(controller().generator().SliceSequence().size(), 2u);
  EXPECT_FALSE(LogContains(MainController::DO_SOMETHING_LOG));
  StepSeconds(0.2);
  EXPECT_TRUE(LogContains(MainController::DO_SOMETHING_LOG));
}

TEST_F(MainControllerTest, StoredKeysOutOfRangeReadAsDefaults) {
  struct Row {
    const char* key;
    int stored;
    int read;
  };
  const Row rows[] = {
      {Prefs::CURRENT_LEVEL_KEY, 0, 1},       {Prefs::CURRENT_LEVEL_KEY, -7, 1},
      {Prefs::CURRENT_LEVEL_KEY, 3, 3},       {Prefs::CURRENT_SCORE_KEY, -1, 0},
      {Prefs::CURRENT_SCORE_KEY, 40, 40},     {Prefs::CURRENT_SLICE_ITEM_KEY, -2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("{} = {}", row.key, row.stored));
    ClearLog();
    PlayerPrefs::SetInt(row.key, row.stored);
    const int read = std::string(row.key) == Prefs::CURRENT_LEVEL_KEY   ? Prefs::CurrentLevel()
                     : std::string(row.key) == Prefs::CURRENT_SCORE_KEY ? Prefs::CurrentScore()
                                                                        : Prefs::CurrentSliceItem();
    EXPECT_EQ(read, row.read);
    // A value that had to be corrected logs one line and a valid one logs nothing: -7 reads as
    // level 1 with a line, 40 reads as 40 without.
    EXPECT_EQ(LogLines().size(), row.read == row.stored ? 0u : 1u);
  }
  // Flags: only 1 is true, except the hint flag (any positive value).
  PlayerPrefs::SetInt(Prefs::SOUND_ENABLED_KEY, 2);
  PlayerPrefs::SetInt(Prefs::HINT_SHOWED_KEY, 2);
  PlayerPrefs::SetInt(Prefs::SliceUnlockedKey(12), 1);
  EXPECT_FALSE(Prefs::IsSoundEnabled());
  EXPECT_TRUE(Prefs::IsHintShowed());
  EXPECT_TRUE(Prefs::IsSliceUnlocked(12));
  EXPECT_EQ(Prefs::NumAdRemainderKey(12), "num_ad_remainder_12");
}

TEST_F(MainControllerTest, StoredScoreAtTheGoalCompletesTheLevelDuringStartUp) {
  PlayerPrefs::SetInt(Prefs::CURRENT_LEVEL_KEY, 4);
  PlayerPrefs::SetInt(Prefs::CURRENT_SCORE_KEY, 172);
  PlayerPrefs::SetString(Prefs::SAVED_DATA_KEY, "x");
  std::vector<int> levels;
  BuildScene();
  // Subscribing between BuildScene and the first frame matters: the stored score completes the
  // level in that frame, and StartGame would already have stepped past it.
  controller().onLevelChanged.Subscribe([&](int level) { levels.push_back(level); });
  StepFrames(1);
  // The goals in these tests agree with 100 times 1.2 to the power of level - 1, cut to a whole
  // number: 172.8 gives 172 at level 4 and 207.36 gives 207 at level 5.
  EXPECT_EQ(controller().fullScore, 172);
  EXPECT_TRUE(controller().isLevelChangePending());
  EXPECT_TRUE(controller().levelCompleteObj->activeSelf());
  // The stored board is dropped as soon as the level completes, not when the delay ends.
  EXPECT_EQ(Prefs::SavedData(), "");
  StepSeconds(MainController::LEVEL_CHANGE_DELAY);
  // Exactly one entry shows that the change is announced once, with the new level.
  EXPECT_EQ(levels, std::vector<int>{5});
  EXPECT_EQ(Prefs::CurrentLevel(), 5);
  EXPECT_EQ(Prefs::CurrentScore(), 0);
  EXPECT_EQ(controller().fullScore, 207);
  EXPECT_FALSE(controller().levelCompleteObj->activeSelf());
}

// A stored level and score at the top of their range stay there instead of wrapping (undefined
// behaviour, which the sanitizer build stops at).
TEST_F(MainControllerTest, StoredValuesAtTheTopOfTheirRangeSaturate) {
  constexpr int TOP = std::numeric_limits<int>::max();
  PlayerPrefs::SetInt(Prefs::CURRENT_LEVEL_KEY, TOP);
  // One below the top: the Slice3 placed below is worth three points, so a plain addition would
  // pass the limit by two. The score stops at TOP, which is also the goal, so the level still
  // completes.
  PlayerPrefs::SetInt(Prefs::CURRENT_SCORE_KEY, TOP - 1);
  StartGame();
  EXPECT_EQ(controller().fullScore, TOP);
  Deal({SliceType::Slice3, 0});
  Place(0);
  EXPECT_EQ(controller().Score(), TOP);
  EXPECT_TRUE(controller().isLevelChangePending());
  StepSeconds(MainController::LEVEL_CHANGE_DELAY);
  // The level has no room to grow and keeps its value, while the score starts again from zero as
  // in other level changes.
  EXPECT_EQ(Prefs::CurrentLevel(), TOP);
  EXPECT_EQ(controller().Score(), 0);
}

TEST_F(MainControllerTest, ReachingTheGoalChangesTheLevelOnceOneSecondLater) {
  // Three points from a Slice3 take 98 to 101, past the goal of 100 and not exactly onto it.
  PlayerPrefs::SetInt(Prefs::CURRENT_SCORE_KEY, 98);
  StartGame();
  std::vector<std::string> order;
  // The three events share one list, so the check below covers their order as well as how often
  // each is raised.
  controller().onLevelChangeBegin.Subscribe([&] { order.push_back("begin"); });
  controller().onLevelGameSetUp.Subscribe([&](int level) { order.push_back(fmt::format("game {}", level)); });
  controller().onLevelChanged.Subscribe([&](int level) { order.push_back(fmt::format("changed {}", level)); });

  Deal({SliceType::Slice3, 0}, {SliceType::Slice1, 0});
  Place(0);
  EXPECT_EQ(controller().Score(), 101);
  EXPECT_TRUE(controller().isLevelChangePending());
  // The placement went on: the next turn is up.
  EXPECT_EQ(controller().currentTurn, (Turn{SliceType::Slice1, 0}));
  // More placements during the second do not complete the level again.
  Place(1);
  EXPECT_EQ(controller().Score(), 102);
  StepSeconds(MainController::LEVEL_CHANGE_DELAY);
  EXPECT_EQ(order, (std::vector<std::string>{"begin", "game 2", "changed 2"}));
  EXPECT_EQ(Prefs::CurrentLevel(), 2);
  EXPECT_EQ(controller().Score(), 0);
  EXPECT_EQ(controller().fullScore, 120);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(PieceCount(i), 0);
}

TEST_F(MainControllerTest, OutOfMovesStartsANewGameAtTheSameLevel) {
  PlayerPrefs::SetInt(Prefs::CURRENT_LEVEL_KEY, 3);
  StartGame();
  // Every slot has position 0 filled: a Slice1 at 0 fits nowhere.
  for (int i = 0; i < 6; ++i) Lay(i, {{SliceType::Slice1, 0}});
  // The Slice1 at 1 still fits beside the piece in slot 0, and the turn that follows it is the one
  // that fits nowhere. The game therefore runs out of moves after a scored placement.
  Deal({SliceType::Slice1, 1}, {SliceType::Slice1, 0});
  Place(0);
  EXPECT_EQ(controller().Score(), 1);
  EXPECT_TRUE(controller().hasNoMove);
  EXPECT_TRUE(controller().outofMoveObj->activeSelf());
  // A tap while out of moves must not start a flight, which shows in the lock shared by all slots
  // staying off.
  slot(1).OnTap();
  EXPECT_FALSE(Slot::isLocked);

  // The two steps bracket the delay: the state still stands a tenth of a second before the end and
  // is gone after it.
  StepSeconds(MainController::OUT_OF_MOVE_DELAY - 0.1);
  EXPECT_TRUE(controller().hasNoMove);
  StepSeconds(0.1);
  EXPECT_FALSE(controller().hasNoMove);
  EXPECT_FALSE(controller().outofMoveObj->activeSelf());
  EXPECT_EQ(Prefs::CurrentLevel(), 3);
  EXPECT_EQ(controller().Score(), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(PieceCount(i), 0);
  // The new game deals two turns again, as the first start does.
  EXPECT_EQ(controller().generator().SliceSequence().size(), 2u);
}

TEST_F(MainControllerTest, QuitSavesTheBoardAndStartUpRestoresIt) {
  StartGame();
  // Slice3 at 1 covers positions 1 to 3, which is the pattern expected in slot 4 after the
  // restart.
  Lay(4, {{SliceType::Slice3, 1}});
  Deal({SliceType::Slice2, 1}, {SliceType::Slice1, 4});
  Place(0);
  // The placement brought up a turn from the generator; dealing again makes both pieces known
  // before the board is compared.
  Deal({SliceType::Slice1, 0}, {SliceType::Slice2, 3});
  const SavedData before = controller().BuildSavedData();
  EXPECT_EQ(before.slotDatas[0].sliceDatas, (std::vector<SliceData>{{SliceType::Slice2, 1}}));
  const int score = controller().Score();

  QuitAndRestart();
  // Checks the stored text before the scene starts, so a failure in saving can be told from one in
  // restoring.
  EXPECT_EQ(Prefs::SavedData(), SavedDataCodec::ToJson(before));
  StartGame();
  EXPECT_EQ(controller().BuildSavedData(), before);
  EXPECT_EQ(controller().Score(), score);
  EXPECT_EQ(slot(4).isFilled(), (std::array<bool, 6>{false, true, true, true, false, false}));
  EXPECT_EQ(controller().currentSlice->type, SliceType::Slice1);
  // The generator's memory is not saved.
  EXPECT_TRUE(controller().generator().SliceSequence().empty());
}

TEST_F(MainControllerTest, QuitWhileOutOfMovesResetsTheScoreAndDropsTheBoard) {
  StartGame();
  Deal({SliceType::Slice1, 2});
  Place(1);
  // Enters the state directly instead of filling the board. A quit in this state stores no board
  // and a zero score, so the next run does not come back to a position without moves.
  controller().OutofMove();
  QuitAndRestart();
  EXPECT_EQ(Prefs::SavedData(), "");
  EXPECT_EQ(Prefs::CurrentScore(), 0);
  StartGame();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(PieceCount(i), 0);
}

TEST_F(MainControllerTest, QuitDuringAFlightSavesTheBoardWithoutThatPiece) {
  StartGame();
  Lay(2, {{SliceType::Slice1, 5}});
  const Turn flying{SliceType::Slice2, 0};
  Deal(flying, {SliceType::Slice1, 3});
  // Place would step past the landing, so the slot is tapped directly and three frames leave the
  // piece in the air.
  slot(2).OnTap();
  StepFrames(3);
  QuitAndRestart();
  StartGame();
  // The flying piece comes back as the current turn. Slot 2 keeps only its Slice1 at 5, so
  // positions 0 and 1 are free and the same move can be made again; no points were given for it.
  EXPECT_EQ(controller().currentTurn, flying);
  EXPECT_EQ(PieceCount(2), 1);
  EXPECT_EQ(slot(2).isFilled(), (std::array<bool, 6>{false, false, false, false, false, true}));
  EXPECT_TRUE(slot(2).HasMove(flying));
  EXPECT_EQ(controller().Score(), 0);
}

TEST_F(MainControllerTest, QuitBeforeTheBoardIsLaidOutKeepsTheSavedBoard) {
  StartGame();
  Lay(1, {{SliceType::Slice2, 3}});
  Deal({SliceType::Slice3, 0}, {SliceType::Slice1, 2});
  const SavedData before = controller().BuildSavedData();
  QuitAndRestart();
  const std::string stored = Prefs::SavedData();
  ASSERT_EQ(stored, SavedDataCodec::ToJson(before));

  // Quit again within the first LAYOUT_DELAY, before the stored board was restored.
  BuildScene();
  // After one frame the controller has started but its board is still empty. Saving that board on
  // quit would overwrite the stored one, so the text must come through unchanged.
  StepFrames(1);
  QuitAndRestart();
  EXPECT_EQ(Prefs::SavedData(), stored);
  StartGame();
  EXPECT_EQ(controller().BuildSavedData(), before);
}

TEST_F(MainControllerTest, QuitDuringTheLevelChangeSecondCompletesTheLevelAgainAtStartUp) {
  // One point from a Slice1 brings 99 to exactly 100, so reaching the goal is enough to complete
  // the level.
  PlayerPrefs::SetInt(Prefs::CURRENT_SCORE_KEY, 99);
  StartGame();
  Deal({SliceType::Slice1, 0});
  Place(3);
  ASSERT_TRUE(controller().isLevelChangePending());
  QuitAndRestart();
  // The quit falls inside the delay: the score of 100 is stored while the level is still 1, and
  // the board is kept. The next start finds the score at the goal and runs the completion again,
  // so the level is not lost.
  EXPECT_NE(Prefs::SavedData(), "");
  EXPECT_EQ(Prefs::CurrentScore(), 100);
  EXPECT_EQ(Prefs::CurrentLevel(), 1);

  StartGame();
  EXPECT_TRUE(controller().isLevelChangePending());
  StepSeconds(MainController::LEVEL_CHANGE_DELAY);
  EXPECT_EQ(Prefs::CurrentLevel(), 2);
  EXPECT_EQ(Prefs::CurrentScore(), 0);
  EXPECT_EQ(Prefs::SavedData(), "");
}

TEST_F(MainControllerTest, UnreadableSavedBoardMeansAFreshBoardWithOneLogLine) {
  // Three ways to fail: text that breaks off, an array where an object is expected, and an object
  // whose turns are valid but whose slot list is empty.
  const char* rows[] = {"{", "[]", R"({"currentTurn":{"type":0,"angle":0},"nextTurn":{"type":0,"angle":0},"slotDatas":[]})"};
  for (const char* text : rows) {
    SCOPED_TRACE(text);
    Engine::Reset();
    PlayerPrefs::UseStore(nullptr);
    PlayerPrefs::SetString(Prefs::SAVED_DATA_KEY, text);
    StartGame();
    int lines = 0;
    for (const auto& line : LogLines()) lines += line.starts_with("The saved board is unreadable") ? 1 : 0;
    EXPECT_EQ(lines, 1);
    ASSERT_TRUE(controller().currentSlice);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PieceCount(i), 0);
    // Lines are counted per row, so the log is emptied before the next one.
    ClearLog();
  }
}

TEST_F(MainControllerTest, ABoardWithBadPiecesRestoresTheOthersAndNamesTheDroppedInOneLine) {
  // Slot 1: a good Slice2, a Slice3 over it and a kind 7; slot 4: a Slice2 past position 5; the
  // coming turn is unreadable and is dealt afresh.
  PlayerPrefs::SetString(Prefs::SAVED_DATA_KEY,
                         R"({"currentTurn":{"type":1,"angle":3},"nextTurn":{"type":2,"angle":4},"slotDatas":[)"
                         R"({"sliceDatas":[]},{"sliceDatas":[{"type":1,"angle":0},{"type":2,"angle":1},{"type":7,"angle":3}]},)"
                         R"({"sliceDatas":[{"type":0,"angle":4}]},{"sliceDatas":[]},{"sliceDatas":[{"type":1,"angle":5}]},)"
                         R"({"sliceDatas":[]}]})");
  StartGame();
  EXPECT_EQ(controller().currentTurn, (Turn{SliceType::Slice2, 3}));
  EXPECT_EQ(PieceCount(1), 1);
  EXPECT_EQ(slot(1).isFilled(), (std::array<bool, 6>{true, true, false, false, false, false}));
  EXPECT_EQ(PieceCount(2), 1);
  EXPECT_EQ(PieceCount(4), 0);
  EXPECT_EQ(slot(4).isFilled(), (std::array<bool, 6>{}));
  // The replacement turn comes from the generator and cannot be predicted, so the test asks only
  // that it fits within a slot.
  EXPECT_TRUE(IsWithinSlot(controller().nextTurn.type, controller().nextTurn.angle));
  std::vector<std::string> lines;
  for (const auto& line : LogLines()) {
    if (line.starts_with("The saved board")) lines.push_back(line);
  }
  // Four things were dropped but one line names them all. Piece numbers count from zero in the
  // stored list, so the kind 7 is slot 1 piece 2.
  ASSERT_EQ(lines.size(), 1u);
  for (const char* named : {"nextTurn", "slot 1 piece 1", "slot 1 piece 2", "slot 4 piece 0"}) {
    EXPECT_NE(lines[0].find(named), std::string::npos) << named;
  }
  // The piece that was kept must not be named among the dropped ones.
  EXPECT_EQ(lines[0].find("slot 1 piece 0"), std::string::npos);
}

TEST_F(MainControllerTest, DeveloperKeysAreOffForPlayersAndEscapeStillQuits) {
  StartGame();
  ASSERT_FALSE(controller().developerKeys);
  int unlockScreens = 0;
  controller().onUnlockedScreenKey.Subscribe([&] { ++unlockScreens; });
  const std::string saved = Prefs::SavedData();
  for (KeyCode key : {KeyCode::O, KeyCode::Q, KeyCode::U}) {
    // The hook opens a new input frame before pressing the key, so the press belongs to the frame
    // stepped next.
    Engine::SetInputHook([key] {
      Input::BeginFrame();
      Input::PressKey(key);
    });
    StepFrames(1);
  }
  // A hook without a press replaces the last one; otherwise its key would be pressed again in
  // later frames.
  Engine::SetInputHook([] { Input::BeginFrame(); });
  EXPECT_FALSE(controller().hasNoMove);
  EXPECT_EQ(Prefs::SavedData(), saved);
  EXPECT_EQ(unlockScreens, 0);
  EXPECT_FALSE(Application::quitRequested());
  Engine::SetInputHook([] {
    Input::BeginFrame();
    Input::PressKey(KeyCode::Escape);
  });
  StepFrames(1);
  Engine::SetInputHook([] { Input::BeginFrame(); });
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(MainControllerTest, DeveloperKeysWhenSwitchedOn) {
  StartGame();
  controller().developerKeys = true;
  int unlockScreens = 0;
  controller().onUnlockedScreenKey.Subscribe([&] { ++unlockScreens; });
  // Presses a key for exactly one frame, then puts back a hook that presses nothing, so one call
  // stands for one keystroke.
  const auto press = [&](KeyCode key) {
    Engine::SetInputHook([key] {
      Input::BeginFrame();
      Input::PressKey(key);
    });
    StepFrames(1);
    Engine::SetInputHook([] { Input::BeginFrame(); });
  };

  press(KeyCode::Q);
  // Q stores the current board without ending the run; the check after U shows that no quit was
  // requested.
  EXPECT_EQ(Prefs::SavedData(), SavedDataCodec::ToJson(controller().BuildSavedData()));
  press(KeyCode::U);
  EXPECT_EQ(unlockScreens, 1);
  EXPECT_FALSE(Application::quitRequested());
  press(KeyCode::O);
  EXPECT_TRUE(controller().hasNoMove);
  // Q while out of moves: score reset and no board.
  Deal({SliceType::Slice1, 0});
  // A score other than zero is stored first, so the zero below must come from the key press.
  PlayerPrefs::SetInt(Prefs::CURRENT_SCORE_KEY, 9);
  press(KeyCode::Q);
  EXPECT_EQ(Prefs::SavedData(), "");
  EXPECT_EQ(Prefs::CurrentScore(), 0);
  press(KeyCode::Escape);
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(MainControllerTest, ScreensAndButtons) {
  StartGame();
  MainController& mc = controller();
  int pauses = 0;
  int plays = 0;
  mc.onPauseClicked.Subscribe([&] { ++pauses; });
  mc.onPlayHomeClicked.Subscribe([&] { ++plays; });

  mc.OnPlayHomeClick();
  EXPECT_EQ(plays, 1);
  // The extra 0.05 seconds carries the clock past the end of the fade, since the screen is
  // switched off only when the fade is over.
  StepSeconds(MainController::FADE_TIME + 0.05);
  EXPECT_FALSE(mc.homeScreenObj->activeSelf());

  mc.OnPauseClick();
  EXPECT_EQ(pauses, 1);
  EXPECT_TRUE(mc.pauseScreenObj->activeSelf());
  const CanvasGroup& group = *mc.pauseScreenObj->GetComponent<CanvasGroup>();
  // The screen is active at once but starts fully transparent, so being active does not yet mean
  // being visible.
  EXPECT_FLOAT_EQ(group.alpha(), 0.f);
  StepSeconds(MainController::FADE_TIME + 0.05);
  EXPECT_FLOAT_EQ(group.alpha(), 1.f);
  mc.OnPauseClose();
  StepSeconds(MainController::FADE_TIME + 0.05);
  EXPECT_FALSE(mc.pauseScreenObj->activeSelf());

  mc.OnPauseClick();
  mc.OnHomeClick();
  // Checked without stepping: going home hides the pause screen and shows the home screen within
  // the call, unlike closing it, which fades.
  EXPECT_FALSE(mc.pauseScreenObj->activeSelf());
  EXPECT_TRUE(mc.homeScreenObj->activeSelf());

  mc.OnRateClick();
  EXPECT_TRUE(LogContains("Application: open URL https://play.google.com/store/apps/details?id=com.tarn.sixths"));

  Deal({SliceType::Slice1, 0});
  Place(0);
  mc.OnPauseClick();
  mc.OnReplayClick();
  // Replay also takes effect within the call: the screen is closed, the score is back to zero and
  // the piece placed above is gone from slot 0.
  EXPECT_FALSE(mc.pauseScreenObj->activeSelf());
  EXPECT_EQ(mc.Score(), 0);
  EXPECT_EQ(PieceCount(0), 0);
}

}  // namespace
}  // namespace sixths::testing
