// The desktop advertising id: a random UUID (version 4) made on first use and kept in one file in the
// data directory, so that every run on this machine reports the same id. The advertising-id plugin
// stand-in reads it on its worker thread; nothing here touches the engine.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace sixths {

class AdvertisingIdFile {
 public:
  // The file's name inside the data directory.
  static constexpr std::string_view FILE_NAME = "advertising_id";

  explicit AdvertisingIdFile(std::filesystem::path path) : path_(std::move(path)) {}

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

  // Reads the id, or makes one when the file does not exist: written to a temporary file, flushed,
  // then linked into place so that a reader never sees half a file and a file made meanwhile by
  // another process wins. A file that exists but cannot be read or does not hold a UUID is an
  // error and is left exactly as it is: the user's id is never replaced behind their back. Errors
  // are full sentences naming the file.
  [[nodiscard]] Result<std::string> LoadOrCreate() const;

  // A fresh random version-4 UUID in lower-case text ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx").
  [[nodiscard]] static std::string NewId();
  // Eight, four, four, four and twelve hexadecimal digits (either case) joined by hyphens.
  [[nodiscard]] static bool IsWellFormed(std::string_view text);

 private:
  // Both answer an empty id when the file is missing (Read) or was made meanwhile by another
  // process (Create).
  [[nodiscard]] Result<std::string> Read() const;
  [[nodiscard]] Result<std::string> Create() const;

  std::filesystem::path path_;
};

}  // namespace sixths
