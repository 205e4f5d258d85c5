/*
 * Asks the platform's package manager about another application, launches it, or opens its store
 * page, with Launch falling back from the first step to the last.
 */
#include "kit/AdNetworks/AppInstallChecker.h"

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/sdk/IPackageManager.h"

namespace sixths {

bool AppInstallChecker::CheckAppInstallation(const std::string& bundleId) {
  const Result<bool> installed = IPackageManager::Current()->IsInstalled(bundleId);
  // This tests whether the query worked, not its answer: a package that is simply absent passes
  // here and returns false below.
  if (!installed) {
    Debug::Log("AppInstallChecker: " + bundleId + " counts as not installed: " + installed.ErrorMessage());
    return false;
  }
  return installed.Value();
}

bool AppInstallChecker::Launch(const std::string& bundleId, bool isOpenMarket) {
  if (CheckAppInstallation(bundleId)) {
    const Result<void> launched = IPackageManager::Current()->Launch(bundleId);
    if (launched) return true;
    Debug::Log("AppInstallChecker: launch of " + bundleId + " failed: " + launched.ErrorMessage());
  }
  // Both a missing package and a failed launch arrive here, and the result stays false even when
  // the store page opens.
  if (isOpenMarket) OpenStore(bundleId);
  return false;
}

void AppInstallChecker::OpenStore(const std::string& bundleId) {
  IPackageManager::Current()->OpenStorePage(bundleId.empty() ? Application::identifier() : bundleId);
}

}  // namespace sixths
