/*
 * Turns JSON configuration text into a flat map of key to text, without throwing on malformed
 * JSON. Resolve reads the condition order once, then runs ResolveParameters over the top-level
 * parameters and over each group's, all filling one map. ResolveParameters picks one candidate per
 * parameter and leaves it to ValueText to turn that into text or into "leave the key out". The
 * first error ends the call, so a caller gets a complete map or a message, not a partial result.
 * ParseMap takes a separate, simpler path for input that is already flat.
 */
#include "tools/devserver/RemoteConfigTemplate.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace sixths {
namespace {

using Json = nlohmann::ordered_json;

// The text a template value stands for: nullopt for "use the app's default".
Result<std::optional<std::string>> ValueText(const Json& value, const std::string& where) {
  if (!value.is_object()) return Error{fmt::format("{} is not an object", where)};
  // Only a boolean true counts here; with false or a non-boolean the entry still needs a "value".
  if (const auto inApp = value.find("useInAppDefault"); inApp != value.end() && inApp->is_boolean() && inApp->get<bool>()) {
    return std::optional<std::string>{};
  }
  const auto text = value.find("value");
  if (text == value.end()) return Error{fmt::format("{} has neither \"value\" nor \"useInAppDefault\"", where)};
  if (text->is_string()) return std::optional<std::string>{text->get<std::string>()};
  // Other JSON types keep their JSON spelling, so true becomes the text true and 3 becomes 3.
  // Strings are handled above because dump would wrap them in quotes.
  return std::optional<std::string>{text->dump()};
}

// Adds to `out` without clearing it, so a key met again in a later group overwrites the earlier
// text.
Result<void> ResolveParameters(const Json& parameters, const std::vector<std::string>& conditionOrder,
                               const std::set<std::string>& holding, RemoteConfigTemplate::Values& out) {
  if (!parameters.is_object()) return Error{"\"parameters\" is not an object"};
  for (const auto& [key, parameter] : parameters.items()) {
    if (!parameter.is_object()) return Error{fmt::format("parameter \"{}\" is not an object", key)};
    const Json* chosen = nullptr;
    std::string chosenWhere;
    if (const auto conditional = parameter.find("conditionalValues"); conditional != parameter.end()) {
      if (!conditional->is_object()) return Error{fmt::format("conditionalValues of \"{}\" is not an object", key)};
      std::vector<std::string> order = conditionOrder;
      // With no named conditions in the template, the parameter's own order decides, which works
      // because ordered_json keeps the members as written.
      if (order.empty()) {
        for (const auto& [name, unused] : conditional->items()) order.push_back(name);
      }
      for (const auto& name : order) {
        // With the order [a, b, c] and b and c holding, a is skipped and b wins if the parameter
        // has a value for it, otherwise c is tried. A holding condition missing from a non-empty
        // order is not considered.
        if (!holding.contains(name)) continue;
        if (const auto value = conditional->find(name); value != conditional->end()) {
          chosen = &*value;
          chosenWhere = fmt::format("conditional value \"{}\" of \"{}\"", name, key);
          break;
        }
      }
    }
    if (chosen == nullptr) {
      const auto fallback = parameter.find("defaultValue");
      if (fallback == parameter.end()) continue;  // no default: the app's own default applies
      chosen = &*fallback;
      chosenWhere = fmt::format("defaultValue of \"{}\"", key);
    }
    auto text = ValueText(*chosen, chosenWhere);
    if (!text) return Error{text.ErrorMessage()};
    // An empty optional skips the key even if the choice was conditional; the parameter's
    // defaultValue is not tried instead.
    if (text.Value()) out[key] = *text.Value();
  }
  return {};
}

}  // namespace

Result<RemoteConfigTemplate::Values> RemoteConfigTemplate::Resolve(std::string_view templateJson,
                                                                   const std::set<std::string>& conditions) {
  // The false argument turns off parse exceptions; bad input yields a discarded value, tested
  // next.
  const Json document = Json::parse(templateJson, nullptr, false);
  if (document.is_discarded()) return Error{"the template is not valid JSON"};
  if (!document.is_object()) return Error{"the template is not a JSON object"};

  std::vector<std::string> order;
  if (const auto list = document.find("conditions"); list != document.end()) {
    if (!list->is_array()) return Error{"\"conditions\" is not a list"};
    for (const auto& condition : *list) {
      // The contains test must come first, since operator[] on a const object requires the key to
      // exist. Entries without a text name are passed over.
      if (condition.is_object() && condition.contains("name") && condition["name"].is_string()) {
        order.push_back(condition["name"].get<std::string>());
      }
    }
  }
  Values values;
  if (const auto parameters = document.find("parameters"); parameters != document.end()) {
    if (auto ok = ResolveParameters(*parameters, order, conditions, values); !ok) return Error{ok.ErrorMessage()};
  }
  if (const auto groups = document.find("parameterGroups"); groups != document.end()) {
    if (!groups->is_object()) return Error{"\"parameterGroups\" is not an object"};
    for (const auto& [name, group] : groups->items()) {
      if (!group.is_object()) return Error{fmt::format("parameter group \"{}\" is not an object", name)};
      if (const auto parameters = group.find("parameters"); parameters != group.end()) {
        if (auto ok = ResolveParameters(*parameters, order, conditions, values); !ok) return Error{ok.ErrorMessage()};
      }
    }
  }
  return values;
}

Result<RemoteConfigTemplate::Values> RemoteConfigTemplate::ParseMap(std::string_view mapJson) {
  const Json document = Json::parse(mapJson, nullptr, false);
  if (document.is_discarded()) return Error{"the remote configuration is not valid JSON"};
  if (!document.is_object()) return Error{"the remote configuration is not a JSON object of key to text"};
  Values values;
  for (const auto& [key, value] : document.items()) {
    values[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return values;
}

}  // namespace sixths
