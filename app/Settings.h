// The application's settings: one JSON file (config/settings.json unless --config names another)
// made of typed sections. A file that cannot be read or parsed, or holds a wrong value, is an error
// naming the file (with line and column for a syntax error); unknown keys are logged and ignored.
// To add a section: a struct with Read(SettingsReader&) in app/settings/, a member here, and one
// line in Settings::Read.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/settings/AdsSection.h"
#include "app/settings/ApplicationSection.h"
#include "app/settings/KitSection.h"
#include "app/settings/RuntimeSection.h"
#include "app/settings/SceneSection.h"
#include "app/settings/SdkSection.h"
#include "app/settings/ServersSection.h"
#include "app/settings/WindowSection.h"
#include "platform/engine/Result.h"

namespace sixths {

class Settings {
 public:
  static constexpr std::string_view FILE_NAME = "settings.json";

  ApplicationSection application;
  RuntimeSection runtime;
  SceneSection scene;
  AdsSection ads;
  ServersSection servers;
  SdkSection sdk;
  KitSection kit;
  WindowSection window;

  // Sections keep their defaults for keys the file leaves out. Each unknown key gives one error log
  // line naming the file and the key path.
  [[nodiscard]] static Result<Settings> Load(const std::filesystem::path& file);
  // Load for text already in memory; fileName names it in messages.
  [[nodiscard]] static Result<Settings> Parse(std::string_view text, std::string_view fileName);

  // The default settings file: config/settings.json beside the executable (a build or an unpacked
  // tree), else share/sixths/config/settings.json beside the executable's bin folder (an installed
  // tree), else in the source tree the program was built from. An error lists every place looked at.
  [[nodiscard]] static Result<std::filesystem::path> DefaultFile();
  // DefaultFile for an executable in `programFolder` built from a tree whose config folder is
  // `sourceConfigFolder`.
  [[nodiscard]] static Result<std::filesystem::path> FindDefaultFile(const std::filesystem::path& programFolder,
                                                                     const std::filesystem::path& sourceConfigFolder);

 private:
  void Read(SettingsReader& reader);
};

}  // namespace sixths
