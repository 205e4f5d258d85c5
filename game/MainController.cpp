#include "game/MainController.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "game/EngineRandom.h"
#include "game/GameConfig.h"
#include "game/LevelGoal.h"
#include "game/Prefs.h"
#include "game/Saturating.h"
#include "game/ScreenFade.h"
#include "game/SavedDataCodec.h"
#include "game/Slice.h"
#include "game/Slot.h"
#include "kit/AdNetworks/AdNetworksManager.h"
#include "kit/analytics/FirebaseLogger.h"
#include "kit/analytics/NetworkStatsSender.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Tween.h"
#include "platform/render/Input.h"
#include "kit/popups/MobileNativePopupsController.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace sixths {

namespace {

// Without a config object the built-in default applies. The config is looked up on every call, so
// a goal computed later follows the values it holds at that moment.
int BaseScore() {
  const GameConfig* config = GameConfig::instance.Get();
  return config != nullptr ? config->baseScore : GameConfig::DEFAULT_BASE_SCORE;
}

int MaxWatchAdToContinue() {
  const GameConfig* config = GameConfig::instance.Get();
  return config != nullptr ? config->maxWatchAdToContinue : GameConfig::DEFAULT_MAX_WATCH_AD_TO_CONTINUE;
}

}  // namespace

MainController::MainController() : generator_(EngineRandom::Shared()) {}

void MainController::Awake() {
  // The persistent master object exists once; a later scene load finds it already there.
  if (!masterObject_ && gameMaster) {
    GameObject* master = Instantiate(*gameMaster);
    if (master != nullptr) {
      // The static masterObject_ and DontDestroyOnLoad work as a pair: one lets a later scene's
      // controller see that the object exists, the other keeps that object alive through the scene
      // load.
      DontDestroyOnLoad(master);
      masterObject_ = master;
    }
  }
  instance = this;
}

void MainController::Start() {
  // The goal has to be set before SetScore, which compares against it: with fullScore still 0, a
  // stored score of 0 would already complete the level. With base 100 and level 3 the goal is 100
  // × 1.44 = 144.
  fullScore = LevelGoal::For(BaseScore(), Prefs::CurrentLevel());
  SetScore(Prefs::CurrentScore());
  SetCurrentLevel(Prefs::CurrentLevel());
  Prefs::SetSoundEnabled(Prefs::IsSoundEnabled());
  Prefs::SetVibrateEnabled(Prefs::IsVibrateEnabled());

  const int look = Prefs::CurrentSliceItem();
  // A stored index outside the collection falls back to look 0 for this session without rewriting
  // the stored value: with 5 looks, a stored 5 is rejected because valid indices end at 4. An
  // empty collection leaves currentSliceSprite at its default.
  if (look >= 0 && static_cast<std::size_t>(look) < sliceCollection.size()) {
    currentSliceSprite = sliceCollection[static_cast<std::size_t>(look)];
  } else if (!sliceCollection.empty()) {
    Debug::Log(fmt::format("Prefs: stored {} = {} names no look, using look 0", Prefs::CURRENT_SLICE_ITEM_KEY, look));
    currentSliceSprite = sliceCollection.front();
  }
  Prefs::SetSliceUnlocked(0, true);
  if (circle1) circle1->color = progressColor;
  if (progressImage) progressImage->color = progressColor;

  Invoke([] { Debug::Log(DO_SOMETHING_LOG); }, DO_SOMETHING_DELAY);
  CreateSliceCollection();
  // Until this runs the turns hold their default values and boardLaidOut_ is false, so code that
  // needs a dealt board has to wait for it.
  Invoke([this] { LayOutBoard(); }, LAYOUT_DELAY);
}

// Reads keys only: a frame with a key press is due through the input that brings it.
FrameDue MainController::UpdateDue() const { return FrameDue::Never(); }

