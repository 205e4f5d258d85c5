/*
 * Forwards each impact to whatever the slot holds at that moment, so a newly installed
 * implementation takes effect from the next call.
 */
#include "platform/sdk/Haptics.h"

#include "platform/engine/ServiceSlot.h"

namespace sixths {
namespace {

// The slot's fallback: it gives the forwarding calls an object to reach when nothing is installed.
class SilentHaptics final : public IHaptics {
 public:
  void LightImpact() override {}
  void HeavyImpact() override {}
};

ServiceSlot<IHaptics>& Slot() {
  static ServiceSlot<IHaptics> slot([] { return std::make_shared<SilentHaptics>(); });
  return slot;
}

}  // namespace

std::shared_ptr<IHaptics> IHaptics::Current() { return Slot().Current(); }

void IHaptics::Install(std::shared_ptr<IHaptics> haptics) { Slot().Install(std::move(haptics)); }

void Haptics::LightImpact() { IHaptics::Current()->LightImpact(); }

void Haptics::HeavyImpact() { IHaptics::Current()->HeavyImpact(); }

}  // namespace sixths
