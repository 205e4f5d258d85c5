#include "platform/sdk/INativePopupPlugin.h"

#include "platform/engine/ServiceSlot.h"
#include "platform/sdk/DesktopNativePopups.h"

namespace sixths {

namespace {

// The default is the process-wide desktop instance, which clears itself on Engine::Reset.
ServiceSlot<INativePopupPlugin>& Slot() {
  static ServiceSlot<INativePopupPlugin> slot([] { return Unowned<INativePopupPlugin>(DesktopNativePopups::Shared()); });
  return slot;
}

}  // namespace

std::shared_ptr<INativePopupPlugin> INativePopupPlugin::Current() { return Slot().Current(); }

void INativePopupPlugin::Install(std::shared_ptr<INativePopupPlugin> plugin) { Slot().Install(std::move(plugin)); }

}  // namespace sixths
