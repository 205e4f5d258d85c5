// The advertising-id plugin as the kit's GAIDGetter sees it: one call that asks for the device's
// advertising id on behalf of the current activity and names the scene object to answer. The answer
// comes later, on the main thread, as the engine message "SubmitGaid" (the id) or "SubmitError" (a
// reason) to that object, carrying one text. DesktopAdvertisingIdPlugin is the desktop implementation.
#pragma once

#include <memory>
#include <string>

#include "platform/sdk/PlatformActivity.h"

namespace sixths {

class IAdvertisingIdPlugin {
 public:
  // The messages the plugin sends to the named object.
  static constexpr const char* SUBMIT_GAID = "SubmitGaid";
  static constexpr const char* SUBMIT_ERROR = "SubmitError";

  virtual ~IAdvertisingIdPlugin() = default;

  // Each call is answered once, never within the call itself.
  virtual void GetGaid(const PlatformActivity& activity, const std::string& objectName) = 0;

  // The plugin the kit talks to: the process-wide DesktopAdvertisingIdPlugin unless another was
  // installed.
  [[nodiscard]] static std::shared_ptr<IAdvertisingIdPlugin> Current();
  // Replaces the plugin (a test double); nullptr and Engine::Reset go back to the desktop one.
  static void Install(std::shared_ptr<IAdvertisingIdPlugin> plugin);
};

}  // namespace sixths
