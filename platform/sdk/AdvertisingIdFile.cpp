/*
 * LoadOrCreate alternates between Read and Create, both of which use an empty string to say that
 * the other should have its turn. Read accepts a short file holding one UUID, while Create writes
 * a new id to a temporary file and links it to the final name. Errors end the loop at once and go
 * to the caller. No state is kept between calls except the path, so each call goes back to the
 * disk.
 */
#include "platform/sdk/AdvertisingIdFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace sixths {

namespace {

// A well-formed file is 36 characters and a line end; anything much longer is not an id.
constexpr std::size_t MAX_FILE_BYTES = 256;
constexpr std::size_t UUID_LENGTH = 36;
constexpr std::array<std::size_t, 4> HYPHEN_AT = {8, 13, 18, 23};
// How often a freshly made file can lose the race to another process and still be read back.
constexpr int CREATE_ATTEMPTS = 3;

std::string ErrnoText(int error) { return std::generic_category().message(error); }

bool IsHyphenPosition(std::size_t i) {
  for (std::size_t at : HYPHEN_AT) {
    if (i == at) return true;
  }
  return false;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string_view TrimTrailingSpace(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// write() may take fewer bytes than asked: if 20 of 37 go out, the loop sends the other 17. An
// interrupted call is repeated, and other errors stay in errno for the caller.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string AdvertisingIdFile::NewId() {
  std::random_device device;
  std::array<unsigned char, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t word = device();
    // Each 32-bit word fills four bytes, lowest first: 0x11223344 becomes 44 33 22 11.
    for (std::size_t b = 0; b < 4; ++b) bytes[i + b] = static_cast<unsigned char>(word >> (8 * b));
  }
  // The top four bits are replaced and the rest stay random: 0xAB becomes 0x4B.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  // Two bits are fixed here, so this byte's first digit is 8, 9, a or b: 0xFF becomes 0xBF.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string text;
  text.reserve(UUID_LENGTH);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Positions count the hyphens already written: four bytes reach length 8, and after that
    // hyphen two more bytes reach 13.
    if (IsHyphenPosition(text.size())) text += '-';
    text += fmt::format("{:02x}", bytes[i]);
  }
  return text;
}

bool AdvertisingIdFile::IsWellFormed(std::string_view text) {
  if (text.size() != UUID_LENGTH) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHyphenPosition(i) ? text[i] != '-' : !IsHexDigit(text[i])) return false;
  }
  return true;
}

Result<std::string> AdvertisingIdFile::LoadOrCreate() const {
  for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
    auto read = Read();
    // An empty value can only mean a missing file, because Read reports an existing but empty file
    // as an error.
    if (!read || !read.Value().empty()) return read;
    auto created = Create();
    if (!created || !created.Value().empty()) return created;
  }
  return Error{fmt::format("advertising id file {} keeps appearing and vanishing", path_.string())};
}

Result<std::string> AdvertisingIdFile::Read() const {
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::string();
    return Error{fmt::format("cannot read advertising id file {}: {}", path_.string(), ErrnoText(errno))};
  }
  std::string content;
  std::array<char, MAX_FILE_BYTES + 1> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return Error{fmt::format("cannot read advertising id file {}: {}", path_.string(), ErrnoText(error))};
    }
    if (got == 0) break;
    content.append(buffer.data(), static_cast<std::size_t>(got));
    // Reading stops once the limit is passed, so a huge file is not loaded whole.
    if (content.size() > MAX_FILE_BYTES) break;
  }
  ::close(fd);
  const std::string_view text = TrimTrailingSpace(content);
  // The size test uses the untrimmed content, so an id followed by 300 blank lines is refused even
  // though the trimmed text is well formed.
  if (content.size() > MAX_FILE_BYTES || !IsWellFormed(text)) {
    return Error{fmt::format(
        "advertising id file {} does not hold an id (a UUID such as "
        "123e4567-e89b-42d3-a456-426614174000); it is left as it is: repair or remove it",
        path_.string())};
  }
  return std::string(text);
}

Result<std::string> AdvertisingIdFile::Create() const {
  const std::filesystem::path directory = path_.parent_path();
  std::error_code ec;
  // A directory that already exists is no error, and a bare file name has no parent to create.
  if (!directory.empty()) std::filesystem::create_directories(directory, ec);
  if (ec) {
    return Error{fmt::format("cannot create the data directory {}: {}", directory.string(), ec.message())};
  }

  std::string id = NewId();
  // The temporary name is unique per attempt, so concurrent writers never share a file.
  std::filesystem::path temp = path_;
  // The temporary file sits beside the final one because link() cannot cross file systems.
  temp += fmt::format(".{}.{}.tmp", ::getpid(), NewId().substr(0, HYPHEN_AT[0]));
  // O_EXCL makes the open fail rather than reuse an existing file, and the mode gives access to
  // the owner alone.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    return Error{fmt::format("cannot write advertising id file {}: {}", temp.string(), ErrnoText(errno))};
  }
  // The data is flushed before the link, so the final name is not given to content that a crash
  // could still lose.
  const bool written = WriteAll(fd, id + "\n") && ::fsync(fd) == 0;
  // Saved before close() and unlink(), which may change errno.
  const int writeError = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    return Error{fmt::format("cannot write advertising id file {}: {}", temp.string(), ErrnoText(writeError))};
  }

  // link() puts the finished file in place atomically and, unlike rename(), never replaces a file
  // that another process made in the meantime.
  const int linked = ::link(temp.c_str(), path_.c_str());
  const int linkError = errno;
  ::unlink(temp.c_str());
  if (linked != 0) {
    if (linkError == EEXIST) return std::string();  // lost the race: the caller reads the winner's id
    return Error{fmt::format("cannot create advertising id file {}: {}", path_.string(), ErrnoText(linkError))};
  }
  // Flushing the directory makes the new name itself durable. A failure here is ignored, since the
  // id is already in place and readable.
  const int dirFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return id;
}

}  // namespace sixths
