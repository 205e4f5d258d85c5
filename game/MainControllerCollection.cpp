// The slice collection of MainController: the list of looks, their unlocks by level progress and by
// rewarded videos, the look-unlocked screen and applying a look to the pieces.
#include <string>

#include "game/GameConfig.h"
#include "game/MainController.h"
#include "game/Prefs.h"
#include "game/Slice.h"
#include "game/Slot.h"
#include "kit/AdNetworks/AdNetworksManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Transform.h"
#include "platform/render/Toast.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace sixths {

namespace {

// Without a loaded config the built-in default interval applies, so level unlocks still work.
int UnlockEveryLevels() {
  const GameConfig* config = GameConfig::instance.Get();
  return config != nullptr ? config->unlockSliceInEvery_xx_Level : GameConfig::DEFAULT_UNLOCK_SLICE_IN_EVERY_XX_LEVEL;
}

// A prefab that lacks the named child is left as it is, so each part of a tile is optional.
void SetChildActive(Transform* parent, const char* name, bool active) {
  if (Transform* child = parent->Find(name)) child->gameObject()->SetActive(active);
}

}  // namespace

// Builds one tile per look under the list's content and gives each its picture, state and click
// handler. UpdateSliceItemUI finds a tile again by its child position, so the tile of look i has
// to be child i of content; anything else placed before the tiles would shift every lookup.
void MainController::CreateSliceCollection() {
  GameObject* prefab = collectionItemPrefab.Get();
  ScrollRect* list = collectionScrollRect.Get();
  RectTransform* content = list != nullptr ? list->content.Get() : nullptr;
  if (prefab == nullptr || content == nullptr) return;
  for (std::size_t i = 0; i < sliceCollection.size(); ++i) {
    const int index = static_cast<int>(i);
    GameObject* item = Instantiate(*prefab, content);
    if (item == nullptr) continue;
    item->SetName(ITEM_NAME_PREFIX + std::to_string(index));
    item->transform()->SetLocalScale(Vector3::one());
    // Runs only after Instantiate has put the tile under content, because the tile is fetched from
    // there by index.
    UpdateSliceItemUI(index);
    if (Transform* slice = item->transform()->Find(ITEM_SLICE_CHILD)) {
      if (auto* image = slice->gameObject()->GetComponent<Image>()) image->sprite = sliceCollection[i];
    }
    if (auto* button = item->GetComponent<Button>()) {
      // The handler keeps its own copy of the index and tests the Ref before calling, so a click
      // does nothing once the Ref is empty.
      Ref<MainController> self = this;
      button->onClick.Subscribe([self, index] {
        if (self) self->OnCollectionItemClick(index);
      });
    }
  }
}

// Redraws one tile from the stored state, so callers write to Prefs first and call this
// afterwards. An unlocked look shows its picture; a locked one shows the ad icon and the number of
// videos left. An index without a tile is ignored.
void MainController::UpdateSliceItemUI(int index) {
  ScrollRect* list = collectionScrollRect.Get();
  RectTransform* content = list != nullptr ? list->content.Get() : nullptr;
  if (content == nullptr || index < 0 || index >= content->childCount()) return;
  Transform* item = content->GetChild(index);
  const bool unlocked = Prefs::IsSliceUnlocked(index);
  SetChildActive(item, ITEM_SLICE_CHILD, unlocked);
  SetChildActive(item, ITEM_AD_ICON_CHILD, !unlocked);
  SetChildActive(item, ITEM_REMAINDER_CHILD, !unlocked);
  // The counter is hidden on an unlocked tile, so its text needs no refresh.
  if (unlocked) return;
  if (Transform* remainder = item->Find(ITEM_REMAINDER_CHILD)) {
    if (auto* text = remainder->gameObject()->GetComponent<Text>()) text->text = NumberText::ToText(Prefs::NumAdRemainder(index));
  }
}

void MainController::OnCollectionButtonClick() {
  if (GameObject* screen = collectionScreen.Get()) screen->SetActive(true);
  AskCollectionInterstitial();
  FadeIn(collectionScreen.Get());
  PlayButton();
}

void MainController::OnCollectionBackClick() {
  FadeOut(collectionScreen.Get());
  PlayButton();
}

// An unlocked look closes the screen and is applied. A locked one starts a rewarded video, or
// shows a toast when none is loaded, and in that case no pending unlock is recorded.
void MainController::OnCollectionItemClick(int index) {
  if (Prefs::IsSliceUnlocked(index)) {
    OnCollectionBackClick();
    ChangeCurrentSliceSprite(index);
    return;
  }
  if (!CollectionVideoLoaded()) {
    if (Toast* messages = toast.Get()) messages->Show(AD_NOT_AVAILABLE, AD_NOT_AVAILABLE_SECONDS);
    return;
  }
  // The reward callback carries only a bool, so the clicked look is remembered here, before the
  // video is asked for; UnlockSliceByVideo reads both fields.
  sliceItemClickToUnlock = true;
  sliceItemIndexClickToUnlock = index;
  AskCollectionVideo();
}

