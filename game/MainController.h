// The single controller of the game scene: score, level and goal, the cycle of turns around the
// slots' placements, level completion, running out of moves, the overlay screens and their buttons,
// the developer keys, and the saved board at start-up and quit. Slots, the input layer and the app
// (scene assembly, scripts, autoplay) call it through `instance`.
//
// Later features attach at the named events below (each says where it is raised); the controller's
// own behaviour never depends on anyone listening.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/SavedData.h"
#include "game/ScreenFade.h"
#include "game/SliceType.h"
#include "game/TurnGenerator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Ease.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/graphics/Sprite.h"

namespace sixths {

class GameObject;
class ScrollRect;
class Slice;
class Slot;
class Image;
class Text;
class Toast;
class Transform;

class MainController : public Behaviour {
 public:
  // Timings of the session, in game seconds.
  static constexpr float LAYOUT_DELAY = 0.3f;
  static constexpr float DO_SOMETHING_DELAY = 0.5f;
  static constexpr float LEVEL_CHANGE_DELAY = 1.f;
  static constexpr float OUT_OF_MOVE_DELAY = 0.8f;
  static constexpr float FADE_TIME = ScreenFade::FADE_TIME;
  static constexpr float TEXT_POP_TIME = 0.5f;
  static constexpr float NEXT_PIECE_SHRINK_TIME = 0.3f;
  static constexpr float NEXT_PIECE_SLIDE_TIME = 0.3f;
  // The coming piece is drawn smaller and slides in from this far to the right.
  static constexpr float NEXT_PIECE_SCALE = 0.8f;
  static constexpr float NEXT_PIECE_SLIDE_FROM = 2.f;
  static constexpr int TARGET_FRAME_RATE = 60;
  static constexpr const char* DO_SOMETHING_LOG = "Do something event";
  // The child of an overlay whose text pops in.
  static constexpr const char* POP_TEXT_CHILD = "Text";
  // The continue offer: its clock, the wait before a granted continue clears the board, the wait
  // before a closed video restarts the clock, and the interstitial after a return from the background.
  static constexpr float CLOCK_FULL_TIME = 5.f;
  static constexpr float CONTINUE_GRANT_DELAY = 0.35f;
  static constexpr float VIDEO_CLOSED_DELAY = 0.3f;
  static constexpr float RESUME_INTERSTITIAL_DELAY = 0.5f;
  static constexpr const char* APPLICATION_PAUSE_LOG = "On Application Pause";
  // What the level-complete event says of the game: one mode, one difficulty.
  static constexpr const char* LEVEL_GAME_MODE = "classic";
  static constexpr const char* LEVEL_DIFFICULTY = "normal";
  // Every level reached is reported to the reward server as a new record.
  static constexpr bool IS_NEW_RECORD = true;

  // The feedback kinds the placements and buttons ask for.
  enum class Feedback { Button, AddToSlot, Explosion, LightVibration, HeavyVibration };

  static inline Ref<MainController> instance;

  // --- scene references (set by the scene assembly)
  std::array<Ref<Slot>, 6> slots;
  // Piece templates by kind: full size (current and placed pieces) and coming-up size.
  std::array<Ref<Slice>, SLICE_TYPE_COUNT> slicePrefabs;
  std::array<Ref<Slice>, SLICE_TYPE_COUNT> comingSlicePrefabs;
  Ref<Transform> centerTr;
  Ref<Transform> comingUpTr;
  // The clearing effect made at every filled position of an exploding slot.
  Ref<GameObject> sliceExplosion;
  Ref<Text> scoreText;
  Ref<Text> currentLevelText;
  Ref<Text> nextLevelText;
  // The level's progress fill and the markers of this and the next level, tinted with progressColor.
  Ref<Image> progressImage;
  Ref<Image> circle1;
  Ref<Image> circle2;
  Ref<GameObject> outofMoveObj;
  Ref<GameObject> levelCompleteObj;
  Ref<GameObject> pauseScreenObj;
  Ref<GameObject> homeScreenObj;
  // The continue offer's screen (faded through its CanvasGroup), its text and the clock's fill; the
  // text's colour goes from continueTextFrom to continueTextTo as the clock runs out.
  Ref<GameObject> continueObj;
  Ref<Text> continueText;
  Ref<Image> clockImage;
  Color continueTextFrom = Color::white();
  Color continueTextTo = Color::red();
  // Overlays fade through their CanvasGroup; their "Text" child pops in.
  // The persistent master object's template; made once at wake-up when set.
  Ref<GameObject> gameMaster;
  Ease textEase = Ease::OutBack;
  Color progressColor = Color::white();
  // The looks of the pieces; index 0 is always unlocked.
  std::vector<Sprite> sliceCollection;
  // The collection: the entry template (a button with the children "Slice", "AdIcon" and
  // "WatchAdRemainder"), the scroll list whose content gets one entry per look, the screen, the
  // look-unlocked screen (its child "SliceImage" shows the look) and the toast for short messages.
  Ref<GameObject> collectionItemPrefab;
  Ref<ScrollRect> collectionScrollRect;
  Ref<GameObject> collectionScreen;
  Ref<GameObject> sliceUnlockedScene;
  Ref<Toast> toast;
  // The developer keys O, Q and U act only when this is on; escape always quits.
  bool developerKeys = false;

