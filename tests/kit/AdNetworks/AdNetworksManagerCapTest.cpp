// The daily show caps in front of the ads manager: counter keys, the stored key list, the UTC day
// reset (on start, on requests, every 120 s and by the space key), and the gating of each request
// by the remote cap, with the SDK's reports arriving on its own thread as on a device.
#include "kit/AdNetworks/AdNetworksManagerCap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "ManagerFixture.h"
#include "kit/AdNetworks/AdsRemoteValues.h"
#include "kit/core/PlayerPrefsManager.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/render/Input.h"

namespace sixths::testing {
namespace {

// Remote values that count as already fetched: a test writes a cap into the map and the layer
// finds it on its next lookup. A key that is not in the map gives nullopt, which stands for a unit
// without a remote cap.
class MapRemoteValues final : public IAdsRemoteValues {
 public:
  [[nodiscard]] bool IsUpdated() const override { return true; }
  [[nodiscard]] std::optional<std::string> GetText(const std::string& key) const override {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  // Runs the action inside the call, so code waiting for the values needs no extra frame.
  void WhenUpdated(std::function<void()> action) override { action(); }

  std::map<std::string, std::string> values;
};

// UTC midnight of the date plus `hour` hours.
DateTime Utc(int y, unsigned m, unsigned d, int hour = 12) {
  using namespace std::chrono;
  // sys_days counts whole days from 1 January 1970; 10 March 2026 gives 20,522. Leaving out the
  // hour gives noon, well away from the day boundary that several tests probe.
  const auto days = sys_days(year{y} / month{m} / day{d}).time_since_epoch().count();
  return DateTime(DateTime::UNIX_EPOCH_TICKS + days * DateTime::TICKS_PER_DAY + hour * 3600LL * DateTime::TICKS_PER_SECOND,
                  DateTimeKind::Utc);
}

constexpr const char* PREFIX = "###ADSCOUNTER ";

// Adds remote caps, a movable UTC clock and key input to the manager fixture. The UTC day is
// independent of the engine clock: stepping seconds drives timers and retries, while assigning
// `now` is what changes the date.
class AdNetworksManagerCapTest : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    Input::Reset();
    Engine::SetInputHook([] { Input::BeginFrame(); });
    remote = std::make_shared<MapRemoteValues>();
    AdsRemoteValues::Install(remote);
    now = Utc(2026, 3, 10);
    // The source reads the member on each call, so a test changes the date by assigning `now` and
    // need not install a new source.
    DateTime::SetUtcNowSource([this] { return now; });
  }
  void TearDown() override {
    Engine::SetInputHook(nullptr);
    Input::Reset();
    ManagerFixture::TearDown();
  }

