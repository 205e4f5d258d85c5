// Reads the remote-configuration server's reply: a JSON object of key to text. Outside input, so
// every shape is checked and a bad reply is an error, never a partial map. The desktop remote-config
// stand-in is the caller; a fuzz target exercises it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace sixths {

class RemoteConfigReply {
 public:
  using Values = std::map<std::string, std::string>;

  // The service's limits: key length and number of parameters.
  static constexpr std::size_t MAX_KEY_LENGTH = 256;
  static constexpr std::size_t MAX_PARAMETERS = 3000;

  // Texts are taken as they are, numbers and booleans as their JSON text. Not JSON, not an object,
  // a null, list or object value, an empty or too long key, too many keys, or text that is not
  // UTF-8: an error saying which.
  [[nodiscard]] static Result<Values> Parse(std::string_view body);
};

}  // namespace sixths
