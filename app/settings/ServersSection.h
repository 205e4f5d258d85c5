// Settings section "servers": addresses of the reward server, the consent texts and the remote configuration.
// Each field is read in Read by its JSON key; a key that Read does not read is reported as unknown.
#pragma once

#include "app/SettingsReader.h"

namespace sixths {

struct ServersSection {
  void Read(SettingsReader& reader) { (void)reader; }
};

}  // namespace sixths
