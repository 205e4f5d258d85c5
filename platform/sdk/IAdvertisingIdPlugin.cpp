#include "platform/sdk/IAdvertisingIdPlugin.h"

#include "platform/sdk/DesktopAdvertisingIdPlugin.h"

namespace sixths {

namespace {

std::shared_ptr<IAdvertisingIdPlugin>& Installed() {
  static std::shared_ptr<IAdvertisingIdPlugin> plugin;
  return plugin;
}

}  // namespace

IAdvertisingIdPlugin& IAdvertisingIdPlugin::Current() {
  if (auto& plugin = Installed()) return *plugin;
  return DesktopAdvertisingIdPlugin::Shared();
}

void IAdvertisingIdPlugin::Install(std::shared_ptr<IAdvertisingIdPlugin> plugin) {
  Installed() = std::move(plugin);
}

}  // namespace sixths
