// The application's persistent data folder: the home of stored preferences and of files the kit
// writes, and the working directory of programs the kit starts. The application sets it from
// --data-dir at start-up; unset, it is the desktop default below. Safe to read from any thread.
#pragma once

#include <filesystem>

#include "platform/engine/Result.h"

namespace sixths {

class DataDirectory {
 public:
  // The folder in use: the one set, else Default().
  [[nodiscard]] static std::filesystem::path Get();
  static void Set(std::filesystem::path directory);
  // Back to Default(); for tests.
  static void Reset();

  // $XDG_DATA_HOME/sixths when XDG_DATA_HOME is an absolute path, else ~/.local/share/sixths.
  [[nodiscard]] static std::filesystem::path Default();

  // Get(), created with its parents when absent.
  [[nodiscard]] static Result<std::filesystem::path> Ensure();
};

}  // namespace sixths
