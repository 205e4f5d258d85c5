// How the development server answers one route: status, body, delay, throttling and extra headers.
// Tests and the sixths-devserver flags build these to make the server fail, stall or misbehave.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sixths {

// The routes the development server plays.
enum class DevRoute {
  ConsentText,   // the consent-text document, at both of its paths
  RemoteConfig,  // the remote configuration as a JSON map of key to text
  ValidUser,     // the reward server's valid-user check "/c/s"
  Progress,      // the reward server's progress report under "/games/"
};

inline constexpr DevRoute ALL_DEV_ROUTES[] = {DevRoute::ConsentText, DevRoute::RemoteConfig, DevRoute::ValidUser,
                                              DevRoute::Progress};

inline constexpr const char* JSON_CONTENT_TYPE = "application/json; charset=utf-8";

// A transport fault in place of a proper reply, for tests of the client's failure paths.
enum class DevFault {
  None,
  DropConnection,  // the connection closes without a byte of reply
  TruncateBody,    // the head announces the whole body; half of it is sent, then the connection closes
};

struct DevReply {
  int status = 200;
  // Absent: the route's own document (or, for a status of 400 and more, a short JSON error).
  std::optional<std::string> body;
  // With the charset the server library leaves the body to us, and we compress it with gzip.
  std::string contentType = JSON_CONTENT_TYPE;
  // Waited before answering; a stopping server cuts it short.
  std::chrono::milliseconds delay{0};
  // Sent as "Retry-After" when set.
  std::optional<int> retryAfterSeconds;
  std::vector<std::pair<std::string, std::string>> headers;
  DevFault fault = DevFault::None;

  // A 429 reply with "Retry-After: seconds".
  [[nodiscard]] static DevReply Throttled(int seconds);
  [[nodiscard]] static DevReply Status(int status);
  [[nodiscard]] static DevReply Body(std::string body, int status = 200);
  [[nodiscard]] static DevReply Delayed(std::chrono::milliseconds delay);
  [[nodiscard]] static DevReply Faulty(DevFault fault);
};

// "consent", "config", "valid-user", "progress": the names the command line uses.
[[nodiscard]] const char* DevRouteName(DevRoute route);
[[nodiscard]] std::optional<DevRoute> DevRouteFromName(std::string_view name);

}  // namespace sixths