// UpdateDue requests no frames for this method, so only work triggered by input belongs here;
// anything that must advance with time needs an Invoke or a coroutine.
void MainController::Update() {
  if (developerKeys) {
    if (Input::GetKeyDown(KeyCode::O)) OutofMove();
    if (Input::GetKeyDown(KeyCode::Q)) OnQuitGame();
    if (Input::GetKeyDown(KeyCode::U)) {
      ShowSliceUnlockedScene();
      onUnlockedScreenKey();
    }
  }
  if (Input::GetKeyDown(KeyCode::Escape)) Application::Quit();
}

void MainController::OnApplicationPause(bool paused) {
  Debug::Log(APPLICATION_PAUSE_LOG);
  // The end of a full-screen ad is not a return from the background: an interstitial then would
  // follow every ad at once.
  if (!paused && !Application::pausedForFullscreenAd()) Invoke([] { AskForInterstitial(); }, RESUME_INTERSTITIAL_DELAY);
  // Raised for both pause and resume, and also when an advertisement caused the pause, since the
  // condition above holds back only the interstitial.
  onApplicationPauseChanged(paused);
}

void MainController::OnApplicationQuit() { OnQuitGame(); }

int MainController::Score() const { return Prefs::CurrentScore(); }

void MainController::SetScore(int value) {
  // Storing comes before showing because ShowScore fills the bar through ProgressFill, which reads
  // the stored score and not this argument.
  Prefs::SetCurrentScore(value);
  ShowScore(value);
  if (value >= fullScore) CompleteLevel();
}

int MainController::CurrentLevel() const { return Prefs::CurrentLevel(); }

void MainController::SetCurrentLevel(int value) {
  Prefs::SetCurrentLevel(value);
  if (currentLevelText) currentLevelText->text = NumberText::ToText(value);
  // At the largest integer the sum stays there, so the label repeats the current level instead of
  // overflowing to a negative one.
  if (nextLevelText) nextLevelText->text = NumberText::ToText(SaturatingAdd(value, 1));
}

// A goal of 0, as before Start, gives 0 instead of a division by zero. The share is not clamped
// here: 72 of 144 gives 0.5, while 180 of 144 gives 1.25.
float MainController::ProgressFill() const {
  return fullScore > 0 ? static_cast<float>(Prefs::CurrentScore()) / static_cast<float>(fullScore) : 0.f;
}

bool MainController::HasMove(const Turn& aTurn) const { return FirstSlotFor(aTurn) >= 0; }

// Missing slots are skipped but still count as positions, so the result is a direct index into
// slots: if 0 is missing and 1 refuses the turn, a fitting slot 2 returns 2.
int MainController::FirstSlotFor(const Turn& aTurn) const {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const Slot* slot = slots[i].Get();
    if (slot != nullptr && slot->HasMove(aTurn)) return static_cast<int>(i);
  }
  return -1;
}

// The generator receives HasMove as its test, and that reads the slots as they are now. Restore or
// clear the board before calling this, as LayOutBoard and SetupNewGame do.
Turn MainController::GetNewTurn() {
  return generator_.GetNewTurn([this](const Turn& turn) { return HasMove(turn); });
}

// Makes new pieces without removing old ones, so callers deal with those first. When a template or
// its anchor is missing, the matching piece reference keeps its earlier value.
void MainController::ShowTurn() {
  Transform* center = centerTr.Get();
  if (Slice* prefab = slicePrefabs[static_cast<std::size_t>(currentTurn.type)].Get(); prefab && center) {
    Slice* piece = Instantiate(*prefab, center);
    if (piece != nullptr) {
      piece->transform()->SetLocalScale(Vector3::zero());
      piece->ApplyAngle(currentTurn.angle);
      piece->SetSprite(currentSliceSprite);
    }
    currentSlice = piece;
  }
  Transform* comingUp = comingUpTr.Get();
  if (Slice* prefab = comingSlicePrefabs[static_cast<std::size_t>(nextTurn.type)].Get(); prefab && comingUp) {
    Slice* piece = Instantiate(*prefab, comingUp);
    if (piece != nullptr) {
      Transform* pieceTr = piece->transform();
      pieceTr->SetLocalScale(Vector3::one() * NEXT_PIECE_SCALE);
      pieceTr->SetLocalRotation(static_cast<float>(nextTurn.angle) * Slice::DEGREES_PER_SIXTH);
      piece->angle = nextTurn.angle;
      // The piece starts two units to the right and slides home: with the anchor at x = 3 it
      // appears at 5 and reaches 3 after 0.3 seconds.
      pieceTr->SetPosition(comingUp->position() + Vector3::right() * NEXT_PIECE_SLIDE_FROM);
      Tween::Move(pieceTr, comingUp->position(), NEXT_PIECE_SLIDE_TIME);
    }
    nextSlice = piece;
  }
}