  // The layer as the scene makes it: the main ads controller, fields set before it wakes.
  AdNetworksManagerCap* MakeCap() {
    GameObject* object = GameObject::Create("AdNetworksManagerCap");
    object->SetActive(false);
    auto* made = object->AddComponent<AdNetworksManagerCap>();
    made->isMainAdsController = true;
    object->SetActive(true);
    StepFrames(1);  // Start: the reset check and the SDK subscriptions
    return made;
  }
  // Shows one interstitial through the handle the game uses and closes it.
  void ShowAndCloseInterstitial(int* closed) {
    AdNetworksManager::Current()->ShowInterstitial([closed] { ++*closed; }, "");
    Pump(2);
    // A failed ASSERT leaves this helper but not the test that called it; the callers' own counts
    // of shows and closes then fail as well.
    ASSERT_TRUE(sdk->Close());
    Pump(3);
    StepSeconds(1.0);
    Pump(2);  // the next load is answered
  }
  [[nodiscard]] std::vector<std::string> CapLines() const {
    std::vector<std::string> out;
    for (const std::string& line : LogLines()) {
      if (line.rfind(PREFIX, 0) == 0) out.push_back(line.substr(std::string(PREFIX).size()));
    }
    return out;
  }
  [[nodiscard]] bool HasCapLine(const std::string& line) const {
    const auto lines = CapLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static std::string KeyList() { return PlayerPrefsManager::GetString(AdNetworksManagerCap::KEY_KEYSCACHELIST, "<none>"); }

  std::shared_ptr<MapRemoteValues> remote;
  DateTime now;
};

TEST_F(AdNetworksManagerCapTest, CounterKeysTakeTheFirstTwoAndLastTwoCharacters) {
  // The last two characters go in from the end backwards: "abcdef" gives ab, then f, then e. In
  // short ids the two halves overlap, so "abc" becomes ab plus cb, and "ab" becomes ab plus ba.
  const struct {
    std::string id;
    std::string key;
  } cases[] = {{"abcdef", "cnt_abfe"}, {"ab", "cnt_abba"}, {"abc", "cnt_abcb"}, {"x", "cnt_unknown"},
               {"", "cnt_unknown"},    {"ab12xyz9", "cnt_ab9z"}, {"ab77z9", "cnt_ab9z"}};
  for (const auto& c : cases) EXPECT_EQ(AdNetworksManagerCap::GetSaveIdentifier(c.id), c.key) << c.id;

  // Ids with the same ends share one counter; so do all ids under two characters.
  MakeManager();
  AdNetworksManagerCap* cap = MakeCap();
  EXPECT_EQ(cap->IncrementShowCounter("ab12xyz9"), 1);
  EXPECT_EQ(cap->IncrementShowCounter("ab77z9"), 2);
  EXPECT_EQ(cap->IncrementShowCounter("q"), 1);
  EXPECT_EQ(cap->IncrementShowCounter(""), 2);
  EXPECT_EQ(PlayerPrefsManager::GetInt("cnt_unknown", 0), 2);
  EXPECT_EQ(KeyList(), ",cnt_ab9z,cnt_unknown");
}

TEST_F(AdNetworksManagerCapTest, TheKeyListOfAFreshDeviceStartsWithACommaAndListsEachKeyOnce) {
  MakeManager();
  AdNetworksManagerCap* cap = MakeCap();
  // Starting the layer stores no list; the first increment creates it.
  EXPECT_EQ(KeyList(), "<none>");
  (void)cap->IncrementShowCounter("abcdef");
  EXPECT_EQ(KeyList(), ",cnt_abfe");
  (void)cap->IncrementShowCounter("inter-1");
  (void)cap->IncrementShowCounter("abcdef");
  // "inter-1" contributes in, then 1 and the hyphen. The second "abcdef" raises its counter but
  // adds no second entry.
  EXPECT_EQ(KeyList(), ",cnt_abfe,cnt_in1-");
  EXPECT_EQ(PlayerPrefs::GetString("__adnmc_keys", ""), ",cnt_abfe,cnt_in1-") << "stored through the prefixed store";
}

TEST_F(AdNetworksManagerCapTest, InterstitialCapOfThreeAllowsThreeDisplaysUntilTheNextUtcDay) {
  // The remote key is adShowCap_ plus the full unit id, unlike the shortened counter key, and the
  // cap arrives as text.
  remote->values["adShowCap_inter-1"] = "3";
  MakeManager();
  BringUp();
  MakeCap();
  int closed = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(AdNetworksManager::Current()->IsInterstitialLoaded("")) << i;
    ShowAndCloseInterstitial(&closed);
  }
  EXPECT_EQ(sdk->CountOf("ShowInterstitial", INTER_ID), 3);
  EXPECT_EQ(closed, 3);
  EXPECT_EQ(PlayerPrefsManager::GetInt("cnt_in1-", 0), 3);
  // The counter is read before the show and raised by it: the third request sees 2, which is below
  // 3, and leaves 3 behind. A fourth request finds the counter equal to the cap and is refused.
  EXPECT_TRUE(HasCapLine("Showing inter inter-1 with counter 2 ... cap: 3"));
  EXPECT_TRUE(HasCapLine("Inter inter-1 showed 3 times! Cap: 3"));

