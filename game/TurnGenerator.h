// Chooses the next piece: mostly single sixths at positions that avoid one both previous pieces
// covered, rarely a two- or three-sixth piece where it fits now. MainController owns one, forwards its
// GetNewTurn/SubmitSlice/CheckSlice/GetOtherSliceAngle to it and empties it at every new game.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "game/IRandomSource.h"
#include "game/Turn.h"

namespace sixths {

class TurnGenerator {
 public:
  // Rolls above this try a three-sixth piece.
  static constexpr float SLICE3_ROLL = 0.99f;
  // Rolls in (SLICE2_ROLL_MIN, SLICE2_ROLL_MAX] try a two-sixth piece.
  static constexpr float SLICE2_ROLL_MAX = 0.98f;
  static constexpr float SLICE2_ROLL_MIN = 0.96f;
  // Larger pieces are tried at these many first positions (0 to 4; 5 is never a candidate).
  static constexpr int CANDIDATE_COUNT = 5;
  // Draws GetOtherSliceAngle makes before it takes the last one as it is.
  static constexpr int OTHER_ANGLE_DRAWS = 6;
  // Pieces the memory keeps, at every level.
  static constexpr int SLICE_CHECK_COUNT = 2;
  static constexpr const char* ROLL_LOG_PREFIX = "random roll = ";

  // The positions one generated piece covers, angle first.
  struct Covered {
    std::array<int, 3> positions{};
    int count = 0;
  };

  // Answers whether some slot of the board can take the turn now.
  using HasMoveFn = std::function<bool(const Turn&)>;

  // The source must outlive the generator.
  explicit TurnGenerator(IRandomSource& random) : random_(&random) {}

  void SetRandomSource(IRandomSource& random) { random_ = &random; }

  // Generates one piece against the board as it is now, records it in the memory and writes the
  // roll to the log. A single sixth is returned whether or not it fits anywhere.
  [[nodiscard]] Turn GetNewTurn(const HasMoveFn& hasMove);

  // Records a generated piece, forgetting the oldest once SLICE_CHECK_COUNT are held.
  void SubmitSlice(SliceType type, int angle);
  // True when fewer than SLICE_CHECK_COUNT remembered positions equal `angle`.
  [[nodiscard]] bool CheckSlice(int angle) const;
  // `angle` if it passes CheckSlice; otherwise the first of up to six draws that passes, or the
  // sixth draw as it is.
  [[nodiscard]] int GetOtherSliceAngle(int angle);

  [[nodiscard]] static constexpr int SliceCheckCount() { return SLICE_CHECK_COUNT; }

  // Forgets every remembered piece (a new game; the memory is never saved).
  void Clear() { _sliceSequence.clear(); }
  [[nodiscard]] const std::vector<Covered>& SliceSequence() const { return _sliceSequence; }

 private:
  IRandomSource* random_;
  std::vector<Covered> _sliceSequence;
};

}  // namespace sixths
