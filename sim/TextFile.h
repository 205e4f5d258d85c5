// Whole text files read and written by the simulator, with an error naming the file.
#pragma once

#include <filesystem>
#include <string>

#include "platform/engine/Result.h"

namespace sixths::sim {

[[nodiscard]] Result<std::string> ReadText(const std::filesystem::path& file);
// Replaces the file's bytes with text.
[[nodiscard]] Result<void> WriteText(const std::filesystem::path& file, const std::string& text);

}  // namespace sixths::sim
