// Whole-file replacement that a crash cannot tear: the new text goes to a temporary file beside the
// target, is flushed to the disk, and is renamed over the target, so a reader sees the old file or
// the new one, never a mix. For small state files that stand-ins keep in the data directory; it
// blocks on the disk, so callers run it off the main thread.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/engine/Result.h"

namespace sixths {

class AtomicFile {
 public:
  // Writes `bytes` as the whole content of `path` (parent folders created, mode 0600). On failure the
  // previous file is untouched and no temporary file is left behind; the error names the file.
  static Result<void> Replace(const std::filesystem::path& path, std::string_view bytes);
};

}  // namespace sixths
