// A small board scene for the game's tests: config, controller, six slots with their images and
// position markers, piece templates with one child per sixth, the overlays and the effect templates,
// on a fresh in-memory preferences store and the manual clock.
#pragma once

#include <string>
#include <vector>

#include "game/MainController.h"
#include "game/Slot.h"
#include "support/EngineFixture.h"

namespace sixths::testing {

class GameFixture : public EngineFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Assembles the scene; the controller starts in the next frame.
  void BuildScene();
  // Builds the scene and steps until the board is laid out.
  void StartGame();
  // Replaces both pieces with these turns, as if the generator had dealt them.
  void Deal(Turn current, Turn next = {SliceType::Slice1, 0});
  // Lays pieces into slot i without a placement (no score, no clearing).
  void Lay(int slot, const std::vector<SliceData>& pieces);
  // Taps slot i and steps past the flight.
  void Place(int slot);
  // Number of live scene objects with this name.
  [[nodiscard]] static int CountNamed(const std::string& name);
  // The texts of the live scene objects with this name, in creation order.
  [[nodiscard]] static std::vector<std::string> TextsNamed(const std::string& name);

  [[nodiscard]] MainController& controller() const { return *MainController::instance; }
  [[nodiscard]] Slot& slot(int i) const { return *controller().slots[static_cast<std::size_t>(i)]; }
  [[nodiscard]] int PieceCount(int i) const { return static_cast<int>(slot(i).slices.size()); }

  // Frames that cover the flight and the landing.
  static constexpr double AFTER_FLIGHT = Slot::FLIGHT_TIME + 1.0 / 30.0;
};

}  // namespace sixths::testing
