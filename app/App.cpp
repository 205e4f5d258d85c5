#include "app/App.h"

#include <fmt/format.h>

#include "app/CommandLine.h"
#include "app/PrefsTool.h"
#include "kit/core/CryptographyHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/DataDirectory.h"
#include "platform/engine/Debug.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SqlitePrefsStore.h"
#include "platform/sdk/DesktopAdvertisingIdPlugin.h"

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
  (void)settings;
  PlayerPrefs::Save();
  return EXIT_OK;
}

}  // namespace sixths
