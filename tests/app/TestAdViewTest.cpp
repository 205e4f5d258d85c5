// The test ads as a player meets them: the full-screen card with its countdown and close button over
// a paused game, the banner strip, the debugger, and the script's answers to them.

#include "app/TestAdView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AdScriptCommands.h"
#include "app/Settings.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Input.h"
#include "platform/sdk/ads/DesktopMediationSdk.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "support/EngineFixture.h"
#include "support/SdkReportLog.h"

namespace sixths::testing {
namespace {

using Lines = std::vector<std::string>;

// Drives the ad view against a simulated ad network under stepped time. Tests act through the SDK,
// the script or the keyboard, then check the scene's texts and the report lines gathered in
// reports.
class TestAdViewTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    AdDemandModel model;
    model.units = {{"inter-1", AdFormat::Interstitial}, {"rew-1", AdFormat::Rewarded}, {"ban-1", AdFormat::Banner}};
    // Chance is taken out for all three formats: every request is filled and no display fails, so
    // a loaded ad can be counted on to show.
    for (AdFormatDemand* demand : {&model.banner, &model.interstitial, &model.rewarded}) {
      demand->fillRate = 1.0;
      demand->displayFailureRate = 0.0;
    }
    // The countdown texts in the tests follow from these two times: 5 s gives "Close in 3 s" after
    // two seconds, 15 s gives "Reward in 12 s" after three.
    model.interstitialCloseSeconds = 5.0;
    model.rewardedWatchSeconds = 15.0;
    sdk = std::make_shared<DesktopMediationSdk>(model);
    IMediationSdk::Install(sdk);
    reports = std::make_unique<test::SdkReportLog>(*sdk);
    auto* view = GameObject::Create("View")->AddComponent<TestAdView>();
    view->developerKeys = true;
    view->BuildCanvas(1080.f, 2200.f);
    AdScriptCommands::Register(script);
    sdk->Initialize({});
    // Gives the initialisation time to run before a test asks for its first ad.
    StepSeconds(1.0);
  }
  void TearDown() override {
    // The log was built on a reference to the SDK, so it goes first, while sdk still keeps that
    // object alive.
    reports.reset();
    EngineFixture::TearDown();
  }

  // Any format but Rewarded is loaded as an interstitial, so this is not for banners; their test
  // calls CreateBanner itself. The eleven seconds are simulated and leave the load time to finish
  // before the ad is shown.
  void Load(AdFormat format, const std::string& id) {
    format == AdFormat::Rewarded ? sdk->LoadRewardedAd(id) : sdk->LoadInterstitial(id);
    StepSeconds(11.0);
  }
  // Runs one script line now.
  void Script(const std::string& line) {
    // Load returns an error or nothing, so false means the line was accepted. A failed ASSERT
    // leaves only this helper, not the calling test.
    ASSERT_FALSE(script.Load(line));
    // A step of 0.0 runs the line without moving the script's clock. The frame then lets the view
    // follow, and Drain comes last so that the reports are in the log when the caller takes them.
    script.Update(0.0);
    StepFrames(1);
    sdk->Drain();
  }
  [[nodiscard]] static std::string TextOf(const std::string& path) {
    GameObject* object = GameObject::Find(path);
    const Text* text = object ? object->GetComponent<Text>() : nullptr;
    return text ? text->text : "<none>";
  }
  // Ends in a slash, so a child's name can be appended directly.
  static constexpr const char* CARD = "TestAds/TestAdContent/TestAd/Card/";

  std::shared_ptr<DesktopMediationSdk> sdk;
  std::unique_ptr<test::SdkReportLog> reports;
  ScriptRunner script;
};

