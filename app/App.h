// The application runner: from parsed options to an exit status. It prepares the data directory,
// runs `sixths prefs` commands, loads the settings, installs the preferences file, builds the game
// scene and drives the frame loop until the time is up or a quit is asked for, then quits cleanly.
#pragma once

#include <functional>
#include <future>
#include <memory>

#include "app/GameScene.h"
#include "app/NetworkServices.h"
#include "app/Options.h"
#include "app/Settings.h"
#include "app/WindowSession.h"
#include "platform/engine/Result.h"
#include "platform/engine/SqlitePrefsStore.h"

namespace sixths {

class App {
 public:
  static constexpr int EXIT_OK = 0;
  // The run went through, but a screenshot the script asked for could not be written.
  static constexpr int EXIT_SCREENSHOT_FAILED = 1;

  using SceneBuilder = std::function<void(const Settings&)>;

  // buildScene makes the game scene's objects (GameScene::Build; tests pass their own).
  explicit App(Options options, SceneBuilder buildScene = GameScene::Build)
      : options_(std::move(options)), buildScene_(std::move(buildScene)) {}

  // Everything the program does after parsing its arguments; returns the exit status.
  [[nodiscard]] int Run();

  // Changes the settings after they are read and checked, before anything uses them (the simulator
  // plays each player's variant, demand and network this way).
  void AdjustSettings(std::function<void(Settings&)> adjust) { adjustSettings_ = std::move(adjust); }

 private:
  // The frame loop: a manual clock stepped as fast as possible when headless, else the real clock
  // paced to the frame rate. Ends when --seconds of clock time have passed, Application::Quit is
  // called or SIGINT/SIGTERM arrives; then the quit path: OnApplicationQuit to every behaviour,
  // the world torn down (OnDisable, OnDestroy), the preferences saved.
  [[nodiscard]] int RunGame(const Settings& settings, NetworkServices& network, std::unique_ptr<WindowSession>& session);
  // The game's clock (manual when headless or autoplaying) and its window, or the null back-ends.
  [[nodiscard]] Result<std::unique_ptr<WindowSession>> OpenWindow(const Settings& settings);
  [[nodiscard]] double FrameStep(const Settings& settings) const;
  // Waits for the preferences file that Run started opening (or takes the store handed in) and makes
  // it the store; the error names the file. Nothing to do for autoplay, which plays without a file.
  [[nodiscard]] Result<void> InstallPrefs();

  Options options_;
  SceneBuilder buildScene_;
  std::function<void(Settings&)> adjustSettings_;
  std::future<Result<std::unique_ptr<SqlitePrefsStore>>> prefsOpening_;
  // The store Options::keptPrefs handed in, until InstallPrefs installs it.
  std::unique_ptr<PrefsStore> keptPrefs_;
};

}  // namespace sixths
