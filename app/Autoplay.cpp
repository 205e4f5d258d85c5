#include "app/Autoplay.h"

#include <fmt/format.h>

#include "game/MainController.h"
#include "game/Slice.h"
#include "game/Slot.h"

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
  const int index = controller->FirstSlotFor(controller->currentTurn);
  if (index < 0) return;
  controller->slots[static_cast<std::size_t>(index)]->OnTap();
  if (Slot::isLocked) {
    ++turns_;
    ++totalTurns_;
  }
}

std::string Autoplay::Describe(const GameResult& result) {
  return fmt::format("game {}: level {}, score {}, turns {}", result.number, result.level, result.score, result.turns);
}

}  // namespace sixths
