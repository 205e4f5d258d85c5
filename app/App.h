// The application runner: from parsed options to an exit status. It prepares the data directory,
// runs `sixths prefs` commands, loads the settings, installs the preferences file, builds the game
// scene and drives the frame loop until the time is up or a quit is asked for, then quits cleanly.
#pragma once

#include "app/Options.h"
#include "app/Settings.h"

namespace sixths {

class App {
 public:
  static constexpr int EXIT_OK = 0;

  explicit App(Options options) : options_(std::move(options)) {}

  // Everything the program does after parsing its arguments; returns the exit status.
  [[nodiscard]] int Run();

 private:
  [[nodiscard]] int RunGame(const Settings& settings);

  Options options_;
};

}  // namespace sixths
