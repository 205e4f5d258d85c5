/*
 * Answers package queries from an in-memory set and reduces a launch to a log line. Launch asks
 * IsInstalled first, so both agree on what counts as installed, and OpenStorePage opens exactly
 * the address StorePageUrl builds.
 */
#include "platform/sdk/DesktopPackageManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"

namespace sixths {

DesktopPackageManager::DesktopPackageManager(Options options)
    : installed_(options.installed.begin(), options.installed.end()), storeAddress_(std::move(options.storeAddress)) {}

Result<bool> DesktopPackageManager::IsInstalled(const std::string& packageId) {
  if (packageId.empty()) return false;
  // The running application's id matches without being in the set, so SetInstalled with false
  // cannot make it read as absent.
  return installed_.contains(packageId) || packageId == Application::identifier();
}

Result<void> DesktopPackageManager::Launch(const std::string& packageId) {
  Result<bool> installed = IsInstalled(packageId);
  if (!installed) return Error{installed.ErrorMessage()};
  if (!installed.Value()) return Error{"package \"" + packageId + "\" is not installed"};
  Debug::Log("PackageManager: launch " + packageId);
  return {};
}

void DesktopPackageManager::OpenStorePage(const std::string& packageId) { Application::OpenURL(StorePageUrl(packageId)); }

void DesktopPackageManager::SetInstalled(const std::string& packageId, bool installed) {
  if (installed) {
    installed_.insert(packageId);
  } else {
    installed_.erase(packageId);
  }
}

std::string DesktopPackageManager::StorePageUrl(const std::string& packageId) const {
  return storeAddress_ + STORE_DETAILS_PATH + packageId;
}

}  // namespace sixths
