// Settings section "ads": ad settings containers, unit sets, intervals and caps.
// Each field is read in Read by its JSON key; a key that Read does not read is reported as unknown.
#pragma once

#include "app/SettingsReader.h"
#include "app/settings/AdMediationRecord.h"

namespace sixths {

struct AdsSection {
  // The simulated network behind the desktop mediation SDK.
  AdMediationRecord mediation;

  void Read(SettingsReader& reader) { reader.Read("mediation", mediation); }
};

}  // namespace sixths
