/*
 * Writes the bytes to a temporary file, syncs it, renames it over the target and then syncs the
 * folder. Once the temporary file is open, a failure up to and including the rename removes it and
 * returns the system's reason. The order matters: a rename ahead of the sync could leave the
 * target's name on unwritten content after a crash.
 */
#include "platform/engine/AtomicFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace sixths {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part: of 10 bytes with 4 taken, the next round offers the remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

Result<void> AtomicFile::Replace(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path directory = path.parent_path();
  std::error_code ec;
  if (!directory.empty()) std::filesystem::create_directories(directory, ec);
  if (ec) return Error{fmt::format("{}: cannot create its folder: {}", path.string(), ec.message())};

  // Unique per process and call, so two writers never share a temporary file.
  static std::atomic<unsigned> serial{0};
  std::filesystem::path temp = path;
  // For a.txt, the first call in process 812 makes a.txt.812.0.tmp, in the target's own folder
  // because rename cannot cross file systems.
  temp += fmt::format(".{}.{}.tmp", ::getpid(), serial.fetch_add(1));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Error{fmt::format("{}: cannot be written: {}", path.string(), std::strerror(errno))};
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Saved now, as close and unlink may overwrite errno.
  const int writeError = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    return Error{fmt::format("{}: cannot be written: {}", path.string(), std::strerror(writeError))};
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temp.c_str());
    return Error{fmt::format("{}: cannot be replaced: {}", path.string(), std::strerror(renameError))};
  }
  // The rename itself reaches the disk only with its folder.
  const int dirFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

}  // namespace sixths