void MainController::NextTurn() {
  if (Slice* coming = nextSlice.Get()) {
    Tween::Scale(coming->transform(), 0.f, NEXT_PIECE_SHRINK_TIME);
    // The destruction delay equals the shrink time, so the piece stays alive until its tween has
    // finished.
    Destroy(coming->gameObject(), NEXT_PIECE_SHRINK_TIME);
  }
  currentTurn = nextTurn;
  nextTurn = GetNewTurn();
  ShowTurn();
  // This turn was drawn before the latest landing, so a place it had then may be gone. The check
  // needs the board after that landing and the turn already moved to current.
  if (!HasMove(currentTurn)) OutofMove();
}

void MainController::CompleteLevel() {
  // Placements go on during the level-change second; their score writes must not complete the
  // same level again (each completion would add another level).
  if (levelChangePending_) return;
  levelChangePending_ = true;
  if (circle2) circle2->color = progressColor;
  ShowOverlay(levelCompleteObj.Get());
  Prefs::ClearSavedData();
  Invoke([this] { LevelChange(); }, LEVEL_CHANGE_DELAY);
}

// The order carries the result: the elapsed time is read before SetupNewGame resets
// levelStartTime_, and the new level is stored before SetupNewGame derives the goal from it.
// Completing level 3 with base 100 stores level 4 and gives a goal of 172, truncated from 172.8.
void MainController::LevelChange() {
  levelChangePending_ = false;
  AskForInterstitial();
  onLevelChangeBegin();
  if (GameObject* screen = levelCompleteObj.Get()) screen->SetActive(false);
  const int completed = Prefs::CurrentLevel();
  const float levelSeconds = Time::time() - levelStartTime_;
  const int level = SaturatingAdd(completed, 1);
  SetCurrentLevel(level);
  SetupNewGame();
  UnlockSliceForLevel(level);
  onLevelGameSetUp(level);
  onLevelChanged(level);
  // The analytics event of the completed level, then the report of the new level to the reward
  // server, last. Without the scene's services (the game alone) nothing is reported.
  if (FirebaseLogger* logger = FirebaseLogger::Existing()) {
    logger->LogLevelComplete(completed, levelSeconds, LEVEL_GAME_MODE, LEVEL_DIFFICULTY);
  }
  if (NetworkStatsSender* sender = NetworkStatsSender::Existing()) sender->SubmitScore(level, IS_NEW_RECORD);
}

void MainController::SetupNewGame() {
  // Changing the number marks delayed work begun in the previous game as outdated; GrantContinue
  // is reached only if the number it was scheduled with still matches.
  ++gameNumber_;
  levelStartTime_ = Time::time();
  fullScore = LevelGoal::For(BaseScore(), Prefs::CurrentLevel());
  SetScore(0);
  hasNoMove = false;
  numWatchAdToContinue = 0;
  continueClick = false;
  continueVideoPending_ = false;
  clockTime = 0.f;
  StopClock();
  // The slots are emptied before the two draws below, so the new turns are tested against an empty
  // board and not the old one.
  for (const Ref<Slot>& slot : slots) {
    if (slot) slot->Clear();
  }
  if (currentSlice) Destroy(currentSlice->gameObject());
  if (nextSlice) Destroy(nextSlice->gameObject());
  // Cleared by hand because ShowTurn assigns these only when it finds a template and an anchor;
  // otherwise they would go on naming pieces already given to Destroy.
  currentSlice = nullptr;
  nextSlice = nullptr;
  generator_.Clear();
  currentTurn = GetNewTurn();
  nextTurn = GetNewTurn();
  ShowTurn();
}

