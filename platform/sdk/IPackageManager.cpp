/*
 * Gives Current and Install one shared function-local slot, built on first use, whose factory
 * makes a DesktopPackageManager with no arguments when a default is needed.
 */
#include "platform/sdk/IPackageManager.h"

#include "platform/engine/ServiceSlot.h"
#include "platform/sdk/DesktopPackageManager.h"

namespace sixths {
namespace {

ServiceSlot<IPackageManager>& Slot() {
  static ServiceSlot<IPackageManager> slot([] { return std::make_shared<DesktopPackageManager>(); });
  return slot;
}

}  // namespace

std::shared_ptr<IPackageManager> IPackageManager::Current() { return Slot().Current(); }

void IPackageManager::Install(std::shared_ptr<IPackageManager> packageManager) { Slot().Install(std::move(packageManager)); }

}  // namespace sixths
