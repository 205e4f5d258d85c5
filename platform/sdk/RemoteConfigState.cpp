/*
 * Saves the remote-config state as JSON text and restores it. ToJson writes a layout version, the
 * two value maps, the times as ticks and the enums by name. Parse reads the same fields through
 * helpers that each return an error naming the field, and it stops at the first one, so a caller
 * gets a whole state or none.
 */
#include "platform/sdk/RemoteConfigState.h"

#include <fmt/format.h>

#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/sdk/RemoteConfigReply.h"

namespace sixths {
namespace {

using Values = RemoteConfigState::Values;

nlohmann::json ValuesJson(const Values& values) {
  // Starting from an explicit object makes an empty map come out as {}. A default JSON value would
  // be null, which ValuesFrom refuses.
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : values) object[key] = value;
  return object;
}

// A map held to the limits of a server reply, which is where its values came from.
Result<Values> ValuesFrom(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return Error{fmt::format("\"{}\" is not an object", name)};
  // The object is turned back into text so that the reply parser applies its own key, count and
  // value checks. Numbers and booleans are therefore accepted here too and become texts.
  auto values = RemoteConfigReply::Parse(object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!values) return Error{fmt::format("\"{}\": {}", name, values.ErrorMessage())};
  return Values(values.Value().begin(), values.Value().end());
}

Result<DateTime> TimeFrom(const nlohmann::json& document, const char* name) {
  const auto it = document.find(name);
  // A field of another type, such as a text or 1.5, is reported as missing too.
  if (it == document.end() || !it->is_number_integer()) return Error{fmt::format("\"{}\" is missing", name)};
  const auto time = DateTime::FromTicks(it->get<std::int64_t>(), DateTimeKind::Utc);
  if (!time) return Error{fmt::format("\"{}\" is out of range", name)};
  return *time;
}

// Finds the enumerator whose written name equals the field's text, using the same name function as
// ToJson, so the two directions cannot drift apart. The array is taken by reference so that its
// length is deduced.
template <typename Enum, std::size_t N>
Result<Enum> EnumFrom(const nlohmann::json& document, const char* name, const Enum (&all)[N],
                      std::string_view (*nameOf)(Enum)) {
  const auto it = document.find(name);
  if (it != document.end() && it->is_string()) {
    for (const Enum value : all) {
      if (nameOf(value) == it->get<std::string>()) return value;
    }
  }
  return Error{fmt::format("\"{}\" is missing or unknown", name)};
}

// A status left out of this list would still be written by ToJson, but Parse would then refuse
// that text.
constexpr LastFetchStatus ALL_STATUSES[] = {LastFetchStatus::Success, LastFetchStatus::Failure, LastFetchStatus::Pending};
constexpr FetchFailureReason ALL_REASONS[] = {FetchFailureReason::Invalid, FetchFailureReason::Throttled,
                                              FetchFailureReason::Error};

}  // namespace

// The fetched map is null when there is none, which keeps it distinct from a fetched map without
// entries, written as {}.
std::string RemoteConfigState::ToJson() const {
  const nlohmann::json document = {
      {"version", VERSION},
      {"active", ValuesJson(active)},
      {"fetched", fetched ? ValuesJson(*fetched) : nlohmann::json()},
      {"fetchTime", info.fetchTime.Ticks()},
      {"lastFetchStatus", LastFetchStatusName(info.lastFetchStatus)},
      {"lastFetchFailureReason", FetchFailureReasonName(info.lastFetchFailureReason)},
      {"throttledEndTime", info.throttledEndTime.Ticks()},
  };
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<RemoteConfigState> RemoteConfigState::Parse(std::string_view text) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception&) {
    return Error{"not JSON"};
  }
  if (!document.is_object()) return Error{"not a JSON object"};
  const auto version = document.find("version");
  // The type is tested before the value is read, because get would throw on a text. A version
  // written as a float is refused as well.
  if (version == document.end() || !version->is_number_integer() || version->get<std::int64_t>() != VERSION) {
    return Error{"unknown layout"};
  }
  RemoteConfigState state;
  // A missing "active" becomes null here and fails the object check, so the field is required. In
  // contrast, "fetched" may be missing or null, and the state then holds no fetched values.
  auto active = ValuesFrom(document.value("active", nlohmann::json()), "active");
  if (!active) return Error{active.ErrorMessage()};
  state.active = std::move(active).Value();
  if (const auto it = document.find("fetched"); it != document.end() && !it->is_null()) {
    auto fetched = ValuesFrom(*it, "fetched");
    if (!fetched) return Error{fetched.ErrorMessage()};
    state.fetched = std::move(fetched).Value();
  }
  auto fetchTime = TimeFrom(document, "fetchTime");
  if (!fetchTime) return Error{fetchTime.ErrorMessage()};
  auto throttledEnd = TimeFrom(document, "throttledEndTime");
  if (!throttledEnd) return Error{throttledEnd.ErrorMessage()};
  auto status = EnumFrom(document, "lastFetchStatus", ALL_STATUSES, LastFetchStatusName);
  if (!status) return Error{status.ErrorMessage()};
  auto reason = EnumFrom(document, "lastFetchFailureReason", ALL_REASONS, FetchFailureReasonName);
  if (!reason) return Error{reason.ErrorMessage()};
  state.info.fetchTime = fetchTime.Value();
  state.info.throttledEndTime = throttledEnd.Value();
  state.info.lastFetchStatus = status.Value();
  state.info.lastFetchFailureReason = reason.Value();
  return state;
}

}  // namespace sixths