  // --- state
  int fullScore = 0;
  Turn currentTurn;
  Turn nextTurn;
  Ref<Slice> currentSlice;
  Ref<Slice> nextSlice;
  Sprite currentSliceSprite;
  // Out of moves: slots ignore taps until the next game.
  bool hasNoMove = false;
  // Continues asked for in this game; every new game starts it at 0.
  int numWatchAdToContinue = 0;
  // The collection: a rewarded video is pending for look sliceItemIndexClickToUnlock; the look last
  // unlocked by level progress (0 until one is).
  bool sliceItemClickToUnlock = false;
  int sliceItemIndexClickToUnlock = 0;
  int justUnlockedSlice = 0;
  // Time left on the continue clock.
  float clockTime = 0.f;
  // A rewarded video was asked for a continue (cleared when its result arrives).
  bool continueClick = false;
  Coroutine clockCoroutine;

  // --- extension points
  // The end of start-up, once the board is laid out (the banner is asked for here).
  Event<> onStartupFinished;
  // The pause button, before the pause screen fades in (an interstitial is asked for here).
  Event<> onPauseClicked;
  // The level-change call: first step, before the level-complete screen is hidden.
  Event<> onLevelChangeBegin;
  // The level-change call, right after the new game at the new level (look unlocks).
  Event<int> onLevelGameSetUp;
  // The level-change call, last step (the progress report).
  Event<int> onLevelChanged;
  // The application's pause state changed (true: paused).
  Event<bool> onApplicationPauseChanged;
  // The home screen's play button (the tutorial advances here).
  Event<> onPlayHomeClicked;
  // A landing that cleared slots, after its own feedback (the review check).
  Event<> onClearingLanding;
  // Feedback asked for by placements and buttons (sound and haptics play here).
  Event<Feedback> onFeedback;
  // A clearing emptied a neighbouring slot (the one-time hint screen).
  Event<> onHintScreenRequested;
  // The developer key U (the look-unlocked screen), when developerKeys is on.
  Event<> onUnlockedScreenKey;
  // Asked on every slot tap; false ignores the tap (the tutorial points at one slot at a time).
  std::function<bool(const Slot&)> tapGate;

  MainController();

  // The stored level score; writing stores it, shows it, refreshes the fill and completes the level
  // when it reaches the goal.
  [[nodiscard]] int Score() const;
  void SetScore(int value);
  // The stored level; writing stores it and shows it and the next one.
  [[nodiscard]] int CurrentLevel() const;
  void SetCurrentLevel(int value);

  // True when some slot, asked in ring order, takes the turn.
  [[nodiscard]] bool HasMove(const Turn& aTurn) const;
  // The first slot (in ring order) that takes the turn, or -1.
  [[nodiscard]] int FirstSlotFor(const Turn& aTurn) const;

  [[nodiscard]] Turn GetNewTurn();
  void SubmitSlice(SliceType type, int angle) { generator_.SubmitSlice(type, angle); }
  [[nodiscard]] bool CheckSlice(int angle) const { return generator_.CheckSlice(angle); }
  [[nodiscard]] int GetOtherSliceAngle(int angle) { return generator_.GetOtherSliceAngle(angle); }
  [[nodiscard]] static constexpr int SliceCheckCount() { return TurnGenerator::SliceCheckCount(); }
  [[nodiscard]] const TurnGenerator& generator() const { return generator_; }
  // Where the turn generator draws from (the engine's seeded Random unless a test sets another).
  void SetRandomSource(IRandomSource& random) { generator_.SetRandomSource(random); }

  // After a landing: the coming piece becomes current, a new one comes up, and the player is out of
  // moves when no slot takes the new current piece.
  void NextTurn();
  // Makes the current piece at the centre (at zero scale, grown by its appearance) and the coming
  // piece sliding in beside it, from currentTurn and nextTurn.
  void ShowTurn();
  void OutofMove();
  void SetupNewGame();
  // The board as it would be saved now.
  [[nodiscard]] SavedData BuildSavedData() const;
  // The quit-time save: the board in progress, or a reset score and no board when out of moves.
  void OnQuitGame();

