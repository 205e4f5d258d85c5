// The desktop stand-in for the phone's package manager. There are no other applications on the
// desktop, so the installed ones are a list (the settings' "sdk.packageManager.installed", changed
// at run time through SetInstalled); the running application counts as installed too, as it does on
// a phone. A launch only writes a log line; store pages open through Application::OpenURL.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/sdk/IPackageManager.h"

namespace sixths {

class DesktopPackageManager final : public IPackageManager {
 public:
  struct Options {
    std::vector<std::string> installed;
    // The store's web address in front of STORE_DETAILS_PATH ("https://host", no trailing slash).
    std::string storeAddress = STORE_ADDRESS_DEFAULT;
  };

  DesktopPackageManager() : DesktopPackageManager(Options{}) {}
  explicit DesktopPackageManager(Options options);

  [[nodiscard]] Result<bool> IsInstalled(const std::string& packageId) override;
  // Writes "PackageManager: launch " + id for an installed package.
  [[nodiscard]] Result<void> Launch(const std::string& packageId) override;
  void OpenStorePage(const std::string& packageId) override;

  // The test and debugging side: installs or removes a package.
  void SetInstalled(const std::string& packageId, bool installed);
  // At the settings' store address.
  [[nodiscard]] std::string StorePageUrl(const std::string& packageId) const override;

 private:
  std::set<std::string, std::less<>> installed_;
  std::string storeAddress_;
};

}  // namespace sixths
