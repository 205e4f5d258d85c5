#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TempDirectory.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // No test reads or writes the user's own game data, nor another test's: the default data directory
  // of this process and of the programs it starts is a fresh folder, removed at the end. Services
  // that remember across runs (preferences, the remote configuration's throttle) would otherwise
  // carry one test's state into the next.
  const sixths::TempDirectory dataHome;
  ::setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
  return RUN_ALL_TESTS();
}
