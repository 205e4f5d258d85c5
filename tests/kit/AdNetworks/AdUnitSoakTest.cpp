// A thousand shows against a mediation SDK that fills at random, answers late, fails loads and
// displays and goes offline now and then: afterwards every unit loads again, and every requester
// was answered exactly as often as it should be.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "AdsFixture.h"

namespace sixths::testing {
namespace {

using Status = AdUnit::LoadStatus;

class AdUnitSoakTest : public AdsFixture {
 protected:
  struct Pending {
    int frame;
    std::function<void()> answer;
  };

  // Answers every new SDK request after a random number of frames.
  void AnswerRequests() {
    // Every request is made on the main thread, so taking and clearing the list loses none.
    const auto calls = sdk->Calls();
    sdk->ClearCalls();
    for (const auto& call : calls) {
      const int due = frame + latency(rng);
      const std::string id = call.adUnitId;
      if (call.operation == "LoadInterstitial" || call.operation == "LoadRewardedAd") {
        const AdFormat format = call.operation == "LoadInterstitial" ? AdFormat::Interstitial : AdFormat::Rewarded;
        const bool offline = !Reachability::IsReachable();
        const bool fill = !offline && chance(rng) < 0.75;
        pending.push_back({due, [this, format, id, fill, offline] {
                             if (fill) sdk->ReportLoaded(format, id);
                             else sdk->ReportLoadFailed(format, id, offline ? AdErrorCode::kNoNetwork : AdErrorCode::kNoFill);
                           }});
      } else if (call.operation == "ShowInterstitial" || call.operation == "ShowRewardedAd") {
        const AdFormat format = call.operation == "ShowInterstitial" ? AdFormat::Interstitial : AdFormat::Rewarded;
        const bool fails = chance(rng) < 0.1;
        const bool reward = chance(rng) < 0.6;
        const bool click = chance(rng) < 0.2;
        pending.push_back({due, [this, format, id, fails, reward, click] {
                             if (fails) {
                               sdk->ReportDisplayFailed(format, id, AdErrorCode::kFullscreenAdAlreadyShowing);
                               return;
                             }
                             sdk->ReportDisplayed(format, id);
                             if (click) sdk->ReportClicked(format, id);
                             if (reward && format == AdFormat::Rewarded) sdk->ReportReward(id);
                             sdk->ReportHidden(format, id);
                             if (format == AdFormat::Interstitial) ++hiddenInterstitials;
                           }});
      }
    }
    for (std::size_t i = 0; i < pending.size();) {
      if (pending[i].frame <= frame) {
        auto answer = std::move(pending[i].answer);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        answer();
      } else {
        ++i;
      }
    }
  }

  void Frame() {
    AnswerRequests();
    Pump(1);
    ++frame;
  }

  std::mt19937 rng{20261224};
  std::uniform_int_distribution<int> latency{0, 40};
  std::uniform_real_distribution<double> chance{0.0, 1.0};
  std::vector<Pending> pending;
  int frame = 0;
  int hiddenInterstitials = 0;
};

TEST_F(AdUnitSoakTest, AThousandRandomShowsLeaveEveryUnitLoadingAgainAndEveryRequesterAnsweredOnce) {
  StartOwner(MakeSettings("", "inter-1", "rew-1"));
  MaxAdsInterstitialAdUnit& inter = *owner->settings()->interstitialUnits().adUnit();
  MaxAdsRewardedAdUnit& rewarded = *owner->settings()->rewardedVideoUnits().adUnit();

  std::vector<int> rewardedAnswers;  // per rewarded show that reached the SDK
  std::vector<int> closedCalls;      // per interstitial show that reached the SDK
  int shows = 0;
  int offlineUntil = -1;
  while (shows < 1000) {
    if (offlineUntil < 0 && chance(rng) < 0.002) {
      offlineUntil = frame + 200;
      Reachability::Force(NetworkReachability::NotReachable);
    } else if (offlineUntil >= 0 && frame >= offlineUntil) {
      offlineUntil = -1;
      Reachability::Force(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    const bool showing = owner->settings()->interstitialUnits().isShowing() ||
                         owner->settings()->rewardedVideoUnits().isShowing();
    if (!showing && chance(rng) < 0.2) {
      if (chance(rng) < 0.5 && inter.IsLoaded()) {
        const std::size_t slot = closedCalls.size();
        closedCalls.push_back(0);
        ASSERT_TRUE(owner->ShowInterstitial("", [&closedCalls, slot] { ++closedCalls[slot]; }));
        ++shows;
      } else if (rewarded.IsLoaded()) {
        const std::size_t slot = rewardedAnswers.size();
        rewardedAnswers.push_back(0);
        ASSERT_TRUE(owner->ShowRewardedVideo("", [&rewardedAnswers, slot](bool) { ++rewardedAnswers[slot]; }));
        ++shows;
      }
    }
    Frame();
    ASSERT_LT(frame, 2'000'000) << "the units stopped showing after " << shows << " shows";
  }
  Reachability::Force(NetworkReachability::ReachableViaLocalAreaNetwork);
  for (int i = 0; i < 60 * 12; ++i) Frame();
  while (!pending.empty()) Frame();
  for (int i = 0; i < 60 * 12; ++i) Frame();

  // Every full-screen request was answered: rewarded exactly once, interstitials once per close.
  for (std::size_t i = 0; i < rewardedAnswers.size(); ++i) EXPECT_EQ(rewardedAnswers[i], 1) << "rewarded show " << i;
  int closes = 0;
  for (int calls : closedCalls) {
    EXPECT_LE(calls, 1);
    closes += calls;
  }
  EXPECT_EQ(closes, hiddenInterstitials);
  EXPECT_EQ(inter.counterShow() + rewarded.counterShow(), shows);

  // Whatever happened, both units end up able to show again: one more round fills them.
  for (AdUnit* unit : std::vector<AdUnit*>{&inter, &rewarded}) {
    EXPECT_TRUE(unit->loadStatus() == Status::loaded || unit->loadStatus() == Status::loading ||
                unit->loadStatus() == Status::failed)
        << unit->unitName() << " " << AdUnit::StatusName(unit->loadStatus());
  }
  latency = std::uniform_int_distribution<int>{0, 0};
  for (int i = 0; i < 60 * 30 && !(inter.IsLoaded() && rewarded.IsLoaded()); ++i) {
    chance = std::uniform_real_distribution<double>{0.0, 0.5};  // every load fills from here on
    Frame();
  }
  EXPECT_TRUE(inter.IsLoaded());
  EXPECT_TRUE(rewarded.IsLoaded());
}

}  // namespace
}  // namespace sixths::testing
