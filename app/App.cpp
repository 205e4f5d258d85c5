#include "app/App.h"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/AdScriptCommands.h"
#include "app/AdShowScriptCommands.h"
#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/FacebookScriptCommands.h"
#include "app/GameScriptCommands.h"
#include "app/NetworkServices.h"
#include "app/PopupScriptCommands.h"
#include "app/ReviewScriptCommands.h"
#include "app/ScriptRunner.h"
#include "app/PrefsTool.h"
#include "app/QuitSignals.h"
#include "app/WindowSession.h"
#include "game/ExplosionEffect.h"
#include "kit/core/CryptographyHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/DataDirectory.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ManualClock.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/RealClock.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SqlitePrefsStore.h"
#include "platform/engine/StartupTrace.h"
#include "platform/sdk/DesktopAdvertisingIdPlugin.h"
#include "platform/sdk/DesktopFacebookSdk.h"
#include "platform/sdk/DesktopInAppReview.h"
#include "platform/engine/Time.h"
#include "platform/render/FramePacer.h"
#include "platform/sdk/DesktopNativePopups.h"
#include "platform/sdk/IApplicationInfo.h"
#include "platform/sdk/DesktopPackageManager.h"
#include "platform/sdk/ads/DesktopMediationSdk.h"

namespace sixths {

namespace {

int Fail(std::string_view message) {
  fmt::print(stderr, "sixths: {}\n", message);
  return CommandLine::EXIT_USAGE;
}

// Error lines to stderr; normal lines are dropped.
class ErrorLinesSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override {
    if (level == LogLevel::Error) fmt::print(stderr, "{}\n", text);
  }
  [[nodiscard]] bool TakesNormalLines() const override { return false; }
};

// An unseeded run still gets different games each time.
std::uint32_t SeedFromClock() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) ^ (static_cast<std::uint64_t>(ticks) >> 32));
}

// Reads and parses the whole script; a missing file or a malformed line is an error naming it.
Result<void> LoadScript(ScriptRunner& runner, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{fmt::format("script {}: cannot be read", path.string())};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Error{fmt::format("script {}: cannot be read", path.string())};
  if (auto error = runner.Load(text.str())) {
    return Error{fmt::format("script {}", ScriptRunner::Describe(path.string(), *error))};
  }
  return {};
}

}  // namespace

int App::Run() {
  if (options_.dataDir) {
    std::error_code ec;
    DataDirectory::Set(std::filesystem::absolute(*options_.dataDir, ec));
    if (ec) return Fail(fmt::format("data directory {}: {}", options_.dataDir->string(), ec.message()));
  }
  auto dataDirectory = DataDirectory::Ensure();
  if (!dataDirectory) return Fail(dataDirectory.ErrorMessage());
  StartupTrace::Mark("data directory ready");

  if (options_.prefs) return PrefsTool::Run(*options_.prefs, dataDirectory.Value(), stdout, stderr);
  // One game per data directory: a second one would mix its progress with the first one's. Autoplay
  // leaves the stored progress alone, so it needs no lock.
  std::optional<DataDirectoryLock> directoryLock;
  if (!options_.autoplay) {
    auto locked = DataDirectoryLock::Acquire(dataDirectory.Value());
    if (!locked) return Fail(locked.ErrorMessage());
    directoryLock.emplace(std::move(locked).Value());
  }

  std::filesystem::path settingsFile;
  if (options_.configFile) {
    settingsFile = *options_.configFile;
  } else {
    auto found = Settings::DefaultFile();
    if (!found) return Fail(found.ErrorMessage());
    settingsFile = std::move(found).Value();
  }
  Result<Settings> settings = options_.settings ? Result<Settings>(*options_.settings) : Settings::Load(settingsFile);
  if (!settings) return Fail(settings.ErrorMessage());
  if (adjustSettings_) adjustSettings_(settings.Value());
  if (!settings.Value().kit.passDefault.empty()) CryptographyHelper::SetPassDefault(settings.Value().kit.passDefault);
  Application::SetIdentifier(settings.Value().application.packageId);
  DesktopAdvertisingIdPlugin::Shared().Configure(settings.Value().sdk.advertisingId.Options());
  DesktopInAppReview::Shared().Configure(settings.Value().sdk.inAppReview.Options());
  StartupTrace::Mark("settings read");

  // The window opens before any other thread starts: once a process has a second thread, glibc locks
  // every stdio call, and the X input method's set-up reads its compose table a character at a time
  // (about 7 ms more before the first frame).
  auto session = OpenWindow(settings.Value());
  if (!session) {
    fmt::print(stderr, "sixths: {}\n", session.ErrorMessage());
    return WindowSession::EXIT_NO_WINDOW;
  }

  if (options_.autoplay) {
    // Autoplay starts from a fresh player every time and leaves the stored progress alone.
    PlayerPrefs::UseStore(nullptr);
  } else if (options_.keptPrefs != nullptr && *options_.keptPrefs) {
    // The file as the last session in this directory left it: open, checked and loaded already.
    keptPrefs_ = std::move(*options_.keptPrefs);
  } else {
    // The file opens on a thread of its own while the network services start and the scene is
    // prepared (a fresh file is milliseconds of writes and syncs); the scene, its first reader,
    // waits for it.
    const auto file = dataDirectory.Value() / SqlitePrefsStore::FILE_NAME;
    const auto sharing = options_.prefsToItself ? SqlitePrefsStore::Sharing::Exclusive : SqlitePrefsStore::Sharing::Shared;
    const auto durability = options_.prefsToItself ? SqlitePrefsStore::Durability::AtSave : SqlitePrefsStore::Durability::EachWrite;
    prefsOpening_ = std::async(std::launch::async | std::launch::deferred, [file, sharing, durability] {
      return SqlitePrefsStore::Open(file, SqlitePrefsStore::Access::ReadWrite, sharing, durability);
    });
  }

  auto network = NetworkServices::Start(settings.Value(), std::filesystem::absolute(settingsFile).parent_path(),
                                       options_.embeddedServer);
  if (!network) {
    PlayerPrefs::UseStore(nullptr);
    return Fail(network.ErrorMessage());
  }
  StartupTrace::Mark("network services started");
  const int status = RunGame(settings.Value(), *network.Value(), session.Value());
  network.Value().reset();
  if (options_.keptPrefs != nullptr) {
    *options_.keptPrefs = PlayerPrefs::TakeStore();
  } else {
    PlayerPrefs::UseStore(nullptr);
  }
  return status;
}

