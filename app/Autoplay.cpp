#include "app/Autoplay.h"

#include <fmt/format.h>

#include "game/MainController.h"
#include "game/Slice.h"
#include "game/Slot.h"
#include "game/Tutorial.h"

namespace sixths {

void Autoplay::Start() { StartCoroutine(PlayEveryFrame()); }

Routine Autoplay::PlayEveryFrame() {
  while (!Done()) {
    co_await EndOfFrame{};
    Step();
  }
}

void Autoplay::Step() {
  MainController* controller = MainController::instance.Get();
  if (controller == nullptr || Done()) return;

  if (controller->hasNoMove) {
    if (!outOfMoves_) {
      outOfMoves_ = true;
      ++finished_;
      const GameResult result{finished_, controller->CurrentLevel(), controller->Score(), turns_};
      turns_ = 0;
      if (onGameOver) onGameOver(result);
    }
    return;
  }
  outOfMoves_ = false;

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
