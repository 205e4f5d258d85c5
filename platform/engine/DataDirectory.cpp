#include "platform/engine/DataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include <fmt/format.h>

namespace sixths {

namespace {

constexpr const char* APP_FOLDER = "sixths";

struct State {
  std::mutex mutex;
  std::optional<std::filesystem::path> directory;
};

State& GetState() {
  static State state;
  return state;
}

}  // namespace

std::filesystem::path DataDirectory::Default() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / APP_FOLDER;
  const char* home = std::getenv("HOME");
  // No HOME (a service or a stripped environment): the account's home from the password database.
  passwd account{};
  passwd* found = nullptr;
  char buffer[4096];
  if ((home == nullptr || *home == '\0') && getpwuid_r(getuid(), &account, buffer, sizeof buffer, &found) == 0 &&
      found != nullptr) {
    home = found->pw_dir;
  }
  const std::filesystem::path base = home != nullptr && *home != '\0' ? home : ".";
  return base / ".local" / "share" / APP_FOLDER;
}

std::filesystem::path DataDirectory::Get() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  return state.directory ? *state.directory : Default();
}

void DataDirectory::Set(std::filesystem::path directory) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  state.directory = std::move(directory);
}

void DataDirectory::Reset() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  state.directory.reset();
}

Result<std::filesystem::path> DataDirectory::Ensure() {
  std::filesystem::path directory = Get();
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return Error{fmt::format("cannot create the data directory {}: {}", directory.string(), error.message())};
  return directory;
}

}  // namespace sixths
