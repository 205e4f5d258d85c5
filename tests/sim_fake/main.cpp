// The simulator with the tests' stand-in player instead of the game: for the tests of the binary
// itself (MPI ranks, signals) without the cost of playing the real game.
#include <string_view>
#include <vector>

#include "sim/FakePlayer.h"
#include "sim/Simulate.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return sixths::sim::Simulate(args, sixths::sim::FakePlayer);
}
