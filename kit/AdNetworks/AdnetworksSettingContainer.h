// A prepared ads configuration under a name, as the scene stores it: the app-dependent initialiser
// chooses one of several such containers by the reward apps installed.
#pragma once

#include <memory>
#include <string>

#include "kit/AdNetworks/AdsSettings.h"

namespace sixths {

struct AdnetworksSettingContainer {
  // The asset's name, as the start-up log names it.
  std::string name;
  std::shared_ptr<AdsSettings> settings;
};

}  // namespace sixths
