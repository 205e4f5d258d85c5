#include "platform/sdk/INativePopupPlugin.h"

#include "platform/sdk/DesktopNativePopups.h"

namespace sixths {

namespace {

std::shared_ptr<INativePopupPlugin>& Installed() {
  static std::shared_ptr<INativePopupPlugin> plugin;
  return plugin;
}

}  // namespace

INativePopupPlugin& INativePopupPlugin::Current() {
  if (auto& plugin = Installed()) return *plugin;
  return DesktopNativePopups::Shared();
}

void INativePopupPlugin::Install(std::shared_ptr<INativePopupPlugin> plugin) {
  Installed() = std::move(plugin);
}

}  // namespace sixths
