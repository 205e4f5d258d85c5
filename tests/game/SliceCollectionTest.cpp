/*
 * Plays through the collection of piece looks: how entries are drawn, how looks are unlocked by
 * videos or by completed levels, and how a picked look reaches the pieces. The fixture builds the
 * scene by hand and registers a scripted ads manager, so a test decides whether a video is loaded
 * and how it ends. Taps go to the controller, which stores its progress in Prefs and updates the
 * entries. Stored values that should shape the entries at start must be set before
 * StartWithCollection, and screens need their fade time stepped before a check that they are
 * closed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/GameArt.h"
#include "game/GameConfig.h"
#include "game/Prefs.h"
#include "game/Slice.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Toast.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "tests/game/GameFixture.h"
#include "tests/game/ScriptedAdsManager.h"

namespace sixths::testing {
namespace {

// The board scene with the collection: ten looks, the entry template, the scroll list, both screens
// and a toast, and piece templates whose sixths draw sprites.
class SliceCollectionTest : public GameFixture {
 protected:
  // Finishes the scene before any time is stepped, since the controller reads these references
  // when it starts and lays out the board. unlockEvery is the number of completed levels per free
  // look, videos the number of granted videos a locked look costs.
  void StartWithCollection(int unlockEvery = 3, int videos = 3) {
    BuildScene();
    GameConfig::instance->unlockSliceInEvery_xx_Level = unlockEvery;
    GameConfig::instance->unlockSliceNumWatchAd = videos;
    MainController& mc = controller();
    for (int i = 0; i < GameArt::SliceLookCount(); ++i) mc.sliceCollection.push_back(GameArt::SliceLook(i));
    for (auto* prefabs : {&mc.slicePrefabs, &mc.comingSlicePrefabs}) {
      for (const Ref<Slice>& prefab : *prefabs) {
        Transform* piece = prefab->transform();
        // The sprite renderers go on the templates, so that pieces made from them later have
        // something to dress and SpritesOf has something to read.
        for (int s = 0; s < piece->childCount(); ++s) piece->GetChild(s)->Find("Picture")->gameObject()->AddComponent<SpriteRenderer>();
      }
    }
    // The entry template carries the child names the controller looks up. A child missing here
    // would make the lookups in Entry's callers fail.
    GameObject* item = GameObject::CreateTemplate("SliceItem");
    item->AddComponent<RectTransform>();
    item->AddComponent<Button>();
    for (const char* child : {MainController::ITEM_SLICE_CHILD, MainController::ITEM_AD_ICON_CHILD}) {
      GameObject::Create(child, item->transform())->AddComponent<RectTransform>()->gameObject()->AddComponent<Image>();
    }
    GameObject::Create(MainController::ITEM_REMAINDER_CHILD, item->transform())->AddComponent<RectTransform>()->gameObject()->AddComponent<Text>();
    mc.collectionItemPrefab = item;
    GameObject* list = GameObject::Create("CollectionList");
    list->AddComponent<RectTransform>();
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->content = GameObject::Create("Content", list->transform())->AddComponent<RectTransform>();
    mc.collectionScrollRect = scroll;
    mc.collectionScreen = Screen("CollectionScreen");
    mc.sliceUnlockedScene = Screen("SliceUnlockedScene");
    GameObject::Create(MainController::UNLOCKED_IMAGE_CHILD, mc.sliceUnlockedScene->transform())
        ->AddComponent<RectTransform>()->gameObject()->AddComponent<Image>();
    GameObject* toast = GameObject::Create("Toast");
    toast->AddComponent<RectTransform>();
    mc.toast = toast->AddComponent<Toast>();
    // Registered before the first step, so the controller meets the scripted manager from the
    // start. The pointer is a plain view of a component owned by its game object.
    ads = &ScriptedAdsManager::Install();
    // One extra thirtieth of a second carries the clock past the layout delay, so the board and
    // the entries exist when this returns.
    StepSeconds(MainController::LAYOUT_DELAY + 1.0 / 30.0);
  }

  // Screens begin inactive, so a later activeSelf() of true means that the controller opened them.
  // The canvas group is there for the fade.
  static GameObject* Screen(const std::string& name) {
    GameObject* screen = GameObject::Create(name);
    screen->AddComponent<CanvasGroup>();
    screen->SetActive(false);
    return screen;
  }

  // Relies on entries being children of the list in look order: child i is look i.
  [[nodiscard]] Transform* Entry(int i) const { return controller().collectionScrollRect->content->GetChild(i); }
  [[nodiscard]] bool ChildShows(int i, const char* child) const { return Entry(i)->Find(child)->gameObject()->activeSelf(); }
  [[nodiscard]] std::string Remainder(int i) const {
    return Entry(i)->Find(MainController::ITEM_REMAINDER_CHILD)->gameObject()->GetComponent<Text>()->text;
  }
  [[nodiscard]] bool UnlockedSceneShows() const { return controller().sliceUnlockedScene->activeSelf(); }

  // Reaches the goal and steps past the level change.
  void CompleteLevel() {
    // Jumps straight to the goal instead of placing pieces; the level changes after a delay, which
    // is why time has to be stepped as well.
    controller().SetScore(controller().fullScore);
    StepSeconds(MainController::LEVEL_CHANGE_DELAY + 0.1);
  }
  // A tap on entry i and the video it asks for watched to the end (or not).
  void WatchVideoFor(int i, bool rewarded = true) {
    // FinishVideo takes the stored callback out before running it, so one tap yields at most one
    // result. When the tap asked for no video, finishing does nothing.
    controller().OnCollectionItemClick(i);
    ads->FinishVideo(rewarded);
  }

  ScriptedAdsManager* ads = nullptr;

  // Returns copies, so a list taken before a change can be compared with the sprites after it.
  [[nodiscard]] static std::vector<Sprite> SpritesOf(const GameObject& piece) {
    std::vector<Sprite> sprites;
    piece.ForEachComponentInChildren<SpriteRenderer>([&](const SpriteRenderer* r) { sprites.push_back(r->sprite); });
    return sprites;
  }
};

TEST_F(SliceCollectionTest, EntriesBuiltAtStartShowTheirLookOrTheVideosStillNeeded) {
  // Three cases are prepared: look 2 is unlocked in Prefs, look 3 has one video left, and look 0
  // is left alone because it counts as unlocked without a stored entry.
  Prefs::SetSliceUnlocked(2, true);
  Prefs::SetNumAdRemainder(3, 1);
  StartWithCollection();
  const auto& content = *controller().collectionScrollRect->content;
  ASSERT_EQ(content.childCount(), GameArt::SliceLookCount());
  for (int i = 0; i < content.childCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Entry(i)->gameObject()->name(), fmt::format("SliceItem{}", i));
    // The sprite is set on locked entries too; they merely hide the child that shows it. Unlocking
    // can then be a matter of switching children.
    EXPECT_EQ(Entry(i)->Find(MainController::ITEM_SLICE_CHILD)->gameObject()->GetComponent<Image>()->sprite, GameArt::SliceLook(i));
    const bool unlocked = i == 0 || i == 2;
    EXPECT_EQ(ChildShows(i, MainController::ITEM_SLICE_CHILD), unlocked);
    EXPECT_EQ(ChildShows(i, MainController::ITEM_AD_ICON_CHILD), !unlocked);
    EXPECT_EQ(ChildShows(i, MainController::ITEM_REMAINDER_CHILD), !unlocked);
    // The count text is checked on locked entries alone, since it is hidden on the others. Look 3
    // shows its stored 1, the rest the configured 3.
    if (!unlocked) {
      EXPECT_EQ(Remainder(i), i == 3 ? "1" : "3");
    }
  }
}

// Follows the count from 3 down to 0. A video counts when it is granted and a request is pending;
// the look is unlocked at 0 but is not put into use.
TEST_F(SliceCollectionTest, ThreeGrantedVideosUnlockALookWithoutApplyingIt) {
  StartWithCollection();
  EXPECT_EQ(Remainder(1), "3");
  controller().OnCollectionButtonClick();
  controller().OnCollectionItemClick(1);
  // The blank fields are the empty identifier and placement, and the missing last field means that
  // no error callback was passed. The order matters: availability is asked before the video is
  // shown.
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"RewardedVideoLoaded()", "ShowRewardedVideo(,not forced,)"}));
  EXPECT_TRUE(controller().sliceItemClickToUnlock);
  EXPECT_EQ(controller().sliceItemIndexClickToUnlock, 1);
  // A refused video changes nothing and leaves the request pending for the next granted one.
  ads->FinishVideo(false);
  EXPECT_TRUE(controller().sliceItemClickToUnlock);
  EXPECT_EQ(Prefs::NumAdRemainder(1), 3);
  // Calls the handler directly, because the refused video has already used up the manager's stored
  // callback while the controller's own request is still open.
  controller().HandleRewardBasedVideoRewarded(true);
  EXPECT_FALSE(controller().sliceItemClickToUnlock);
  EXPECT_EQ(Remainder(1), "2");
  // A granted video with no request pending counts for nothing.
  controller().HandleRewardBasedVideoRewarded(true);
  EXPECT_EQ(Remainder(1), "2");
  WatchVideoFor(1);
  EXPECT_EQ(Remainder(1), "1");
  EXPECT_FALSE(Prefs::IsSliceUnlocked(1));
  WatchVideoFor(1);
  EXPECT_TRUE(Prefs::IsSliceUnlocked(1));
  EXPECT_EQ(Prefs::NumAdRemainder(1), 0);
  EXPECT_TRUE(ChildShows(1, MainController::ITEM_SLICE_CHILD));
  EXPECT_FALSE(ChildShows(1, MainController::ITEM_AD_ICON_CHILD));
  EXPECT_FALSE(ChildShows(1, MainController::ITEM_REMAINDER_CHILD));
  // Look 0 is still the one in use, and unlocking by video does not open the screen that announces
  // a look won by a level.
  EXPECT_EQ(Prefs::CurrentSliceItem(), 0);
  EXPECT_FALSE(UnlockedSceneShows());
}

TEST_F(SliceCollectionTest, LooksUnlockEveryFewCompletedLevels) {
  struct Row {
    int every;
    std::vector<int> unlockingLevels;  // levels entered that bring a look
  };
  // With 3, looks come after completing levels 3, 6 and 9, which means on entering 4, 7 and 10.
  // With 1, the nine completed levels unlock nine looks; together with look 0 that is the whole
  // set of ten.
  const Row rows[] = {{3, {4, 7, 10}}, {1, {2, 3, 4, 5, 6, 7, 8, 9, 10}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.every);
    // Ends and restarts the fixture by hand so that the second row does not inherit levels and
    // unlocked looks. The pair stays balanced with the SetUp and TearDown that GoogleTest runs
    // around the body.
    TearDown();
    SetUp();
    StartWithCollection(row.every);
    std::vector<int> unlocking;
    for (int completed = 1; completed <= 9; ++completed) {
      // Read before the level is completed, because this is the look expected to be unlocked next.
      // Afterwards the call names another one, or -1 when none is left.
      const int locked = controller().GetLockedSlice();
      CompleteLevel();
      ASSERT_EQ(controller().CurrentLevel(), completed + 1);
      // The same answer as before means this level brought no look, so there is no screen to check
      // or close.
      if (controller().GetLockedSlice() == locked) continue;
      unlocking.push_back(controller().CurrentLevel());
      EXPECT_EQ(controller().justUnlockedSlice, locked);
      EXPECT_TRUE(UnlockedSceneShows());
      EXPECT_EQ(controller().sliceUnlockedScene->transform()->Find(MainController::UNLOCKED_IMAGE_CHILD)->gameObject()->GetComponent<Image>()->sprite,
                GameArt::SliceLook(locked));
      EXPECT_TRUE(ChildShows(locked, MainController::ITEM_SLICE_CHILD));
      // Closes the announcement, and the fade is stepped to its end so that the next round starts
      // with the screen hidden.
      controller().OnLaterClick();
      StepSeconds(MainController::FADE_TIME + 0.1);
      EXPECT_FALSE(UnlockedSceneShows());
    }
    EXPECT_EQ(unlocking, row.unlockingLevels);
  }
}

// The two ways of unlocking are independent: a look won by a level keeps its stored video count of
// 2 and is unlocked all the same.
TEST_F(SliceCollectionTest, LevelUnlockKeepsTheVideoCountAndNothingShowsWhenAllAreUnlocked) {
  Prefs::SetNumAdRemainder(1, 2);
  StartWithCollection(1);
  CompleteLevel();
  EXPECT_TRUE(Prefs::IsSliceUnlocked(1));
  EXPECT_EQ(Prefs::NumAdRemainder(1), 2);
  // Taking the offer stores the new look as the one in use; the screen then fades out as it does
  // for the later button.
  controller().OnUseItClick();
  EXPECT_EQ(Prefs::CurrentSliceItem(), 1);
  StepSeconds(MainController::FADE_TIME + 0.1);
  EXPECT_FALSE(UnlockedSceneShows());

  // With no locked look left, completing a level finds -1, opens nothing and leaves
  // justUnlockedSlice at the look from the first half.
  for (int i = 0; i < GameArt::SliceLookCount(); ++i) Prefs::SetSliceUnlocked(i, true);
  CompleteLevel();
  EXPECT_EQ(controller().GetLockedSlice(), -1);
  EXPECT_FALSE(UnlockedSceneShows());
  EXPECT_EQ(controller().justUnlockedSlice, 1);
}

TEST_F(SliceCollectionTest, PickingALookDressesTheBoardAndTheCurrentPieceButNotTheComingOne) {
  Prefs::SetSliceUnlocked(4, true);
  StartWithCollection();
  Lay(0, {{SliceType::Slice2, 0}});
  Lay(3, {{SliceType::Slice1, 2}, {SliceType::Slice1, 4}});
  // Taken before the pick, because the coming piece is expected to keep its own sprites while the
  // current one changes.
  const std::vector<Sprite> comingBefore = SpritesOf(*controller().nextSlice->gameObject());
  controller().OnCollectionButtonClick();
  EXPECT_TRUE(controller().collectionScreen->activeSelf());
  controller().OnCollectionItemClick(4);
  StepSeconds(MainController::FADE_TIME + 0.1);
  EXPECT_FALSE(controller().collectionScreen->activeSelf());
  EXPECT_EQ(Prefs::CurrentSliceItem(), 4);
  EXPECT_EQ(controller().currentSliceSprite, GameArt::SliceLook(4));
  // Gathers the current piece, one piece from slot 0 and two from slot 3, hence the 4 expected
  // below. The count guards against a loop that passes because it visited too few pieces.
  std::vector<GameObject*> dressed = {controller().currentSlice->gameObject()};
  for (int s : {0, 3}) {
    for (const Ref<GameObject>& piece : slot(s).slices) dressed.push_back(piece.Get());
  }
  ASSERT_EQ(dressed.size(), 4u);
  for (GameObject* piece : dressed) {
    for (const Sprite& sprite : SpritesOf(*piece)) EXPECT_EQ(sprite, GameArt::SliceLook(4));
  }
  EXPECT_EQ(SpritesOf(*controller().nextSlice->gameObject()), comingBefore);

  // The look in use, tapped again, still closes the collection and is applied again.
  controller().OnCollectionButtonClick();
  // Puts the old look back on the piece by hand. Otherwise it would already wear look 4, and the
  // second tap could do nothing without the test noticing.
  controller().currentSlice->SetSprite(GameArt::SliceLook(0));
  controller().OnCollectionItemClick(4);
  StepSeconds(MainController::FADE_TIME + 0.1);
  EXPECT_FALSE(controller().collectionScreen->activeSelf());
  for (const Sprite& sprite : SpritesOf(*controller().currentSlice->gameObject())) EXPECT_EQ(sprite, GameArt::SliceLook(4));
}

TEST_F(SliceCollectionTest, LockedLookWithoutAVideoOnlyShowsTheToast) {
  StartWithCollection();
  ads->rewardedLoaded = false;
  controller().OnCollectionButtonClick();
  controller().OnCollectionItemClick(2);
  // The missing ShowRewardedVideo entry is the point: the controller stops after asking, so no
  // request is left pending that a later granted video could be counted for.
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"RewardedVideoLoaded()"}));
  EXPECT_EQ(controller().toast->current(), MainController::AD_NOT_AVAILABLE);
  EXPECT_FALSE(controller().sliceItemClickToUnlock);
  EXPECT_EQ(Prefs::NumAdRemainder(2), 3);
  // The collection stays open, so the player can pick another look while the toast runs out.
  EXPECT_TRUE(controller().collectionScreen->activeSelf());
  StepSeconds(MainController::AD_NOT_AVAILABLE_SECONDS + 0.05);
  EXPECT_FALSE(controller().toast->IsShowing());
}

}  // namespace
}  // namespace sixths::testing
