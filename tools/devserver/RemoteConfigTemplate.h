// Reads a remote-configuration template in the form the hosted configuration service exports
// (`parameters` and `parameterGroups`, each with a `defaultValue` and `conditionalValues`), and
// resolves it to the key-to-text map that the development server answers, given the conditions that hold.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace sixths {

class RemoteConfigTemplate {
 public:
  using Values = std::map<std::string, std::string>;

  // For each parameter: the value of the first condition that holds (in the order of the template's
  // `conditions` list, else in the order the parameter lists them), otherwise its `defaultValue`.
  // A value marked `useInAppDefault` leaves the key out, so the app's own default applies.
  [[nodiscard]] static Result<Values> Resolve(std::string_view templateJson, const std::set<std::string>& conditions);

  // A plain JSON object of key to text; numbers and booleans are taken as their JSON text.
  [[nodiscard]] static Result<Values> ParseMap(std::string_view mapJson);
};

}  // namespace sixths
