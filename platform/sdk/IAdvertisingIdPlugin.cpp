#include "platform/sdk/IAdvertisingIdPlugin.h"

#include "platform/engine/ServiceSlot.h"
#include "platform/sdk/DesktopAdvertisingIdPlugin.h"

namespace sixths {

namespace {

// The default is the process-wide desktop instance, which clears itself on Engine::Reset.
ServiceSlot<IAdvertisingIdPlugin>& Slot() {
  static ServiceSlot<IAdvertisingIdPlugin> slot([] { return Unowned<IAdvertisingIdPlugin>(DesktopAdvertisingIdPlugin::Shared()); });
  return slot;
}

}  // namespace

std::shared_ptr<IAdvertisingIdPlugin> IAdvertisingIdPlugin::Current() { return Slot().Current(); }

void IAdvertisingIdPlugin::Install(std::shared_ptr<IAdvertisingIdPlugin> plugin) { Slot().Install(std::move(plugin)); }

}  // namespace sixths
