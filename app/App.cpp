#include "app/App.h"

#include <fmt/format.h>

#include "app/CommandLine.h"
#include "app/PrefsTool.h"
#include "app/QuitSignals.h"
#include "app/WindowSession.h"
#include "kit/core/CryptographyHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/DataDirectory.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ManualClock.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/RealClock.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SqlitePrefsStore.h"
#include "platform/sdk/DesktopAdvertisingIdPlugin.h"
#include "platform/engine/Time.h"
#include "platform/render/FramePacer.h"

namespace sixths {

namespace {

int Fail(std::string_view message) {
  fmt::print(stderr, "sixths: {}\n", message);
  return CommandLine::EXIT_USAGE;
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

  if (options_.prefs) return PrefsTool::Run(*options_.prefs, dataDirectory.Value(), stdout, stderr);

  std::filesystem::path settingsFile;
  if (options_.configFile) {
    settingsFile = *options_.configFile;
  } else {
    auto found = Settings::DefaultFile();
    if (!found) return Fail(found.ErrorMessage());
    settingsFile = std::move(found).Value();
  }
  auto settings = Settings::Load(settingsFile);
  if (!settings) return Fail(settings.ErrorMessage());
  if (!settings.Value().kit.passDefault.empty()) CryptographyHelper::SetPassDefault(settings.Value().kit.passDefault);
  Application::SetIdentifier(settings.Value().application.packageId);
  DesktopAdvertisingIdPlugin::Shared().Configure(settings.Value().sdk.advertisingId.Options());

  auto store = SqlitePrefsStore::Open(dataDirectory.Value() / SqlitePrefsStore::FILE_NAME);
  if (!store) return Fail(store.ErrorMessage());
  PlayerPrefs::UseStore(std::move(store).Value());

  const int status = RunGame(settings.Value());
  PlayerPrefs::UseStore(nullptr);
  return status;
}

int App::RunGame(const Settings& settings) {
  const double frameStep = 1.0 / settings.runtime.framesPerSecond;
  if (options_.headless) {
    Engine::UseClock(std::make_unique<ManualClock>(frameStep));
  } else {
    Engine::UseClock(std::make_unique<RealClock>());
  }
  auto session = WindowSession::Open(options_, settings);
  if (!session) {
    fmt::print(stderr, "sixths: {}\n", session.ErrorMessage());
    return WindowSession::EXIT_NO_WINDOW;
  }
  if (options_.seed) Random::InitState(*options_.seed);
  Application::SetDataPath(DataDirectory::Get().string());

  const QuitSignals signals;
  SceneManager::RegisterScene(std::string(GameScene::NAME), [this, &settings] { buildScene_(settings); });
  SceneManager::LoadScene(GameScene::NAME);

  // Half a frame of slack, so that float rounding of the frame deltas neither adds nor drops a frame.
  const auto timeIsUp = [&] {
    return options_.seconds && Time::unscaledTimeAsDouble() + frameStep / 2 >= *options_.seconds;
  };
  while (!timeIsUp() && !Application::quitRequested() && !QuitSignals::Received()) {
    session.Value()->RunFrame();
  }

  // The quit path, the same for every way of ending.
  Application::NotifyQuit();
  const std::vector<std::string> failures = session.Value()->Finish();
  for (const std::string& failure : failures) fmt::print(stderr, "sixths: {}\n", failure);
  Engine::Reset();
  session.Value().reset();
  PlayerPrefs::Save();
  return failures.empty() ? EXIT_OK : EXIT_SCREENSHOT_FAILED;
}

}  // namespace sixths
