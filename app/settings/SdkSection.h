// Settings section "sdk": how the service stand-ins behave (fill rate, latencies, failures, installed apps).
// Each field is read in Read by its JSON key; a key that Read does not read is reported as unknown.
#pragma once

#include "app/SettingsReader.h"

namespace sixths {

struct SdkSection {
  void Read(SettingsReader& reader) { (void)reader; }
};

}  // namespace sixths
