/*
 * Looks for an opener program in a PATH-style list and starts it on addresses that pass the web
 * address check. Finding and opening are separate steps: an object exists only once Find has seen
 * an executable file, and Open then uses that stored path without searching again. Open checks the
 * address itself, so callers need not do it first.
 */
#include "platform/process/DesktopUrlOpener.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

#include "platform/process/ChildProcess.h"

namespace sixths {

std::optional<DesktopUrlOpener> DesktopUrlOpener::Find(std::string_view searchPath) {
  std::size_t start = 0;
  while (start <= searchPath.size()) {
    auto end = searchPath.find(':', start);
    if (end == std::string_view::npos) end = searchPath.size();
    const std::string_view dir = searchPath.substr(start, end - start);
    // Set before the empty-entry check so that the continue still moves on. With "/a:/b" it goes
    // 0, 3, 6, and 6 is past the size of 5, which ends the loop.
    start = end + 1;
    // An empty entry means the working directory, which is no place to take a program from.
    if (dir.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(dir) / PROGRAM;
    std::error_code error;
    // A directory can pass the X_OK test too, hence the regular file check. The error_code
    // overload keeps an unreadable or missing entry from throwing.
    if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
      return DesktopUrlOpener(candidate);
    }
  }
  return std::nullopt;
}

std::optional<DesktopUrlOpener> DesktopUrlOpener::FindOnPath() {
  const char* path = std::getenv("PATH");
  return Find(path != nullptr ? path : "");
}

bool DesktopUrlOpener::IsWebAddress(std::string_view url) {
  for (std::string_view scheme : {"https://", "http://"}) {
    if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) {
      // No control characters: an address with a line break is no address.
      for (const char c : url) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as control
        // characters without the cast.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
      }
      return true;
    }
  }
  return false;
}

Result<void> DesktopUrlOpener::Open(const std::string& url) const {
  if (!IsWebAddress(url)) return Error{"not a web address (only http and https addresses are opened)"};
  auto child = ChildProcess::Start(program_.string(), {url}, "/", ChildProcess::Output::Discard);
  if (!child) return Error{child.ErrorMessage()};
  child.Value().Detach();
  return {};
}

}  // namespace sixths
