// Settings section "ads": ad settings containers, unit sets, intervals and caps.
// Each field is read in Read by its JSON key; a key that Read does not read is reported as unknown.
#pragma once

#include "app/SettingsReader.h"

namespace sixths {

struct AdsSection {
  void Read(SettingsReader& reader) { (void)reader; }
};

}  // namespace sixths
