// Where the servers the kit talks to live: the reward server, the consent-text server, the public
// storage host of the second consent document, and the remote configuration. The application sets
// them from the settings (or from the embedded development server) before the scene starts; the kit
// reads them when it builds a request. Safe from any thread.
#pragma once

#include <string>

namespace sixths {

struct ServerAddresses {
  // Base addresses without a trailing slash ("https://host" or "http://127.0.0.1:port"); the kit adds
  // its fixed paths ("/games/", "/c/s", the consent documents' paths).
  std::string rewardServer;
  std::string consentTexts;
  std::string consentStorage;
  // The whole address of the remote configuration.
  std::string remoteConfig;

  [[nodiscard]] static ServerAddresses Get();
  static void Set(ServerAddresses addresses);
};

}  // namespace sixths
