// sixths_simulate: many simulated players through the real game and kit (`sixths simulate` runs it).
#include <string_view>
#include <vector>

#include "sim/PlayerRun.h"
#include "sim/Simulate.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return sixths::sim::Simulate(args, sixths::sim::RunPlayer);
}
