/*
 * Builds replies that each change a few fields and leave the rest at their defaults, and maps
 * routes to names and back.
 */
#include "tools/devserver/DevReply.h"

#include <string_view>

namespace sixths {

DevReply DevReply::Throttled(int seconds) {
  DevReply reply;
  reply.status = 429;
  reply.retryAfterSeconds = seconds;
  return reply;
}

DevReply DevReply::Status(int status) {
  DevReply reply;
  reply.status = status;
  return reply;
}

DevReply DevReply::Body(std::string body, int status) {
  DevReply reply;
  reply.status = status;
  // Even an empty string sets the optional, so it counts as a body rather than as absent.
  reply.body = std::move(body);
  return reply;
}

DevReply DevReply::Delayed(std::chrono::milliseconds delay) {
  DevReply reply;
  reply.delay = delay;
  return reply;
}

DevReply DevReply::Faulty(DevFault fault) {
  DevReply reply;
  reply.fault = fault;
  return reply;
}

const char* DevRouteName(DevRoute route) {
  switch (route) {
    case DevRoute::ConsentText: return "consent";
    case DevRoute::RemoteConfig: return "config";
    case DevRoute::ValidUser: return "valid-user";
    case DevRoute::Progress: return "progress";
  }
  return "unknown";
}

// Searches by DevRouteName, so both directions share one spelling; a new route must also join
// ALL_DEV_ROUTES to be found. The match is exact, case included.
std::optional<DevRoute> DevRouteFromName(std::string_view name) {
  for (const DevRoute route : ALL_DEV_ROUTES) {
    if (name == DevRouteName(route)) return route;
  }
  return std::nullopt;
}

}  // namespace sixths
