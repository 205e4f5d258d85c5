// Settings section "application": the application's own identity as the stores and servers know it.
// Each field is read in Read by its JSON key; a key that Read does not read is reported as unknown.
#pragma once

#include <string>

#include "app/SettingsReader.h"
#include "platform/engine/Application.h"
#include "platform/sdk/IApplicationInfo.h"

namespace sixths {

struct ApplicationSection {
  // The package id: the store page's "?id=" and the reward server's package parameter.
  std::string packageId = Application::IDENTIFIER_DEFAULT;
  // The developer keys O (out of moves), Q (save now) and U (look-unlocked screen). Off for players:
  // a phone has no such keys, and O on a desktop keyboard throws the game away. Script runs have
  // them whatever this says.
  bool developerKeys = false;
  // The company name of the build; one containing "dorvel" takes the consent texts from the storage host.
  std::string companyName = IApplicationInfo::DEFAULT_COMPANY_NAME;

  void Read(SettingsReader& reader) {
    reader.Read("packageId", packageId);
    reader.Read("developerKeys", developerKeys);
    reader.Read("companyName", companyName);
    if (packageId.empty()) reader.Invalid("packageId", "must not be empty");
  }
};

}  // namespace sixths