Result<void> App::InstallPrefs() {
  if (keptPrefs_) {
    PlayerPrefs::UseStore(std::move(keptPrefs_));
    return {};
  }
  if (!prefsOpening_.valid()) return {};
  auto store = prefsOpening_.get();
  if (!store) return Error{store.ErrorMessage()};
  PlayerPrefs::UseStore(std::move(store).Value());
  StartupTrace::Mark("preferences opened");
  return {};
}

Result<std::unique_ptr<WindowSession>> App::OpenWindow(const Settings& settings) {
  // Autoplay is a simulation: always on the manual clock, never in a window.
  if (options_.autoplay) options_.headless = true;
  if (options_.headless) {
    Engine::UseClock(std::make_unique<ManualClock>(FrameStep(settings)));
  } else {
    Engine::UseClock(std::make_unique<RealClock>());
  }
  auto session = WindowSession::Open(options_, settings);
  if (session) StartupTrace::Mark("window opened");
  return session;
}

double App::FrameStep(const Settings& settings) const {
  return options_.autoplay ? Autoplay::FRAME_STEP : 1.0 / settings.runtime.framesPerSecond;
}

int App::RunGame(const Settings& settings, NetworkServices& network, std::unique_ptr<WindowSession>& session) {
  const bool manualClock = options_.headless;
  const double frameStep = FrameStep(settings);
  ScriptRunner script;
  if (options_.script) {
    GameScriptCommands::Register(script);
    PopupScriptCommands::Register(script, DesktopNativePopups::Shared());
    ReviewScriptCommands::Register(script, DesktopInAppReview::Shared());
    AdScriptCommands::Register(script);
    AdShowScriptCommands::Register(script);
    FacebookScriptCommands::Register(script);
    session->scriptCommands().Register(script);
    auto loaded = LoadScript(script, *options_.script);
    if (!loaded) return Fail(loaded.ErrorMessage());
  }
  const std::uint32_t seed = options_.seed ? *options_.seed : SeedFromClock();
  Random::InitState(seed);
  // The simulated ad network draws from its own stream derived from the seed: the same seed replays
  // the same ads, and its draws never move the game's.
  auto mediation = std::make_shared<DesktopMediationSdk>(settings.ads.mediation.Model(seed));
  IMediationSdk::Install(mediation);
  if (manualClock) {
    // On the manual clock frames run far faster than the delivery thread is scheduled: each frame
    // waits (after the network's own step) for the reports it sent, so the handlers queue their work
    // for this frame's drain and the same seed gives the same ad log.
    std::weak_ptr<DesktopMediationSdk> weak = mediation;
    // Due never by itself: the SDK's own hook asks for the frames in which reports go out.
    Engine::AddPollHook(
        [weak] {
          if (auto sdk = weak.lock()) sdk->Drain();
        },
        [] { return FrameDue::Never(); });
  }
  IApplicationInfo::Install(std::make_shared<FixedApplicationInfo>(settings.application.companyName));
  IFacebookSdk::Install(std::make_shared<DesktopFacebookSdk>(DataDirectory::Get(), settings.sdk.facebook.Options()));
  IPackageManager::Install(std::make_shared<DesktopPackageManager>(settings.sdk.packageManager.Options()));
  if (options_.autoplay && !options_.seed) fmt::print(stderr, "sixths: autoplay seed {} (repeat with --seed {})\n", seed, seed);
  Application::SetDataPath(DataDirectory::Get().string());

  // Without a window nothing draws the clearing effects' particles.
  ExplosionEffect::SetBuildsParts(!options_.headless);
  const QuitSignals signals;
  if (auto prefs = InstallPrefs(); !prefs) return Fail(prefs.ErrorMessage());
  // A script drives the game like a developer at the keyboard: the developer keys are on for it.
  Settings sceneSettings = settings;
  if (options_.script) sceneSettings.application.developerKeys = true;
  std::shared_ptr<LogSink> errorsOnly;
  if (options_.autoplay) {
    // The game lines are the output: the game's own log (from the scene's wake-up on) goes away, its
    // errors stay on stderr.
    errorsOnly = std::make_shared<ErrorLinesSink>();
    Debug::ClearSinks();
    Debug::AddSink(errorsOnly);
  }
  SceneManager::RegisterScene(std::string(GameScene::NAME), [this, &sceneSettings] { buildScene_(sceneSettings); });
  SceneManager::LoadScene(GameScene::NAME);
  StartupTrace::Mark("game scene built");

  if (options_.script) {
    const double scriptStart = Time::unscaledTimeAsDouble();
    const bool endWithScript = !options_.seconds && !options_.autoplay;
    Engine::AddPollHook([&script, scriptStart, frameStep, endWithScript] {
      // Half a frame of slack, as for --seconds.
      const double elapsed = Time::unscaledTimeAsDouble() - scriptStart + frameStep / 2;
      script.Update(elapsed);
      if (endWithScript && script.Finished() && elapsed >= script.Duration()) Application::Quit();
    });
  }
  if (options_.autoplay) {
    auto* autoplay = GameObject::Create("Autoplay")->AddComponent<Autoplay>(*options_.autoplay);
    autoplay->onGameOver = [games = *options_.autoplay](const Autoplay::GameResult& result) {
      fmt::print("{}\n", Autoplay::Describe(result));
      if (result.number >= games) Application::Quit();
    };
  }
  network.AttachToFrameLoop(manualClock, options_.waitForAnswers);

  // Half a frame of slack, so that float rounding of the frame deltas neither adds nor drops a frame.
  const auto timeIsUp = [&] {
    return options_.seconds && Time::unscaledTimeAsDouble() + frameStep / 2 >= *options_.seconds;
  };
  const bool skipIdle = manualClock && settings.runtime.skipIdleFrames;
  const auto endsBefore = [&](double unscaledTime) {
    return options_.seconds && unscaledTime + frameStep / 2 >= *options_.seconds;
  };
  while (!timeIsUp() && !Application::quitRequested() && !QuitSignals::Received()) {
    if (skipIdle) {
      // At most a second's frames at a time, so that a signal is still seen promptly; a longer idle
      // stretch goes on skipping rather than stepping a frame in which nothing is due.
      const long chunk = static_cast<long>(1.0 / frameStep) + 1;
      while (Engine::SkipIdleFrames(chunk, endsBefore) == chunk && !QuitSignals::Received()) {
      }
      // A tween's callback in a frame the skip ran may have asked to quit: that frame was the last.
      if (Application::quitRequested()) break;
    }
    session->RunFrame();
  }

  // The quit path, the same for every way of ending.
  Application::NotifyQuit();
  const std::vector<std::string> failures = session->Finish();
  for (const std::string& failure : failures) fmt::print(stderr, "sixths: {}\n", failure);
  Engine::Reset();
  session.reset();
  PlayerPrefs::Save();
  if (errorsOnly) {
    Debug::ClearSinks();
    Debug::AddSink(std::make_shared<ConsoleLogSink>());
  }
  return failures.empty() ? EXIT_OK : EXIT_SCREENSHOT_FAILED;
}

}  // namespace sixths
