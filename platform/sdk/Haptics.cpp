#include "platform/sdk/Haptics.h"

namespace sixths {
namespace {
IHaptics* installed = nullptr;
}  // namespace

void Haptics::LightImpact() {
  if (installed) installed->LightImpact();
}

void Haptics::HeavyImpact() {
  if (installed) installed->HeavyImpact();
}

void Haptics::Install(IHaptics* haptics) { installed = haptics; }

IHaptics* Haptics::Installed() { return installed; }

}  // namespace sixths
