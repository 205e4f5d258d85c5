// Blocking web downloads for kit code: a page as text, a link saved to a file, a body as text or
// bytes. Every call blocks its caller until the transfer ends, so it belongs on a worker thread,
// never the frame loop. Part of the kit's public surface; nothing in the game calls it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Result.h"

namespace sixths::TarnKit {

class NetworkManager {
 public:
  // The browser identification that GetWWW and SaveLinkToFile send.
  static constexpr const char* USER_AGENT =
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/60.0.3112.113 Safari/537.36";
  // Bounds on one transfer, so that no server can hold a caller or fill memory without end.
  static constexpr std::size_t MAX_BODY_BYTES = 64u * 1024u * 1024u;
  static constexpr std::uint64_t MAX_FILE_BYTES = 2ull * 1024u * 1024u * 1024u;
  static constexpr std::chrono::minutes TOTAL_TIMEOUT{10};

  // The body as text, sent with USER_AGENT. Text is UTF-8 unless the body starts with a byte-order
  // mark of another Unicode form; ill-formed bytes become U+FFFD.
  [[nodiscard]] static Result<std::string> GetWWW(const std::string& uri);
  // The body, requested with USER_AGENT, written into `path`. The file is replaced whole and only
  // once the transfer has succeeded; on failure an existing file stays as it was.
  [[nodiscard]] static Result<void> SaveLinkToFile(const std::string& uri, const std::filesystem::path& path);
  // The body as text, decoded as GetWWW does.
  [[nodiscard]] static Result<std::string> DownloadString(const std::string& uri);
  [[nodiscard]] static Result<std::vector<std::uint8_t>> DownloadBytes(const std::string& uri);
};

}  // namespace sixths::TarnKit
