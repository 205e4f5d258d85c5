/*
 * Works out where persistent files go and takes a process lock on such a folder. Get returns the
 * folder passed to Set, or else works out Default anew on each call, and Ensure creates the result
 * on disk. Get, Set and Reset share one State behind a mutex. Acquire opens the lock file in a
 * folder that must already exist, then hands the locked descriptor to a DataDirectoryLock, which
 * closes it on destruction.
 */
#include "platform/engine/DataDirectory.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  // home may end up pointing into this buffer, so it has to live until the path is built.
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

Result<DataDirectoryLock> DataDirectoryLock::Acquire(const std::filesystem::path& directory) {
  const std::filesystem::path file = directory / LOCK_FILE_NAME;
  short kind = F_WRLCK;
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
    kind = F_RDLCK;
    fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // No lock file to share: this succeeds with fd -1, an object that holds no lock.
    if (fd < 0 && errno == ENOENT) return DataDirectoryLock(-1);
  }
  if (fd < 0) {
    return Error{fmt::format("cannot lock the data directory {}: {}", directory.string(), std::strerror(errno))};
  }
  struct flock lock {};
  lock.l_type = kind;
  lock.l_whence = SEEK_SET;
  // F_SETLK fails at once instead of waiting. The lock belongs to the process: a second Acquire in
  // the same process would succeed, and closing any descriptor of the file drops the lock, so keep
  // one lock object per folder.
  if (fcntl(fd, F_SETLK, &lock) != 0) {
    // Kept before the next fcntl and close can change errno.
    const int reason = errno;
    struct flock holder {};
    holder.l_type = kind;
    holder.l_whence = SEEK_SET;
    // The holder may have let go since the refusal; then F_UNLCK comes back and the message gives
    // no process id.
    const bool known = fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK;
    close(fd);
    if (reason != EACCES && reason != EAGAIN) {
      return Error{fmt::format("cannot lock the data directory {}: {}", directory.string(), std::strerror(reason))};
    }
    return Error{fmt::format("the data directory {} is in use by another sixths ({}); quit that one first, or "
                             "give this one another --data-dir",
                             directory.string(), known ? fmt::format("process {}", holder.l_pid) : "another process")};
  }
  if (kind == F_WRLCK) {
    // For people looking at the folder; the lock itself is what counts.
    const std::string pid = fmt::format("{}\n", getpid());
    // Emptied only once the lock is held, so a refused start leaves the holder's note alone.
    // Without the truncation, 678 written over 12345 would leave a stray 5 on a second line.
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
      // The lock holds without the note.
    }
  }
  return DataDirectoryLock(fd);
}

DataDirectoryLock::DataDirectoryLock(DataDirectoryLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

DataDirectoryLock& DataDirectoryLock::operator=(DataDirectoryLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    // Gives up ownership, so the descriptor is closed once, by this object.
    other.fd_ = -1;
  }
  return *this;
}

DataDirectoryLock::~DataDirectoryLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace sixths