  ClearLog();
  EXPECT_FALSE(AdNetworksManager::Current()->IsInterstitialLoaded(""));
  AdNetworksManager::Current()->ShowInterstitial([&] { ++closed; }, "");
  AdNetworksManager::Current()->ShowInterstitial("");
  Pump(3);
  EXPECT_EQ(sdk->CountOf("ShowInterstitial", INTER_ID), 3);
  EXPECT_EQ(closed, 3) << "a refused request never calls its closing action";
  // Each of the three requests runs the day check first and then logs its refusal, so the lines
  // come in pairs. 10 March is day 31 + 28 + 10 = 69 of 2026, and equal numbers mean no wipe.
  EXPECT_EQ(CapLines(), (std::vector<std::string>{"69 != 69", "Inter inter-1 not loaded cuz cap 3", "69 != 69",
                                                  "Can't show inter inter-1 cuz cap 3", "69 != 69",
                                                  "Can't show inter inter-1 cuz cap 3"}));

  // Late the same UTC day, still refused; just past midnight the request's own check wipes.
  now = Utc(2026, 3, 10, 23);
  EXPECT_FALSE(AdNetworksManager::Current()->IsInterstitialLoaded(""));
  now = Utc(2026, 3, 11, 0);
  ClearLog();
  // The day check comes before the cap is read, so the request that notices day 70 is itself
  // allowed. If the cap were read first, this call would still see 3 of 3 and return false.
  EXPECT_TRUE(AdNetworksManager::Current()->IsInterstitialLoaded(""));
  EXPECT_EQ(CapLines().at(0), "69 != 70");
  EXPECT_EQ(CapLines().at(1), "Wipe");
  EXPECT_EQ(PlayerPrefsManager::GetInt("cnt_in1-", 0), 0);
}

TEST_F(AdNetworksManagerCapTest, BannerCapOfTwoHidesOnTheThirdLoadAndDropsLaterRequests) {
  remote->values["adShowCap_banner-1"] = "2";
  MakeManager();
  // The layer has to exist before BringUp, because it counts banner loads through the SDK
  // subscriptions made in its Start; created later, it would miss the first load.
  AdNetworksManagerCap* cap = MakeCap();
  // Before the manager is initialised the request waits, re-tried every 3 s of game time.
  AdNetworksManager::Current()->ShowBanner("", "menu", false);
  StepSeconds(2.9);
  BringUp();  // reports ready and the first load (counted: 1)
  EXPECT_EQ(sdk->CountOf("ShowBanner", BANNER_ID), 0) << "the retry has not come round yet";
  StepSeconds(3.0);
  Pump(2);
  EXPECT_EQ(sdk->CountOf("ShowBanner", BANNER_ID), 1);
  EXPECT_TRUE(HasCapLine("Showing banner banner-1 with counter 1 ... cap: 2"));

  // Banners are counted per reported load, not per request. The second load brings the counter to
  // 2, equal to the cap, and the banner stays; the third makes it 3, which is over the cap, and
  // hides it.
  sdk->ReportLoaded(AdFormat::Banner, BANNER_ID);  // a refresh: 2
  Pump(2);
  EXPECT_EQ(sdk->CountOf("HideBanner", BANNER_ID), 0);
  sdk->ReportLoaded(AdFormat::Banner, BANNER_ID);  // 3 > 2
  Pump(2);
  EXPECT_TRUE(HasCapLine("Banner banner-1 showed 3 times! Cap: 2"));
  EXPECT_TRUE(HasCapLine("Hide banner banner-1 due to its cap! 2"));
  EXPECT_GE(sdk->CountOf("HideBanner", BANNER_ID), 1);

  sdk->ClearCalls();
  ClearLog();
  // The true flag does not get a request past the cap.
  AdNetworksManager::Current()->ShowBanner("", "menu", true);
  Pump(2);
  EXPECT_EQ(sdk->CountOf("ShowBanner"), 0);
  EXPECT_EQ(CapLines(), (std::vector<std::string>{"Can't show banner banner-1 cuz cap 2"}))
      << "banner requests run no reset check";
  (void)cap;
}

TEST_F(AdNetworksManagerCapTest, RewardedRequestsAnswerAtOnceBeforeInitialisationAndStopSilentlyAtTheCap) {
  // The spaces around the number are deliberate: the cap still reads as 1, as the logged "Cap: 1"
  // confirms.
  remote->values["adShowCap_rewarded-1"] = " 1 ";
  MakeManager();
  MakeCap();
  std::vector<bool> answers;
  // No frame is pumped before the check, so the answer has to arrive inside the call. The manager
  // without this layer behaves differently: it shows a popup and calls neither callback.
  AdNetworksManager::Current()->ShowRewardedVideo([&](bool r) { answers.push_back(r); }, "", false, "", nullptr);
  EXPECT_EQ(answers, std::vector<bool>{false}) << "not initialised: told at once";

  BringUp();
  ClearLog();
  EXPECT_TRUE(AdNetworksManager::Current()->IsRewardedVideoReady(""));
  EXPECT_TRUE(HasCapLine("Rewarded is True"));
  AdNetworksManager::Current()->ShowRewardedVideo([&](bool r) { answers.push_back(r); }, "", false, "", nullptr);
  Pump(2);
  ASSERT_TRUE(sdk->Close());
  Pump(3);
  // The early refusal comes first and the completed video second; the refused request was not kept
  // and answered again after initialisation.
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  EXPECT_TRUE(HasCapLine("Rewarded rewarded-1 showed 1 times! Cap: 1"));

  ClearLog();
  int errors = 0;
  // The counter is now 1 and the cap is 1. The request ends in the layer, so the answer list keeps
  // its two entries and the error callback stays unused too.
  AdNetworksManager::Current()->ShowRewardedVideo([&](bool r) { answers.push_back(r); }, "", false, "", [&] { ++errors; });
  Pump(3);
  EXPECT_EQ(answers.size(), 2u) << "a capped request calls nothing";
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(sdk->CountOf("ShowRewardedAd", REWARDED_ID), 1);
  EXPECT_TRUE(HasCapLine("Can't show rewarded rewarded-1 cuz cap 1"));
  // The loaded check is capped as well, so a game that asks before offering a video gets no for an
  // answer.
  EXPECT_FALSE(AdNetworksManager::Current()->RewardedVideoLoaded(""));
  EXPECT_TRUE(HasCapLine("Rewarded rewarded-1 not loaded cuz cap 1"));
}

TEST_F(AdNetworksManagerCapTest, UnitsTheManagerDoesNotHaveAreRefused) {
  // An unknown name falls back to the set's default unit, so a strange name is not enough to make
  // the lookup miss. The interstitial and rewarded ids are left empty for that reason.
  MakeManager([](AdNetworksManager& m) { m.settingsDefault = MakeSettings(BANNER_ID, "", ""); });
  BringUp();
  MakeCap();
  ClearLog();
  int closed = 0;
  EXPECT_FALSE(AdNetworksManager::Current()->IsInterstitialLoaded("level"));
  AdNetworksManager::Current()->ShowInterstitial([&] { ++closed; }, "level");
  EXPECT_FALSE(AdNetworksManager::Current()->RewardedVideoLoaded("continue"));
  Pump(2);
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(HasCapLine("CANT FOUND UNIT continue"));
  EXPECT_EQ(sdk->CountOf("ShowInterstitial"), 0);
}

TEST_F(AdNetworksManagerCapTest, ResetCheckAtStartWipesOnlyWhenTheUtcDayOfTheYearChanged) {
  // The check compares the day of the year alone. 31 December to 1 January goes from 365 to 1 and
  // wipes, while 10 March 2026 and 10 March 2027 are both day 69 and do not.
  const struct {
    const char* what;
    std::optional<DateTime> stored;
    DateTime start;
    bool wiped;
  } cases[] = {
      {"fresh device", std::nullopt, Utc(2026, 3, 10), false},
      {"same day", Utc(2026, 3, 10, 0), Utc(2026, 3, 10, 23), false},
      {"next day", Utc(2026, 3, 10, 23), Utc(2026, 3, 11, 0), true},
      {"new year", Utc(2026, 12, 31), Utc(2027, 1, 1), true},
      {"a year later, same day of the year", Utc(2026, 3, 10), Utc(2027, 3, 10), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    PlayerPrefs::UseStore(nullptr);
    Engine::SetInputHook([] { Input::BeginFrame(); });
    DateTime::SetUtcNowSource([this] { return now; });
    // A wipe finds the counters through this list, so the list and the counter are stored
    // together; the leading comma is the form a fresh device writes.
    PlayerPrefsManager::SetString(AdNetworksManagerCap::KEY_KEYSCACHELIST, ",cnt_abfe");
    PlayerPrefsManager::SetInt("cnt_abfe", 5);
    if (c.stored) PlayerPrefsManager::SetDateTime(AdNetworksManagerCap::KEY_RESET_TIME, *c.stored);
    // Set before the layer is made, since its Start already runs the check against this time.
    now = c.start;
    MakeCap();
    EXPECT_EQ(PlayerPrefsManager::GetInt("cnt_abfe", 0), c.wiped ? 0 : 5);
    EXPECT_EQ(PlayerPrefsManager::HasKey(AdNetworksManagerCap::KEY_KEYSCACHELIST), !c.wiped);
    const DateTime resetTime = PlayerPrefsManager::GetDateTime(AdNetworksManagerCap::KEY_RESET_TIME, DateTime());
    // The stored time survives in just one situation, a check that finds the same day number.
    // Without a stored time the check records now but leaves the counter at 5.
    EXPECT_EQ(resetTime, c.stored && !c.wiped ? *c.stored : c.start) << "a first check or a wipe records now";
  }
}

TEST_F(AdNetworksManagerCapTest, TheGameClockChecksEvery120SecondsAndTheSpaceKeyForcesTheNextWipe) {
  MakeManager();
  AdNetworksManagerCap* cap = MakeCap();
  (void)cap->IncrementShowCounter("abcdef");
  now = Utc(2026, 3, 11, 0);
  // 119 s stops short of the 120 s period although the date has already changed; the next 1.5 s
  // cross it.
  StepSeconds(119.0);
  EXPECT_EQ(PlayerPrefsManager::GetInt("cnt_abfe", 0), 1) << "no check yet";
  StepSeconds(1.5);
  EXPECT_EQ(PlayerPrefsManager::GetInt("cnt_abfe", 0), 0) << "the periodic check wiped";
  EXPECT_EQ(KeyList(), "<none>");

  // After a wipe the key list starts again without the leading comma.
  (void)cap->IncrementShowCounter("abcdef");
  EXPECT_EQ(KeyList(), "cnt_abfe");

  Input::PressKey(KeyCode::Space);
  // With the hook off, no BeginFrame comes between the key change made here and the frame in which
  // the layer reads it.
  Engine::SetInputHook(nullptr);
  StepFrames(1);  // held: nothing yet
  EXPECT_EQ(PlayerPrefsManager::GetDateTime(AdNetworksManagerCap::KEY_RESET_TIME, DateTime()), now);
  Input::ReleaseKey(KeyCode::Space);
  StepFrames(1);
  // Releasing the key moves the stored reset time back one day, from 11 March to 10 March, and
  // CheckReset then sees 69 against 70 and wipes.
  EXPECT_EQ(PlayerPrefsManager::GetDateTime(AdNetworksManagerCap::KEY_RESET_TIME, DateTime()), Utc(2026, 3, 10, 0));
  Engine::SetInputHook([] { Input::BeginFrame(); });
  cap->CheckReset();
  EXPECT_EQ(PlayerPrefsManager::GetInt("cnt_abfe", 0), 0);

  // Switched off in the scene, the key does nothing.
  cap->isResetKey = false;
  (void)cap->IncrementShowCounter("abcdef");
  // Press and release both happen after BeginFrame within one frame, so the layer meets a complete
  // key stroke and the result depends on isResetKey alone.
  Engine::SetInputHook([] {
    Input::BeginFrame();
    Input::PressKey(KeyCode::Space);
    Input::ReleaseKey(KeyCode::Space);
  });
  StepFrames(1);
  Engine::SetInputHook([] { Input::BeginFrame(); });
  cap->CheckReset();
  // The wipe above recorded today as the reset time. Had the key still moved it back, this check
  // would have cleared the counter.
  EXPECT_EQ(PlayerPrefsManager::GetInt("cnt_abfe", 0), 1);
}

}  // namespace
}  // namespace sixths::testing