TEST_F(TestAdViewTest, AnInterstitialCoversThePausedGameUntilItsCloseButtonIsPressed) {
  Load(AdFormat::Interstitial, "inter-1");
  sdk->ShowInterstitial("inter-1", "level_end");
  StepFrames(2);
  EXPECT_EQ(TextOf(std::string(CARD) + "Title"), "Test ad");
  EXPECT_NE(TextOf(std::string(CARD) + "Format").find("Interstitial · Sim "), std::string::npos);
  EXPECT_EQ(TextOf(std::string(CARD) + "Unit"), "inter-1");
  EXPECT_EQ(TextOf(std::string(CARD) + "Countdown"), "Close in 5 s");
  EXPECT_EQ(GameObject::Find("AdClose"), nullptr) << "no close button before its time";
  EXPECT_TRUE(Application::isPaused());

  StepSeconds(2.0);
  EXPECT_EQ(TextOf(std::string(CARD) + "Countdown"), "Close in 3 s");
  // 2.0 + 3.1 is 5.1 s, just past the 5 s after which the close button appears.
  StepSeconds(3.1);
  ASSERT_TRUE(UiInput::Click("AdClose").Ok());
  StepFrames(1);
  sdk->Drain();
  EXPECT_EQ(GameObject::Find("TestAd"), nullptr);
  EXPECT_FALSE(Application::isPaused());
  const Lines lines = reports->Take();
  // Only the last line is compared, because reports about showing the ad come before it.
  EXPECT_EQ(lines.back(), "interstitial hidden inter-1");
}