void MainController::OutofMove() {
  // Set at once and not after the delay, so quitting while the overlay is up already counts as a
  // lost game in OnQuitGame.
  hasNoMove = true;
  ShowOverlay(outofMoveObj.Get());
  Invoke([this] { AfterOutOfMove(); }, OUT_OF_MOVE_DELAY);
}

void MainController::AfterOutOfMove() {
  if (GameObject* screen = outofMoveObj.Get()) screen->SetActive(false);
  AskForInterstitial();
  // The count rises when a video is requested, not when it is granted. With a limit of 1, one
  // request uses up the offer, and the next time moves run out in the same game a new game starts.
  if (!IsRewardedVideoLoaded() || numWatchAdToContinue >= MaxWatchAdToContinue()) {
    SetupNewGame();
    return;
  }
  ShowContinueScreen();
  // The clock must be filled before the coroutine starts, because ContinueClock loops only while
  // time is left and otherwise goes straight to a new game.
  clockTime = CLOCK_FULL_TIME;
  if (Text* text = continueText.Get()) text->color = continueTextFrom;
  StartClock();
}

// --- Ads -------------------------------------------------------------------------------------------

void MainController::AskForBanner() {
  // The start-up banner is asked for before the manager is initialised (it waits for that), so the
  // unit is looked for in the settings the manager will use.
  const AdNetworksManager* manager = AdNetworksManager::Existing();
  if (manager == nullptr) return;
  const std::shared_ptr<AdsSettings>& settings =
      manager->adUnitsCurrent() ? manager->adUnitsCurrent() : manager->SettingsDefault();
  if (!settings || settings->bannerUnits().adUnit() == nullptr) return;
  if (IAdnetworksManager* ads = AdNetworksManager::Current()) ads->ShowBanner("", "", false);
}

void MainController::AskForInterstitial() {
  AdNetworksManager* manager = AdNetworksManager::Existing();
  if (manager == nullptr || manager->interstitial() == nullptr) return;
  if (IAdnetworksManager* ads = AdNetworksManager::Current()) ads->ShowInterstitial("");
}

// False without a manager, which makes both AfterOutOfMove and OnContinue choose a new game over
// the offer.
bool MainController::IsRewardedVideoLoaded() {
  if (AdNetworksManager::Existing() == nullptr) return false;
  IAdnetworksManager* ads = AdNetworksManager::Current();
  return ads != nullptr && ads->RewardedVideoLoaded("");
}

// --- The continue offer --------------------------------------------------------------------------------

void MainController::ShowContinueScreen() { FadeIn(continueObj.Get()); }

void MainController::CloseContinueScreen() { FadeOut(continueObj.Get()); }

bool MainController::isContinueOffered() const {
  const GameObject* screen = continueObj.Get();
  return screen != nullptr && screen->activeSelf() && clockTime > 0.f && !continueVideoPending_;
}

void MainController::StartClock() {
  // Two running clocks would both subtract from clockTime and use up five seconds in two and a
  // half. The time itself is not refilled here.
  StopClock();
  clockCoroutine = StartCoroutine(ContinueClock());
}

// Leaves clockTime as it is: a request for a video keeps the remaining time, while a path that
// ends the offer has to set it to 0 itself.
void MainController::StopClock() {
  if (clockCoroutine.IsRunning()) StopCoroutine(clockCoroutine);
  clockCoroutine = Coroutine();
}

void MainController::CountClockDown(void* controller) {
  // A full-screen ad pauses the application; the clock waits with it, as on a phone, where the
  // game does not run while an ad covers it.
  if (!Application::isPaused()) static_cast<MainController*>(controller)->clockTime -= Time::deltaTime();
}

Routine MainController::ContinueClock() {
  while (clockTime > 0.f) {
    CountClockDown(this);
    const float share = std::max(clockTime, 0.f) / CLOCK_FULL_TIME;
    if (Image* fill = clockImage.Get()) fill->SetFillAmount(share);
    if (Text* text = continueText.Get()) text->color = Color::Lerp(continueTextTo, continueTextFrom, share);
    // The frames until the clock runs out may be skipped: each counts the clock down as this loop
    // would, and the fill and colour follow from the time left in the next frame that runs. The clock
    // never runs faster than game time, so a pause only makes that moment early.
    const double runsOut = Time::timeAsDouble() + std::max(clockTime, 0.f);
    co_await NextSteppedFrame{runsOut, &MainController::CountClockDown, this};
  }
  clockCoroutine = Coroutine();
  CloseContinueScreen();
  SetupNewGame();
}

