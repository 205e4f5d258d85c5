// The application's persistent data folder: the home of stored preferences and of files the kit
// writes, and the working directory of programs the kit starts. The application sets it from
// --data-dir at start-up; unset, it is the desktop default below. Safe to read from any thread.
#pragma once

#include <filesystem>
#include <string_view>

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

// An advisory lock (fcntl) on a data directory, held for as long as this object lives: the running
// game holds it so that a second game on the same directory does not mix its progress with the
// first one's. `sixths prefs` does not take it. The lock is on the file LOCK_FILE_NAME in the folder,
// which also holds the holder's process id for people; the kernel drops the lock when the process
// ends however it ends, so a stale file never blocks anyone.
class DataDirectoryLock {
 public:
  static constexpr std::string_view LOCK_FILE_NAME = "sixths.lock";

  // Takes the lock. Fails when another process holds it, with a message naming the directory and that
  // process's id. In a folder that cannot be written, an existing lock file is locked for reading
  // (other read-only games may share it; a writing one is refused); without one no lock is taken, as
  // nothing can be saved there anyway.
  [[nodiscard]] static Result<DataDirectoryLock> Acquire(const std::filesystem::path& directory);

  DataDirectoryLock(DataDirectoryLock&& other) noexcept;
  DataDirectoryLock& operator=(DataDirectoryLock&& other) noexcept;
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;
  ~DataDirectoryLock();

 private:
  explicit DataDirectoryLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace sixths
