/*
 * Checks a reply in steps, from JSON syntax through object shape and size to each key and value,
 * and returns at the first failure, so the map built on the way is handed out only when complete.
 */
#include "platform/sdk/RemoteConfigReply.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace sixths {
namespace {

// A key shown in an error message: cut, so that a huge key does not flood the log.
std::string Shown(const std::string& key) {
  // A 41-byte key is shown as its first 40 bytes and "...", while a 40-byte key is shown whole.
  constexpr std::size_t SHOWN_KEY_LENGTH = 40;
  return key.size() <= SHOWN_KEY_LENGTH ? key : key.substr(0, SHOWN_KEY_LENGTH) + "...";
}

}  // namespace

Result<RemoteConfigReply::Values> RemoteConfigReply::Parse(std::string_view body) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& e) {
    return Error{fmt::format("the reply is not JSON ({})", e.what())};
  }
  if (!document.is_object()) return Error{"the reply is not a JSON object of key to text"};
  // The parser has already merged repeated keys, so this counts distinct ones.
  if (document.size() > MAX_PARAMETERS) {
    return Error{fmt::format("the reply has {} parameters, more than {}", document.size(), MAX_PARAMETERS)};
  }
  Values values;
  for (const auto& [key, value] : document.items()) {
    if (key.empty()) return Error{"the reply has an empty key"};
    if (key.size() > MAX_KEY_LENGTH) {
      return Error{fmt::format("the key \"{}\" is longer than {} characters", Shown(key), MAX_KEY_LENGTH)};
    }
    if (value.is_string()) {
      values.emplace(key, value.get<std::string>());
    } else if (value.is_number() || value.is_boolean()) {
      // The JSON text is the parsed value written again: true becomes "true" and 1.50 becomes
      // "1.5".
      values.emplace(key, value.dump());
    } else {
      return Error{fmt::format("the value of \"{}\" is not a text", Shown(key))};
    }
  }
  return values;
}

}  // namespace sixths
