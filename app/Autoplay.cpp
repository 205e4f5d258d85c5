#include "app/Autoplay.h"

#include <fmt/format.h>

#include "game/MainController.h"
#include "game/Slice.h"
#include "game/Slot.h"
#include "game/Tutorial.h"
#include "platform/sdk/DesktopInAppReview.h"
#include "platform/sdk/ads/DesktopMediationSdk.h"

namespace sixths {

void Autoplay::Start() {
  sdk_ = std::dynamic_pointer_cast<DesktopMediationSdk>(IMediationSdk::Current());
  StartCoroutine(PlayEveryFrame());
}

bool Autoplay::WatchAd() {
  const std::shared_ptr<DesktopMediationSdk> sdk = sdk_.lock();
  if (!sdk) return false;
  const AdSimulationState state = sdk->State();
  if (!state.fullscreen) return false;
  // The ad covers the game: close it once its close button is there and, for a rewarded one, the
  // reward has been granted.
  const AdSimulationState::Fullscreen& ad = *state.fullscreen;
  const bool watched = ad.closeInSeconds <= 0.0 && (ad.format != AdFormat::Rewarded || ad.rewardGranted);
  if (watched) sdk->UserClose();
  return true;
}

Routine Autoplay::PlayEveryFrame() {
  while (!Done()) {
    co_await EndOfFrame{};
    Step();
  }
}

void Autoplay::Step() {
  MainController* controller = MainController::instance.Get();
  if (controller == nullptr || Done()) return;

  if (WatchAd()) return;
  // The store's review card, when it comes up, is closed without rating: a simulated player has no
  // opinion to give, and the card would otherwise wait for ever.
  if (DesktopInAppReview& review = DesktopInAppReview::Shared(); review.Shown()) {
    (void)review.NotNow();
    return;
  }

  if (controller->hasNoMove) {
    if (!outOfMoves_) {
      outOfMoves_ = true;
      pending_ = GameResult{0, controller->CurrentLevel(), controller->Score(), turns_};
      gameAtOutOfMoves_ = controller->gameNumber();
    }
    // The continue offer is always taken.
    if (controller->isContinueOffered()) controller->OnContinue();
    return;
  }
  if (outOfMoves_) {
    outOfMoves_ = false;
    // A new game means the last one ended; the same game means it was continued.
    if (controller->gameNumber() != gameAtOutOfMoves_) {
      ++finished_;
      pending_.number = finished_;
      pending_.turns = turns_;
      turns_ = 0;
      if (onGameOver) onGameOver(pending_);
      if (Done()) return;
    }
  }

  if (Slot::isLocked || !controller->currentSlice) return;
  // A new player's first two pieces go where the tutorial points, after the play button starts it.
  Slot* target = nullptr;
  if (Tutorial* tutorial = Tutorial::Instance.Get(); tutorial != nullptr && tutorial->isShowingNow()) {
    if (tutorial->stage == 0) {
      controller->OnPlayHomeClick();
      return;
    }
    target = (tutorial->stage == 1 ? tutorial->_slot1 : tutorial->_slot2).Get();
  } else {
    const int index = controller->FirstSlotFor(controller->currentTurn);
    if (index >= 0) target = controller->slots[static_cast<std::size_t>(index)].Get();
  }
  if (target == nullptr) return;
  target->OnTap();
  if (Slot::isLocked) {
    ++turns_;
    ++totalTurns_;
  }
}

std::string Autoplay::Describe(const GameResult& result) {
  return fmt::format("game {}: level {}, score {}, turns {}", result.number, result.level, result.score, result.turns);
}

}  // namespace sixths