  // --- the continue offer
  // The Continue button: asks for a rewarded video while the clock runs (no video: a new game).
  void OnContinue();
  void ShowContinueScreen();
  void CloseContinueScreen();
  // For a closed-video notification: restarts the clock of an offer still up. Nothing subscribes it.
  void HandleRewardBasedVideoClosed(bool isRewarded);
  // The offer is up with time on its clock and no video is on its way (after a video that did not
  // grant the reward the offer is up again, its clock stopped, and Continue may be tapped again).
  [[nodiscard]] bool isContinueOffered() const;

  // --- buttons
  void OnPauseClick();
  void OnPauseClose();
  void OnHomeClick();
  void OnPlayHomeClick();
  void OnReplayClick();
  void OnRateClick();

  // --- the slice collection (MainControllerCollection.cpp)
  static constexpr const char* AD_NOT_AVAILABLE = "Ad is not available at the moment";
  static constexpr float AD_NOT_AVAILABLE_SECONDS = 1.5f;
  static constexpr const char* ITEM_SLICE_CHILD = "Slice";
  static constexpr const char* ITEM_AD_ICON_CHILD = "AdIcon";
  static constexpr const char* ITEM_REMAINDER_CHILD = "WatchAdRemainder";
  static constexpr const char* UNLOCKED_IMAGE_CHILD = "SliceImage";
  // Entry i is named "SliceItem" + i, so scripts reach it.
  static constexpr const char* ITEM_NAME_PREFIX = "SliceItem";
  void OnCollectionButtonClick();
  void OnCollectionBackClick();
  void OnCollectionItemClick(int index);
  void OnUseItClick();
  void OnLaterClick();
  // Makes one entry per look under the scroll list's content, in look order (once, at start-up).
  void CreateSliceCollection();
  // Entry i shows the look when it is unlocked, else the ad icon and the videos still needed.
  void UpdateSliceItemUI(int index);
  // Stores and applies look i to the current piece and every piece on the board.
  void ChangeCurrentSliceSprite(int index);
  // The lowest locked look, or -1 when every look is unlocked.
  [[nodiscard]] int GetLockedSlice() const;
  void ShowSliceUnlockedScene();
  void CloseSliceUnlockedScene();
  // The completion callback of every rewarded video the game asks for: a granted continue when one
  // was asked for, else a video towards a look.
  void HandleRewardBasedVideoRewarded(bool isRewarded);

  // --- feedback and hint (raised as events for the sound, haptics and hint features)
  void ShowHitsScreen();
  void PlayButton();
  void PlayAddToSlot();
  void PlayExplosion();
  void LightVibration();
  void HeavyVibration();

  // The share of the level's goal reached: stored score ÷ fullScore, in single precision.
  [[nodiscard]] float ProgressFill() const;
  // True from reaching the goal until the level-change call has run.
  [[nodiscard]] bool isLevelChangePending() const { return levelChangePending_; }
  // Counts new games; a placement started in an earlier game is void.
  [[nodiscard]] unsigned gameNumber() const { return gameNumber_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void CompleteLevel();
  // The ads the game asks for, through the current manager; each only when the manager has a unit
  // of that format.
  static void AskForBanner();
  static void AskForInterstitial();
  [[nodiscard]] static bool IsRewardedVideoLoaded();
  void StartClock();
  void StopClock();
  Routine ContinueClock();
  // One frame of the continue clock: its time goes down by the frame's delta unless an ad covers the game.
  static void CountClockDown(void* controller);
  void GrantContinue();
  void LevelChange();
  // What follows running out of moves, OUT_OF_MOVE_DELAY later: the screen goes, an interstitial is
  // asked for, and the continue offer opens when a video is loaded and continues remain, else a new
  // game starts.
  void AfterOutOfMove();
  // Restores the saved board or deals a fresh pair of turns, then shows them.
  void LayOutBoard();
  // The collection's steps at the level change, right after the new game: a look unlocks every
  // unlockSliceInEvery_xx_Level completed levels.
  void UnlockSliceForLevel(int level);
  // A granted video counts towards the look it was asked for.
  void UnlockSliceByVideo();
  // The collection's ad calls, with empty names and placements, never forced.
  [[nodiscard]] bool CollectionVideoLoaded() const;
  void AskCollectionVideo();
  void AskCollectionInterstitial();
  void ShowScore(int value);
  void ShowOverlay(GameObject* screen);
  void FadeIn(GameObject* screen);
  void FadeOut(GameObject* screen);

  TurnGenerator generator_;
  bool levelChangePending_ = false;
  // A continue video was asked for and its result has not come yet.
  bool continueVideoPending_ = false;
  // The saved board was restored or a fresh one dealt (LAYOUT_DELAY after start).
  bool boardLaidOut_ = false;
  unsigned gameNumber_ = 0;
  // Game time at which the game at the current level began (0 for a board restored at start-up).
  float levelStartTime_ = 0.f;
  static inline Ref<GameObject> masterObject_;
};

}  // namespace sixths
