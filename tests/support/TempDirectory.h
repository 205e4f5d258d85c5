// A fresh directory under the system's temporary folder, removed with everything in it when the
// object goes away. Tests use it as a data directory or to write settings files.
#pragma once

#include <filesystem>
#include <string_view>

namespace sixths {

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  // Writes bytes to a file at the relative path (parents created) and returns its full path.
  std::filesystem::path WriteFile(const std::filesystem::path& relative, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace sixths
