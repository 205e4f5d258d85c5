// The device's package manager as the kit sees it: whether an application is installed (it has a
// launch entry), launching one, and opening an application's page in the store. The application
// installs the desktop stand-in made from its settings; with none installed nothing counts as
// installed and store pages open at STORE_ADDRESS_DEFAULT. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Result.h"

namespace sixths {

class IPackageManager {
 public:
  // Path and query of the store's details page, followed by the package id.
  static constexpr const char* STORE_DETAILS_PATH = "/store/apps/details?id=";
  static constexpr const char* STORE_ADDRESS_DEFAULT = "https://play.google.com";

  virtual ~IPackageManager() = default;

  // True when `packageId` has a launch entry; an error when the query itself failed.
  [[nodiscard]] virtual Result<bool> IsInstalled(const std::string& packageId) = 0;
  // Starts the installed package; an error when it is not installed or could not be started.
  [[nodiscard]] virtual Result<void> Launch(const std::string& packageId) = 0;
  // Opens the store's details page of `packageId` (through Application::OpenURL on the desktop).
  virtual void OpenStorePage(const std::string& packageId) = 0;
  // The address of that page.
  [[nodiscard]] virtual std::string StorePageUrl(const std::string& packageId) const {
    return std::string(STORE_ADDRESS_DEFAULT) + STORE_DETAILS_PATH + packageId;
  }

  // The installed one, else one that has nothing installed. Never null.
  [[nodiscard]] static std::shared_ptr<IPackageManager> Current();
  // nullptr and Engine::Reset go back to the default.
  static void Install(std::shared_ptr<IPackageManager> packageManager);
};

}  // namespace sixths
