/*
 * Moves whole files as raw bytes and turns a failed stream into an Error that names the path.
 */
#include "sim/TextFile.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace sixths::sim {

Result<std::string> ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{fmt::format("{}: cannot be read", file.string())};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Error{fmt::format("{}: cannot be read", file.string())};
  return text.str();
}

Result<void> WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Writes are buffered, so a full disk may show only at this flush; a failed open ends here too.
  if (!out.flush()) return Error{fmt::format("{}: cannot be written", file.string())};
  return {};
}

}  // namespace sixths::sim
