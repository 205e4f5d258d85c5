// A package manager whose installed packages a test sets, whose queries can be made to fail, and
// which records the launches and store pages asked for instead of doing anything.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/sdk/IPackageManager.h"

namespace sixths::test {

class FakePackageManager final : public IPackageManager {
 public:
  [[nodiscard]] Result<bool> IsInstalled(const std::string& packageId) override {
    ++queries;
    if (failQueries) return Error{"package query failed"};
    return installed.contains(packageId);
  }
  [[nodiscard]] Result<void> Launch(const std::string& packageId) override {
    Result<bool> found = IsInstalled(packageId);
    if (!found) return Error{found.ErrorMessage()};
    if (!found.Value()) return Error{"not installed: " + packageId};
    if (failLaunches) return Error{"launch failed: " + packageId};
    launched.push_back(packageId);
    return {};
  }
  void OpenStorePage(const std::string& packageId) override { storePages.push_back(packageId); }

  std::set<std::string> installed;
  bool failQueries = false;
  // Installed packages are found but do not start.
  bool failLaunches = false;
  int queries = 0;
  std::vector<std::string> launched;
  std::vector<std::string> storePages;
};

}  // namespace sixths::test
