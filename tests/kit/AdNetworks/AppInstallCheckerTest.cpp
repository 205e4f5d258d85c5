/*
 * Checks that an app is started only when the package manager finds it installed and can launch
 * it, and that its store page is opened otherwise, if the caller asked for that. A fake package
 * manager goes in before each test and records launches and store pages. The launch rules run as a
 * table of cases over that one fake, and a second test covers the fallback to the application's
 * own page.
 */
#include "kit/AdNetworks/AppInstallChecker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "support/EngineFixture.h"
#include "support/FakePackageManager.h"

namespace sixths {
namespace {

class AppInstallCheckerTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    IPackageManager::Install(packages_);
  }

  std::shared_ptr<test::FakePackageManager> packages_ = std::make_shared<test::FakePackageManager>();
};

TEST_F(AppInstallCheckerTest, LaunchStartsOnlyWhatIsInstalledAndElseOpensTheStoreWhenAsked) {
  struct Row {
    const char* name;
    bool installed;
    bool failQueries;
    bool failLaunches;
    bool isOpenMarket;
    bool expectInstalled;
    bool expectLaunched;
    std::vector<std::string> expectStorePages;
  };
  const std::string id = "com.fernwick.app";
  const Row rows[] = {
      {"installed", true, false, false, true, true, true, {}},
      {"not installed, to the store", false, false, false, true, false, false, {id}},
      {"not installed, no store", false, false, false, false, false, false, {}},
      {"query fails, to the store", true, true, false, true, false, false, {id}},
      {"launch fails, to the store", true, false, true, true, true, false, {id}},
      {"launch fails, no store", true, false, true, false, true, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The fake is shared by the rows, so its lists and failure switches are set afresh each time;
    // a launch left from the row before would spoil the comparison.
    packages_->installed.clear();
    if (row.installed) packages_->installed.insert(id);
    packages_->failQueries = row.failQueries;
    packages_->failLaunches = row.failLaunches;
    packages_->launched.clear();
    packages_->storePages.clear();
    // A failed query counts as not installed even though the app is there, whereas a failed launch
    // leaves the app installed and only turns to the store.
    EXPECT_EQ(AppInstallChecker::CheckAppInstallation(id), row.expectInstalled);
    EXPECT_EQ(AppInstallChecker::Launch(id, row.isOpenMarket), row.expectLaunched);
    EXPECT_EQ(packages_->launched, row.expectLaunched ? std::vector<std::string>{id} : std::vector<std::string>{});
    EXPECT_EQ(packages_->storePages, row.expectStorePages);
  }
}

TEST_F(AppInstallCheckerTest, OpenStoreWithoutAnIdOpensTheApplicationsOwnPage) {
  Application::SetIdentifier("com.example.ring");
  AppInstallChecker::OpenStore("");
  AppInstallChecker::OpenStore("com.brackenfold.quarrix");
  EXPECT_EQ(packages_->storePages, (std::vector<std::string>{"com.example.ring", "com.brackenfold.quarrix"}));
}

}  // namespace
}  // namespace sixths