// Counts one watched video towards the look clicked last. With 3 videos left the count becomes 2
// and the look stays locked; with 1 left it becomes 0 and the look is unlocked.
void MainController::UnlockSliceByVideo() {
  if (!sliceItemClickToUnlock) return;
  const int index = sliceItemIndexClickToUnlock;
  // This is the count before the current video, which is why the test for the last one below
  // compares with 1 and not 0.
  const int remaining = Prefs::NumAdRemainder(index);
  Prefs::SetNumAdRemainder(index, remaining - 1);
  if (remaining == 1) Prefs::SetSliceUnlocked(index, true);
  UpdateSliceItemUI(index);
  // Clearing the flag makes a further call do nothing until another locked tile is clicked, so one
  // click counts at most one video.
  sliceItemClickToUnlock = false;
}

// Stores the choice and repaints the slots and the current piece. The range is checked before
// anything is written, so a refused index leaves both the stored choice and the board unchanged.
void MainController::ChangeCurrentSliceSprite(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= sliceCollection.size()) return;
  Prefs::SetCurrentSliceItem(index);
  currentSliceSprite = sliceCollection[static_cast<std::size_t>(index)];
  for (const Ref<Slot>& slot : slots) {
    if (slot) slot->SetSliceSprite(currentSliceSprite);
  }
  // The coming-up piece keeps its template's own look.
  if (Slice* piece = currentSlice.Get()) piece->SetSprite(currentSliceSprite);
}

// Returns the lowest locked index, or -1 when no look is locked. Looks already unlocked by video
// are passed over: with 0, 1 and 3 unlocked the result is 2.
int MainController::GetLockedSlice() const {
  for (std::size_t i = 0; i < sliceCollection.size(); ++i) {
    if (!Prefs::IsSliceUnlocked(static_cast<int>(i))) return static_cast<int>(i);
  }
  return -1;
}

// Unlocks the next locked look at every interval of levels. With an interval of 5 the levels 1, 6
// and 11 pass the test, since 0, 5 and 10 divide by 5, while level 5 does not.
void MainController::UnlockSliceForLevel(int level) {
  const int every = UnlockEveryLevels();
  // A setting below 1 would divide by zero; it unlocks nothing.
  if (every < 1 || (level - 1) % every != 0) return;
  const int index = GetLockedSlice();
  if (index == -1) return;
  // Set before the screen opens, because ShowSliceUnlockedScene picks its picture by this index
  // and OnUseItClick applies it later.
  justUnlockedSlice = index;
  Prefs::SetSliceUnlocked(index, true);
  UpdateSliceItemUI(index);
  ShowSliceUnlockedScene();
}

void MainController::ShowSliceUnlockedScene() {
  GameObject* screen = sliceUnlockedScene.Get();
  if (screen == nullptr) return;
  screen->SetActive(true);
  if (Transform* picture = screen->transform()->Find(UNLOCKED_IMAGE_CHILD)) {
    auto* image = picture->gameObject()->GetComponent<Image>();
    // With an index outside the collection the screen still opens and the image keeps the sprite
    // it had.
    if (image != nullptr && justUnlockedSlice >= 0 && static_cast<std::size_t>(justUnlockedSlice) < sliceCollection.size()) {
      image->sprite = sliceCollection[static_cast<std::size_t>(justUnlockedSlice)];
    }
  }
  FadeIn(screen);
}

void MainController::OnUseItClick() {
  ChangeCurrentSliceSprite(justUnlockedSlice);
  FadeOut(sliceUnlockedScene.Get());
  PlayButton();
}

// The look stays unlocked in Prefs; only the current choice is left as it was.
void MainController::OnLaterClick() {
  FadeOut(sliceUnlockedScene.Get());
  PlayButton();
}

void MainController::CloseSliceUnlockedScene() { FadeOut(sliceUnlockedScene.Get()); }

bool MainController::CollectionVideoLoaded() const {
  IAdnetworksManager* ads = AdNetworksManager::Current();
  return ads != nullptr && ads->RewardedVideoLoaded("");
}

void MainController::AskCollectionVideo() {
  IAdnetworksManager* ads = AdNetworksManager::Current();
  if (ads == nullptr) return;
  Ref<MainController> self = this;
  ads->ShowRewardedVideo([self](bool isRewarded) { if (self) self->HandleRewardBasedVideoRewarded(isRewarded); }, "", false,
                         "", nullptr);
}

// Current() is asked only after an existing manager with an interstitial has been found; otherwise
// the collection opens without an ad request.
void MainController::AskCollectionInterstitial() {
  AdNetworksManager* manager = AdNetworksManager::Existing();
  if (manager == nullptr || manager->interstitial() == nullptr) return;
  if (IAdnetworksManager* ads = AdNetworksManager::Current()) ads->ShowInterstitial("");
}

}  // namespace sixths
