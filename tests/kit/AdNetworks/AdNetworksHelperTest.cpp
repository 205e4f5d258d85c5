/*
 * Steps the engine clock to pin down the helper's timing rules, then checks lookups that depend on
 * neither timer nor connection. The first tests move game time and real time apart to show which
 * one each wait follows. The later ones fix the UTC source, build the placement text call by call,
 * and resolve unit names against settings that hold both default and custom units.
 */
#include "kit/AdNetworks/AdNetworksHelper.h"

#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "kit/AdNetworks/AdsSettings.h"
#include "kit/AdNetworks/Placements.h"

namespace sixths::testing {
namespace {

class AdNetworksHelperTest : public AdsFixture {};

TEST_F(AdNetworksHelperTest, DelaysRunOnRealTimeAndTheInternetWaitOnGameTime) {
  AdNetworksHelper& helper = owner->helper();
  Time::SetTimeScale(0.f);
  int delayed = 0;
  int online = 0;
  (void)helper.ActionDelayed([&] { ++delayed; }, 5.f);
  (void)helper.ActionDelayed(nullptr, 1.f);  // skipped when its time comes
  Reachability::Force(NetworkReachability::NotReachable);
  (void)helper.WaitInternetConnection([&] { ++online; });
  // 4.9 s and then 0.2 s put the two checks on either side of the 5 s delay, with the time scale
  // at 0 throughout.
  StepSeconds(4.9);
  EXPECT_EQ(delayed, 0);
  StepSeconds(0.2);
  EXPECT_EQ(delayed, 1) << "a stopped game clock does not hold it";
  Reachability::Force(NetworkReachability::ReachableViaLocalAreaNetwork);
  StepSeconds(20.0);
  EXPECT_EQ(online, 0) << "its 5 s re-test waits on game time";
  Time::SetTimeScale(1.f);
  // With the scale back at 1, 5.1 s of game time is enough for one 5 s re-test.
  StepSeconds(5.1);
  EXPECT_EQ(online, 1);

  (void)helper.WaitInternetConnection([&] { ++online; });
  EXPECT_EQ(online, 2) << "reachable: at once";
}

TEST_F(AdNetworksHelperTest, LoadRequestsWaitASecondUntilTheOwnerHasRunOne) {
  AdNetworksHelper& helper = owner->helper();
  EXPECT_FLOAT_EQ(helper.MaxDependsDelay(), 1.f) << "before initialisation, in the first second";
  StepSeconds(3.0);
  helper.SetInitTime(Time::time());
  EXPECT_FLOAT_EQ(helper.MaxDependsDelay(), 1.f);
  StepSeconds(1.05);
  EXPECT_FLOAT_EQ(helper.MaxDependsDelay(), 0.01f);
}

TEST_F(AdNetworksHelperTest, CurrentTimeCountsFromTheStartOf2017AndTypesResolveByName) {
  // 1,483,228,800 is the Unix time of 1 January 2017, 00:00 UTC, so the extra 59 seconds are the
  // whole expected answer.
  const DateTime at(DateTime::UNIX_EPOCH_TICKS + (1'483'228'800LL + 59) * DateTime::TICKS_PER_SECOND, DateTimeKind::Utc);
  DateTime::SetUtcNowSource([at] { return at; });
  EXPECT_EQ(AdNetworksHelper::CurrentTime(), 59);
  EXPECT_EQ(AdNetworksHelper::FindGameObjectOfType("NoSuchType"), nullptr);
  EXPECT_EQ(AdNetworksHelper::FindGameObjectOfType("InterimAdsOwner"), owner->gameObject());
}

TEST_F(AdNetworksHelperTest, PlacementTextFollowsRetrievalAndCustomPlacements) {
  EXPECT_EQ(Placements::Get(), "max_placement_invalid");
  Placements::Set(std::nullopt);
  EXPECT_EQ(Placements::Get(), "");
  Placements::Set("main");
  Placements::AddPlacementCustom("level");
  Placements::AddPlacementCustom("menu");
  EXPECT_EQ(Placements::Get(), "main|level menu");
  // Reusing the key plc_0 replaces "level" in its place, so "shop" still comes before "menu".
  Placements::AddPlacementCustom("shop", "plc_0");
  EXPECT_EQ(Placements::Get(), "main|shop menu") << "the first went in as plc_0, the second as plc_1";
}

TEST_F(AdNetworksHelperTest, SetsResolveNamesToTheDefaultAndSpreadTheDebugSwitch) {
  auto settings = MakeSettings("ban-1", "inter-1", "rew-1");
  auto custom = std::make_unique<MaxAdsInterstitialAdUnit>("level", "inter-2");
  // Taken before the unique_ptr is moved into the settings; the move keeps the object's address,
  // so the pointer stays good while the settings own the unit.
  MaxAdsInterstitialAdUnit* level = custom.get();
  settings->_interstitialUnits._adUnitsCustom.push_back(std::make_unique<MaxAdsInterstitialAdUnit>("", "inter-3"));
  settings->_interstitialUnits._adUnitsCustom.push_back(std::move(custom));
  AdUnitsInterstitials& set = settings->interstitialUnits();
  EXPECT_EQ(set.GetAdUnit(""), set.adUnit()) << "even with a custom unit of empty name";
  EXPECT_EQ(set.GetAdUnit("Level"), set.adUnit()) << "names compare exactly";
  EXPECT_EQ(set.GetAdUnit("level"), level);
  // Each set adds b_, its default unit's id, _c_ and the number of custom units, hence 2 for the
  // interstitials. Without a default unit the id reads 0, as the last check shows.
  EXPECT_EQ(settings->ID(), "b_ban-1_c_0b_inter-1_c_2b_rew-1_c_0");

  settings->SetNotReadyDebug(true);
  EXPECT_TRUE(settings->bannerUnits().adUnit()->isNotReadyDebug);
  EXPECT_TRUE(level->isNotReadyDebug);
  EXPECT_TRUE(settings->rewardedVideoUnits().adUnit()->isNotReadyDebug);
  EXPECT_EQ(AdsSettings().ID(), "b_0_c_0b_0_c_0b_0_c_0");
}

}  // namespace
}  // namespace sixths::testing
