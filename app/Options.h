// What the command line asked for: the options of a game run, or a `sixths prefs` command. Filled by
// CommandLine and read by App; a new option adds a field here and a row in CommandLine's table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/PrefsStore.h"
#include "platform/graphics/SafeAreaInsets.h"
#include "platform/render/PixelGeometry.h"

namespace sixths {

class EmbeddedServerHost;
class Settings;

// `sixths prefs list|get KEY|set KEY VALUE [--int|--float|--string]|delete KEY`.
struct PrefsCommand {
  enum class Action { List, Get, Set, Delete };
  Action action = Action::List;
  std::string key;
  std::string value;
  // The kind flag of `set`; absent means: int if the value reads as one, else float, else string.
  std::optional<PrefKind> kind;
};

struct Options {
  bool help = false;
  // --trace-startup: print the time of each start-up step to the first frame (StartupTrace).
  bool traceStartup = false;
  // Manual clock, no window.
  bool headless = false;
  // Stop after this much game time; absent means run until quit.
  std::optional<double> seconds;
  // The seed of the engine's random numbers (Random::InitState).
  std::optional<std::uint32_t> seed;
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> configFile;
  std::optional<PrefsCommand> prefs;
  // --script FILE: timed input for a headless run (ScriptRunner).
  std::optional<std::filesystem::path> script;
  // --autoplay G: play G whole games with the simple policy, one line per game.
  std::optional<int> autoplay;
  // --window WxH: the window size in screen points, over the settings.
  std::optional<PixelSize> window;
  // --safe-area T,B,L,R: simulated insets in pixels, over the settings.
  std::optional<SafeAreaInsets> safeArea;
  // --find-class NAME: print the class a look-up by this name finds in this binary, and exit.
  std::optional<std::string> findClass;
  // A simulated player's run (no flag; the simulator sets it): on the manual clock, a frame with
  // requests or Firebase work outstanding waits until all of it is done, so that replies land at the
  // same game time on every run.
  bool waitForAnswers = false;
  // A simulated player's run: nothing reads the player's preference file while a session plays, and
  // a session cut short is a failed record whose file is thrown away, so the game keeps the file locked
  // to itself (its writes skip the file locks) and writes it at Save and at the quit only.
  bool prefsToItself = false;
  // A simulated player's run: the settings of configFile as already read and checked (every session
  // of a simulator's worker plays the same file); the run uses a copy instead of reading the file.
  std::shared_ptr<const Settings> settings;
  // A simulated player's run: the preference store its last session in the same data directory
  // handed back, open and loaded, installed instead of opening the file again; the run hands its
  // store back here at its end. Null (the default): the file is opened and closed by the run.
  std::unique_ptr<PrefsStore>* keptPrefs = nullptr;
  // A simulated player's run: the embedded server (when the settings want one up) is this host's,
  // kept running from one session to the next, instead of one started and stopped by the run.
  EmbeddedServerHost* embeddedServer = nullptr;
  // `sixths simulate ARGS...`: the arguments after "simulate", handed unread to the simulator binary.
  std::optional<std::vector<std::string>> simulate;
};

}  // namespace sixths