TEST_F(TestAdViewTest, ScriptAnswersARewardedAdAsAUserWould) {
  struct Row {
    const char* line;
    Lines expected;  // after the displayed report and its revenue
  };
  // The commands run at 3 s of 15, so ad-close ends the ad without a reward, ad-skip grants the
  // reward and then hides it, and ad-click reports the click but leaves the ad open.
  const Row rows[] = {
      {"ad-close", {"rewarded hidden rew-1"}},
      {"ad-skip", {"rewarded reward rew-1 1 coins", "rewarded hidden rew-1"}},
      {"ad-click", {"rewarded clicked rew-1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Load(AdFormat::Rewarded, "rew-1");
    sdk->ShowRewardedAd("rew-1", "continue");
    StepSeconds(3.0);
    EXPECT_EQ(TextOf(std::string(CARD) + "Countdown"), "Reward in 12 s");
    // Together with the Take that follows, this discards the reports of the ad being shown, so the
    // comparison sees only what the command caused.
    sdk->Drain();
    (void)reports->Take();
    Script(row.line);
    EXPECT_EQ(reports->Take(), row.expected);
    // After ad-click the ad is still up and has to be closed before the next row can show its own.
    sdk->UserClose();
    sdk->Drain();
    (void)reports->Take();
  }
  // With no ad open the command is valid but has nothing to act on, so it is logged; an extra
  // word, as in the line after, is already refused when the script is loaded.
  Script("ad-close");
  EXPECT_TRUE(LogContains("script: ad-close: no ad on screen"));
  EXPECT_TRUE(script.Load("ad-skip now").has_value());
}

TEST_F(TestAdViewTest, BackspaceClosesTheAdEarlyWithoutTheReward) {
  Load(AdFormat::Rewarded, "rew-1");
  sdk->ShowRewardedAd("rew-1", "continue");
  // 5 s is short of the 15 s watch time, so the only report expected after the key press is the
  // hiding, with no reward line before it.
  StepSeconds(5.0);
  sdk->Drain();
  (void)reports->Take();
  Input::PressKey(KeyCode::Backspace);
  StepFrames(1);
  Input::BeginFrame();
  sdk->Drain();
  EXPECT_EQ(reports->Take(), (Lines{"rewarded hidden rew-1"}));
}

TEST_F(TestAdViewTest, BannerStripAndDebuggerShowWhatTheNetworkDid) {
  sdk->CreateBanner("ban-1", BannerPosition::TopCenter);
  StepSeconds(11.0);
  sdk->ShowBanner("ban-1");
  StepFrames(1);
  GameObject* strip = GameObject::Find("TestBanner ban-1");
  ASSERT_NE(strip, nullptr);
  EXPECT_NE(TextOf("TestAds/TestAdContent/TestBanner ban-1/Label").find("ban-1"), std::string::npos);

  // This id is not among the units set up in SetUp, so the load fails and gives the debugger an
  // error entry to show.
  sdk->LoadInterstitial("nope");
  StepSeconds(1.0);
  // Opens the debugger, which works here because SetUp turned developerKeys on.
  Input::PressKey(KeyCode::D);
  StepFrames(2);
  Input::BeginFrame();  // the window layer forgets a press after its frame; nothing else does here
  const std::string debugger = "TestAds/TestAdContent/MediationDebugger/";
  EXPECT_EQ(TextOf(debugger + "Title"), "Mediation debugger");
  EXPECT_NE(TextOf(debugger + "Unit ban-1").find("banner · ready · 1 shown"), std::string::npos) << TextOf(debugger + "Unit ban-1");
  EXPECT_NE(TextOf(debugger + "Error nope").find("not set up"), std::string::npos);
  ASSERT_TRUE(UiInput::Click("DebuggerClose").Ok());
  EXPECT_FALSE(sdk->State().debuggerOpen);
  StepFrames(1);
  EXPECT_EQ(GameObject::Find("MediationDebugger"), nullptr);

  // The debugger's Show button loads the unit and shows its ad once it is ready.
  sdk->ShowMediationDebugger();
  StepFrames(1);
  // One click does both steps, so the wait has to cover the load as well. The placement "debugger"
  // tells this ad from one shown by a placement of the game, and the panel must have closed to
  // make way for it.
  ASSERT_TRUE(UiInput::Click("Show rew-1").Ok());
  StepSeconds(11.0);
  ASSERT_TRUE(sdk->State().fullscreen.has_value());
  EXPECT_EQ(sdk->State().fullscreen->adUnitId, "rew-1");
  EXPECT_EQ(sdk->State().fullscreen->placement, "debugger");
  EXPECT_FALSE(sdk->State().debuggerOpen);
}

TEST(AdMediationSettingsTest, ShippedValuesLoadAndBadValuesNameTheirKey) {
  const auto file = Settings::DefaultFile();
  ASSERT_TRUE(file) << file.ErrorMessage();
  const auto shipped = Settings::Load(file.Value());
  ASSERT_TRUE(shipped) << shipped.ErrorMessage();
  const AdDemandModel model = shipped.Value().ads.mediation.Model(7);
  EXPECT_TRUE(model.testMode);
  // The default units and the three of each of the initialiser chain's other configurations.
  EXPECT_EQ(model.units.size(), 12u);
  // The seed is derived from the given number in a repeatable way: 7 gives the same result twice,
  // but not 7 itself.
  EXPECT_EQ(model.seed, shipped.Value().ads.mediation.Model(7).seed);
  EXPECT_NE(model.seed, 7u) << "the network's stream is its own";

  // Each row pairs a fragment of the mediation settings with text its error must contain. Some
  // expected texts stop at "must be", which leaves the list of allowed values free to change. In
  // the last row the formats differ, yet the repeated id alone is an error.
  const char* rows[][2] = {
      {R"({"interstitial": {"fillRate": 1.5}})", "ads.mediation.interstitial.fillRate: must be from 0 to 1"},
      {R"({"rewarded": {"latencyMedianSeconds": 0}})", "ads.mediation.rewarded.latencyMedianSeconds: must be more than 0"},
      {R"({"banner": {"revenuePrecision": "rough"}})", "ads.mediation.banner.revenuePrecision: must be"},
      {R"({"banner": {"latencySpread": -1}})", "ads.mediation.banner.latencySpread: must be from 0 to 3"},
      {R"({"consentDialogState": "maybe"})", "ads.mediation.consentDialogState: must be"},
      {R"({"loadTimeoutSeconds": 0})", "ads.mediation.loadTimeoutSeconds: must be more than 0"},
      {R"({"rewardAmount": 0})", "ads.mediation.rewardAmount: must be from 1 to 1000000"},
      {R"({"networks": []})", "ads.mediation.networks: must name at least one network"},
      {R"({"units": [{"id": "a", "format": "video"}]})", "ads.mediation.units[0].format: must be"},
      {R"({"units": [{"id": "a", "format": "banner"}, {"id": "a", "format": "rewarded"}]})", "ads.mediation.units: ad unit id \"a\" is listed twice"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    // Wraps the fragment at its place in the file, so {"rewardAmount": 0} is parsed as {"ads":
    // {"mediation": {"rewardAmount": 0}}} and the error must give the full path of the key.
    const auto bad = Settings::Parse(std::string(R"({"ads": {"mediation": )") + row[0] + "}}", "s.json");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.ErrorMessage().find(row[1]), std::string::npos) << bad.ErrorMessage();
  }
}

}  // namespace
}  // namespace sixths::testing
