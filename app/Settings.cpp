#include "app/Settings.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/Debug.h"

namespace sixths {

namespace {

constexpr std::string_view CONFIG_FOLDER = "config";
// Where an installed tree keeps the settings, from the prefix (the folder above bin/).
constexpr std::string_view INSTALLED_CONFIG_FOLDER = "share/sixths/config";

struct Position {
  std::size_t line = 1;
  std::size_t column = 1;
};

// The line and column (in characters, both from 1) of the byte at offset in text.
Position PositionOf(std::string_view text, std::size_t offset) {
  Position position;
  offset = std::min(offset, text.size());
  for (std::size_t i = 0; i < offset; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++position.line;
      position.column = 1;
    } else if ((byte & 0xC0) != 0x80) {  // count UTF-8 characters, not their continuation bytes
      ++position.column;
    }
  }
  return position;
}

// nlohmann's message without its own "[json.exception...] parse error at line L, column C: " lead,
// and without the text it had read ("; last read: '...'"): that can be part of a secret, such as the
// pass phrase with a stray control character in it. The line and column say where to look.
std::string ParseErrorReason(const nlohmann::json::parse_error& error) {
  const std::string_view what = error.what();
  const std::size_t lead = what.find("parse error");
  const std::size_t colon = lead == std::string_view::npos ? std::string_view::npos : what.find(": ", lead);
  std::string reason(colon == std::string_view::npos ? what : what.substr(colon + 2));
  constexpr std::string_view LAST_READ = "; last read: '";
  constexpr std::string_view EXPECTED = "'; expected ";
  if (const std::size_t from = reason.find(LAST_READ); from != std::string::npos) {
    const std::size_t expected = reason.rfind(EXPECTED);
    const bool keepsExpected = expected != std::string::npos && expected >= from + LAST_READ.size();
    reason.erase(from, keepsExpected ? expected + 1 - from : std::string::npos);
  }
  return reason;
}

}  // namespace

void Settings::Read(SettingsReader& reader) {
  reader.Read("application", application);
  reader.Read("runtime", runtime);
  reader.Read("scene", scene);
  reader.Read("ads", ads);
  reader.Read("servers", servers);
  reader.Read("sdk", sdk);
  reader.Read("kit", kit);
  reader.Read("window", window);
  // The player model of `sixths simulate`, read by the simulator itself.
  reader.Skip("simulation");
}

Result<Settings> Settings::Parse(std::string_view text, std::string_view fileName) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& error) {
    // byte is the count of bytes read up to and including the offending one.
    const Position at = PositionOf(text, error.byte == 0 ? 0 : error.byte - 1);
    return Error{fmt::format("{}:{}:{}: {}", fileName, at.line, at.column, ParseErrorReason(error))};
  } catch (const nlohmann::json::exception&) {
    // A number too large for any reading (1e999) is refused by the parser with no position; its
    // text is not quoted, as it could be part of a secret.
    return Error{fmt::format("{}: a number is too large to read", fileName)};
  }
  if (!document.is_object()) {
    return Error{fmt::format("{}: the settings must be one JSON object {{ ... }}", fileName)};
  }

  Settings settings;
  auto findings = std::make_shared<SettingsReader::Findings>();
  {
    SettingsReader reader(document, "", findings);
    settings.Read(reader);
  }
  if (!findings->error.empty()) return Error{fmt::format("{}: {}", fileName, findings->error)};
  for (const std::string& key : findings->unknownKeys) {
    Debug::LogError(fmt::format("{}: unknown key '{}' is ignored", fileName, key));
  }
  return settings;
}

Result<Settings> Settings::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  if (!in || std::filesystem::is_directory(file, ec)) {
    return Error{fmt::format("{}: cannot read the settings file: {}", file.string(),
                             std::error_code(errno, std::generic_category()).message())};
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return Error{fmt::format("{}: cannot read the settings file", file.string())};
  return Parse(bytes.str(), file.string());
}

Result<std::filesystem::path> Settings::DefaultFile() {
  std::error_code ec;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  return FindDefaultFile(ec ? std::filesystem::path() : executable.parent_path(), SIXTHS_SOURCE_CONFIG_DIR);
}

Result<std::filesystem::path> Settings::FindDefaultFile(const std::filesystem::path& programFolder,
                                                        const std::filesystem::path& sourceConfigFolder) {
  std::vector<std::filesystem::path> places;
  if (!programFolder.empty()) {
    places.push_back(programFolder / CONFIG_FOLDER / FILE_NAME);
    places.push_back((programFolder.parent_path() / INSTALLED_CONFIG_FOLDER / FILE_NAME).lexically_normal());
  }
  places.push_back(sourceConfigFolder / FILE_NAME);
  std::error_code ec;
  for (const auto& place : places) {
    if (std::filesystem::is_regular_file(place, ec)) return place;
  }
  std::string looked = programFolder.empty() ? "config/settings.json beside the program" : "";
  for (const auto& place : places) looked += (looked.empty() ? "" : ", ") + place.string();
  return Error{fmt::format("no settings file: looked for {}; use --config FILE", looked)};
}

}  // namespace sixths
