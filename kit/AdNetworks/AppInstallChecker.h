// Whether another application is installed on the device, launching it, and opening its store page.
// The app-dependent initialiser asks it which reward apps are there; all three go to the platform's
// package manager (IPackageManager::Current()).
#pragma once

#include <string>

namespace sixths {

class AppInstallChecker {
 public:
  // True exactly when the package has a launch entry; a failed query counts as not installed.
  [[nodiscard]] static bool CheckAppInstallation(const std::string& bundleId);
  // Starts the installed package and answers true. A package that is not installed or does not
  // start answers false, after opening its store page when `isOpenMarket` is set.
  static bool Launch(const std::string& bundleId, bool isOpenMarket);
  // The store's details page of `bundleId`; an empty id means this application's own page.
  static void OpenStore(const std::string& bundleId);
};

}  // namespace sixths
