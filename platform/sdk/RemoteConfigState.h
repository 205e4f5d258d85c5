// What the desktop remote-configuration service remembers across runs, and its file format: the
// active values, the fetched values not yet activated, and the fetch information (with the throttle
// end). DesktopRemoteConfig writes it after each change and reads it back at start; the file is
// outside input (a user or a crash may leave anything there), so Parse checks every field and a
// fuzz target exercises it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"
#include "platform/sdk/RemoteConfigInfo.h"

namespace sixths {

struct RemoteConfigState {
  using Values = std::map<std::string, std::string, std::less<>>;

  // The layout written; a file of another version is refused.
  static constexpr int VERSION = 1;

  Values active;
  std::optional<Values> fetched;
  RemoteConfigInfo info;

  // A JSON object: "version", "active" and "fetched" (an object or null) of key to text,
  // "fetchTime" and "throttledEndTime" as ticks, "lastFetchStatus" and "lastFetchFailureReason" by
  // name.
  [[nodiscard]] std::string ToJson() const;
  // Refuses text that is not such an object, a map beyond a server reply's limits (key length,
  // parameter count, UTF-8), a time out of range and an unknown status or reason, saying which.
  [[nodiscard]] static Result<RemoteConfigState> Parse(std::string_view text);

  friend bool operator==(const RemoteConfigState& a, const RemoteConfigState& b) {
    return a.active == b.active && a.fetched == b.fetched && a.info.fetchTime == b.info.fetchTime &&
           a.info.lastFetchStatus == b.info.lastFetchStatus &&
           a.info.lastFetchFailureReason == b.info.lastFetchFailureReason &&
           a.info.throttledEndTime == b.info.throttledEndTime;
  }
};

}  // namespace sixths