void MainController::OnContinue() {
  // Ignores a tap that lands while the screen is still fading out after time ran out.
  if (clockTime <= 0.f) return;
  if (!IsRewardedVideoLoaded()) {
    StopClock();
    clockTime = 0.f;
    CloseContinueScreen();
    SetupNewGame();
    return;
  }
  StopClock();
  // The flags and the count are set before the request, so the result handler finds them in place
  // however soon it is called.
  continueClick = true;
  continueVideoPending_ = true;
  numWatchAdToContinue = SaturatingAdd(numWatchAdToContinue, 1);
  PlayButton();
  if (IAdnetworksManager* ads = AdNetworksManager::Current()) {
    // The result can arrive after the scene is gone, so the captured reference is tested before
    // the raw pointer is used.
    ads->ShowRewardedVideo([this, life = Ref<MainController>(this)](bool isRewarded) {
      if (life) HandleRewardBasedVideoRewarded(isRewarded);
    }, "", false, "", nullptr);
  }
}

void MainController::HandleRewardBasedVideoRewarded(bool isRewarded) {
  // Cleared whatever the result, so that an offer whose video gave no reward can be tapped again
  // with the time it had left.
  continueVideoPending_ = false;
  if (!isRewarded) return;
  if (!continueClick) {
    UnlockSliceByVideo();
    return;
  }
  continueClick = false;
  CloseContinueScreen();
  // The number is captured by value: if the player replays within the delay, 3 no longer equals 4
  // and the new board is not cleared by the old game's reward.
  const unsigned game = gameNumber_;
  Invoke([this, game] {
    if (game == gameNumber_) GrantContinue();
  }, CONTINUE_GRANT_DELAY);
}

// Leaves currentTurn, nextTurn and gameNumber_ alone, so the same game goes on with the piece that
// had no place. Releasing hasNoMove lets the slots take taps again.
void MainController::GrantContinue() {
  hasNoMove = false;
  clockTime = 0.f;
  for (const Ref<Slot>& slot : slots) {
    if (Slot* s = slot.Get()) s->Explode();
  }
  PlayExplosion();
  HeavyVibration();
}

void MainController::HandleRewardBasedVideoClosed(bool isRewarded) {
  if (!isRewarded) return;
  Invoke([this] {
    const GameObject* screen = continueObj.Get();
    if (continueClick && screen != nullptr && screen->activeSelf()) StartClock();
    continueClick = false;
    sliceItemClickToUnlock = false;
  }, VIDEO_CLOSED_DELAY);
}

// No stored text, or text that cannot be parsed, leads to a fresh deal; a board that is only
// partly readable is kept with the pieces that could be read.
void MainController::LayOutBoard() {
  const std::string text = Prefs::SavedData();
  bool restored = false;
  if (!text.empty()) {
    auto parsed = SavedDataCodec::Parse(text);
    if (parsed.data) {
      if (!parsed.dropped.empty()) {
        Debug::Log(fmt::format("The saved board has pieces that cannot be restored; dropped: {}",
                               fmt::join(parsed.dropped, "; ")));
      }
      // Indexing by slot position requires at least as many entries in slotDatas as there are
      // slots.
      for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i]) slots[i]->SetData(parsed.data->slotDatas[i].sliceDatas);
      }
      // A dropped turn is dealt afresh, on the restored board, as a fresh game would deal it.
      currentTurn = parsed.currentTurnDropped ? GetNewTurn() : parsed.data->currentTurn;
      nextTurn = parsed.nextTurnDropped ? GetNewTurn() : parsed.data->nextTurn;
      restored = true;
    } else {
      Debug::Log(fmt::format("The saved board is unreadable ({}); laying out a fresh board", parsed.error));
    }
  }
  if (!restored) {
    currentTurn = GetNewTurn();
    nextTurn = GetNewTurn();
  }
  // From here on a quit may store the board, because the slots and both turns now hold real
  // values.
  boardLaidOut_ = true;
  ShowTurn();
  AskForBanner();
  onStartupFinished();
}

