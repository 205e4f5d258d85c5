// The daily caps in a whole headless run: the embedded server's remote configuration caps the
// interstitial unit at 2, and of three ad breaks of the game the third is refused by the cap layer
// that stands in front of the ads manager. A second run on the same day keeps the count; the
// developer's reset key lifts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SixthsProcess.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

const std::filesystem::path CONFIG_DIR = std::filesystem::path(SIXTHS_SOURCE_DIR) / "config";

nlohmann::json CappedSettings(const std::filesystem::path& remoteConfig) {
  std::ifstream in(CONFIG_DIR / "settings.json");
  auto json = nlohmann::json::parse(in);
  // Every ad fills and displays; no consent panel and no banner over the game.
  for (const char* format : {"banner", "interstitial", "rewarded"}) {
    json["ads"]["mediation"][format]["fillRate"] = 1;
    json["ads"]["mediation"][format]["displayFailureRate"] = 0;
  }
  json["ads"]["mediation"]["consentDialogState"] = "doesNotApply";
  json["scene"]["adNetworks"]["bannerShowOnLoad"] = false;
  json["servers"]["embedded"]["remoteConfigFile"] = remoteConfig.string();
  return json;
}

std::vector<std::string> Lines(const std::string& out, const std::vector<std::string>& prefixes) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    for (const std::string& prefix : prefixes) {
      if (line.rfind(prefix, 0) == 0) {
        lines.push_back(line);
        break;
      }
    }
  }
  return lines;
}

// The UTC day number now: the caps count per UTC day of the real clock, which the runs here follow.
std::int64_t UtcDay() {
  return std::chrono::duration_cast<std::chrono::days>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

TEST(InterstitialCapRunTest, ACapOfTwoStopsTheThirdInterstitialOfTheDay) {
  TempDirectory files;
  std::ifstream shipped(CONFIG_DIR / "remote_config.json");
  auto remote = nlohmann::json::parse(shipped);
  remote["adShowCap_inter-main"] = "2";
  const auto remoteFile = files.WriteFile("remote_config.json", remote.dump());
  const auto settings = files.WriteFile("settings.json", CappedSettings(remoteFile).dump());
  // Three times out of moves (the developer key), each an interstitial request; the continue offer's
  // clock runs out before the next one.
  std::string script = "wait 5\n";
  for (int i = 0; i < 3; ++i) script += "key o\nwait 1.5\nad-skip\nwait 8\n";
  script += "quit\n";
  const auto scriptFile = files.WriteFile("session.txt", script);
  TempDirectory data;
  // A run that crosses UTC midnight resets the counts by design, so what follows could not hold.
  const std::int64_t day = UtcDay();
  const auto run = [&] {
    return RunSixths({"--headless", "--seed", "3", "--data-dir", data.Path().string(), "--config", settings.string(),
                      "--script", scriptFile.string()});
  };

  const auto first = run();
  ASSERT_EQ(first.exitCode, 0) << first.err;
  if (UtcDay() != day) GTEST_SKIP() << "the UTC day changed during the runs";
  const auto lines = Lines(first.out, {"###ADSCOUNTER ", "[ad-network] interstitial inter-main displayed"});
  const std::vector<std::string> expected = {
      "###ADSCOUNTER Showing inter inter-main with counter 0 ... cap: 2",
      "###ADSCOUNTER Inter inter-main showed 1 times! Cap: 2",
      "###ADSCOUNTER Showing inter inter-main with counter 1 ... cap: 2",
      "###ADSCOUNTER Inter inter-main showed 2 times! Cap: 2",
      "###ADSCOUNTER Can't show inter inter-main cuz cap 2",
  };
  std::size_t at = 0;
  for (const std::string& line : expected) {
    const auto found = std::find(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(), line);
    ASSERT_NE(found, lines.end()) << "missing in order: " << line << "\n" << first.out;
    at = static_cast<std::size_t>(found - lines.begin()) + 1;
  }
  int displayed = 0;
  for (const std::string& line : lines) displayed += line.rfind("[ad-network] interstitial", 0) == 0 ? 1 : 0;
  EXPECT_EQ(displayed, 2);
  // The game's other requests meet the layer too: the banner and the continue offer's query.
  EXPECT_GE(Count(lines, "###ADSCOUNTER Showing banner banner-main with counter 0 ... cap: 999999"), 1);
  EXPECT_GE(Count(lines, "###ADSCOUNTER Rewarded is True"), 1);

  // The counters and the reset time are stored: a second run the same day refuses at once.
  const auto second = run();
  ASSERT_EQ(second.exitCode, 0) << second.err;
  if (UtcDay() != day) GTEST_SKIP() << "the UTC day changed during the runs";
  const auto again = Lines(second.out, {"###ADSCOUNTER ", "[ad-network] interstitial inter-main displayed"});
  EXPECT_EQ(Count(again, "###ADSCOUNTER Can't show inter inter-main cuz cap 2"), 3) << second.out;
  EXPECT_EQ(Count(again, "###ADSCOUNTER Wipe"), 0);
  for (const std::string& line : again) EXPECT_EQ(line.rfind("[ad-network] interstitial", 0), std::string::npos) << line;

  // The developer's space key moves the reset time a day back: the next break wipes and shows.
  const auto keyScript = files.WriteFile("space.txt", "wait 5\nkey space\nwait 0.5\nkey o\nwait 1.5\nad-skip\nwait 1\nquit\n");
  const auto third = RunSixths({"--headless", "--seed", "3", "--data-dir", data.Path().string(), "--config",
                                settings.string(), "--script", keyScript.string()});
  ASSERT_EQ(third.exitCode, 0) << third.err;
  const auto wiped = Lines(third.out, {"###ADSCOUNTER ", "[ad-network] interstitial inter-main displayed"});
  const auto wipe = std::find(wiped.begin(), wiped.end(), "###ADSCOUNTER Wipe");
  ASSERT_NE(wipe, wiped.end()) << third.out;
  EXPECT_NE(std::find(wipe, wiped.end(), "###ADSCOUNTER Showing inter inter-main with counter 0 ... cap: 2"), wiped.end())
      << third.out;
}

}  // namespace
}  // namespace sixths
