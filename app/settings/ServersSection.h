// Settings section "servers": addresses of the reward server, the consent texts and the remote
// configuration, and the embedded development server that stands in for all three. An empty address
// means the embedded server's (when it is enabled). Each field is read in Read by its JSON key; a key
// that Read does not read is reported as unknown.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/SettingsReader.h"

namespace sixths {

// "servers.embedded": the development server the game starts on 127.0.0.1.
struct EmbeddedServerRecord {
  bool enabled = true;
  // 0: a free port chosen at start.
  int port = 0;
  // Simulates an outage: the port is taken and given up again before the game starts, so every
  // request to the embedded server is refused.
  bool down = false;
  // The remote configuration it serves: a JSON object of key to text, or (when set) a template in the
  // configuration service's export form resolved with `conditions`. Relative to the settings file.
  std::string remoteConfigFile = "remote_config.json";
  std::string remoteConfigTemplate;
  std::vector<std::string> conditions;
  // The consent-text document; empty serves the server's own sample.
  std::string consentFile;
  // The valid-user check's answer; a non-empty body is served instead of it exactly as written (a
  // malformed reply), and every answer may wait (a slow server), in seconds from 0 to 600.
  bool validUser = true;
  std::string validUserBody;
  float validUserDelaySeconds = 0.f;
  // Values served over those of the file or template, key by key. Not read from the settings file:
  // the simulator sets them from a variant's remote-configuration overrides.
  std::map<std::string, std::string> remoteConfigOverrides;

  void Read(SettingsReader& reader) {
    reader.Read("enabled", enabled);
    reader.ReadInRange("port", port, 0, 65535);
    reader.Read("down", down);
    reader.Read("remoteConfigFile", remoteConfigFile);
    reader.Read("remoteConfigTemplate", remoteConfigTemplate);
    reader.Read("conditions", conditions);
    reader.Read("consentFile", consentFile);
    reader.Read("validUser", validUser);
    reader.Read("validUserBody", validUserBody);
    reader.Read("validUserDelaySeconds", validUserDelaySeconds);
    if (!(validUserDelaySeconds >= 0.f && validUserDelaySeconds <= 600.f)) {
      reader.Invalid("validUserDelaySeconds", "must be from 0 to 600");
    }
  }
};

struct ServersSection {
  EmbeddedServerRecord embedded;
  // Base addresses ("https://host"); the kit adds its fixed paths.
  std::string rewardServer;
  std::string consentTexts;
  std::string consentStorage;
  // The whole address of the remote configuration.
  std::string remoteConfig;
  // Extra certificate authorities (PEM) for HTTPS servers; certificates are always verified.
  std::string caFile;

  void Read(SettingsReader& reader) {
    reader.Read("embedded", embedded);
    for (auto [key, field] : {std::pair{"rewardServer", &rewardServer}, std::pair{"consentTexts", &consentTexts},
                              std::pair{"consentStorage", &consentStorage}, std::pair{"remoteConfig", &remoteConfig}}) {
      reader.Read(key, *field);
      if (!field->empty() && !field->starts_with("http://") && !field->starts_with("https://")) {
        reader.Invalid(key, "must be an http:// or https:// address, or empty for the embedded server");
      }
    }
    reader.Read("caFile", caFile);
  }
};

}  // namespace sixths