SavedData MainController::BuildSavedData() const {
  SavedData data;
  data.currentTurn = currentTurn;
  data.nextTurn = nextTurn;
  // One entry per slot, even for an empty or missing one, keeps positions aligned for restoring:
  // with pieces only in slots 0 and 2, entry 1 is written empty and slot 2 still reads entry 2.
  data.slotDatas.resize(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const Slot* slot = slots[i].Get();
    if (slot == nullptr) continue;
    for (const Ref<GameObject>& object : slot->slices) {
      if (!object) continue;
      if (const Slice* piece = object->GetComponent<Slice>()) {
        data.slotDatas[i].sliceDatas.push_back({piece->type, piece->angle});
      }
    }
  }
  return data;
}

void MainController::OnQuitGame() {
  // A lost game is not resumed: the next start finds score 0 and no board, while the stored level
  // stays.
  if (hasNoMove) {
    SetScore(0);
    Prefs::ClearSavedData();
    return;
  }
  // Before the layout there is no game in progress, and the stored board has not been restored yet:
  // saving now would replace it with an empty one.
  if (!boardLaidOut_) return;
  Prefs::SetSavedData(SavedDataCodec::ToJson(BuildSavedData()));
}

void MainController::OnPauseClick() {
  AskForInterstitial();
  onPauseClicked();
  FadeIn(pauseScreenObj.Get());
  PlayButton();
}

void MainController::OnPauseClose() {
  FadeOut(pauseScreenObj.Get());
  PlayButton();
}

void MainController::OnHomeClick() {
  if (GameObject* home = homeScreenObj.Get()) home->SetActive(true);
  if (GameObject* pause = pauseScreenObj.Get()) pause->SetActive(false);
  FadeIn(homeScreenObj.Get());
  PlayButton();
}

void MainController::OnPlayHomeClick() {
  FadeOut(homeScreenObj.Get());
  PlayButton();
  onPlayHomeClicked();
}

// Restarts the same level: SetupNewGame resets the score but keeps the stored level, and it also
// stops a continue clock that is still running.
void MainController::OnReplayClick() {
  if (GameObject* pause = pauseScreenObj.Get()) pause->SetActive(false);
  SetupNewGame();
  PlayButton();
}

void MainController::OnRateClick() {
  Application::OpenURL(MobileNativePopupsController::appLink());
  PlayButton();
}

void MainController::ShowHitsScreen() { onHintScreenRequested(); }
void MainController::PlayButton() { onFeedback(Feedback::Button); }
void MainController::PlayAddToSlot() { onFeedback(Feedback::AddToSlot); }
void MainController::PlayExplosion() { onFeedback(Feedback::Explosion); }
void MainController::LightVibration() { onFeedback(Feedback::LightVibration); }
void MainController::HeavyVibration() { onFeedback(Feedback::HeavyVibration); }

void MainController::ShowScore(int value) {
  if (scoreText) scoreText->text = NumberText::ToText(value);
  if (progressImage) progressImage->SetFillAmount(ProgressFill());
}

void MainController::ShowOverlay(GameObject* screen) {
  if (screen == nullptr) return;
  screen->SetActive(true);
  if (Transform* text = screen->transform()->Find(POP_TEXT_CHILD)) {
    // The scale is reset on each showing because the previous pop left it at 1, and growing from
    // there to 1 would show no movement. A screen without the text child is simply switched on.
    text->SetLocalScale(Vector3::zero());
    Tween::Scale(text, 1.f, TEXT_POP_TIME).SetEase(textEase);
  }
}

void MainController::FadeIn(GameObject* screen) { ScreenFade::FadeIn(screen); }

void MainController::FadeOut(GameObject* screen) { ScreenFade::FadeOut(screen); }

}  // namespace sixths
