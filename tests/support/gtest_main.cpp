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
  // Without a session bus, opening a window makes the message-bus library fork a launcher from a
  // process that already runs threads; under the address sanitizer such a fork can deadlock in the
  // allocator. Tests never need the bus, so a machine without one gets none.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  return RUN_ALL_TESTS();
}
