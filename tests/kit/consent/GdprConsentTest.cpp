/*
 * Checks the consent flow from the SDK's start report to the announced ads and analytics answers.
 * The fixture builds a small scene, reports the SDK's consent state by hand and lets a loopback
 * server supply the text document, while a poll hook ties real replies to the manual clock.
 * Announcements go into one list, so tests check values and order together. A saved answer is
 * announced without a download; a missing one leads through the network check, the advertising id
 * and the download to the panel, and three failed downloads end the flow. Further tests cover text
 * addresses, link splitting and link lines.
 */
#include "kit/consent/GDPRConsent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kit/AdNetworks/AdNetworksManager.h"
#include "kit/consent/GAIDGetter.h"
#include "kit/consent/GDPRPanel.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/net/ServerAddresses.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "support/EngineFixture.h"
#include "support/FakeApplicationInfo.h"
#include "support/PollUntil.h"
#include "support/RecordingMediationSdk.h"
#include "support/RecordingUsageAnalytics.h"
#include "support/ScriptedAdvertisingIdPlugin.h"
#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// The consent flow against the development server on loopback, with the recording mediation SDK, a
// scripted advertising-id plugin and the usage-analytics double, on the manual clock.
class GdprConsentTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The server starts first because its base address goes into the server addresses below.
    ASSERT_TRUE(server_.Start(0).Ok());
    client_ = std::make_unique<HttpClient>();
    HttpClient::SetDefault(client_.get());
    // The hook holds a bare pointer to the client, so the client has to outlive the engine's use
    // of the hook. The wait is skipped when nothing is pending, which keeps frames without a
    // download fast.
    Engine::AddPollHook([client = client_.get()] {
      // Loopback replies keep pace with the manual clock's frames.
      if (client->Pending() > 0) client->WaitForResults(20ms);
      client->Poll();
    });
    // The second address is used with PATH_KVR and the third with PATH_DORVEL. The added
    // "/storage" lets a test tell from the URL which of them was taken.
    ServerAddresses::Set({"", server_.BaseUrl(), server_.BaseUrl() + "/storage", ""});
    IMediationSdk::Install(sdk_);
    IUsageAnalytics::Install(usage_);
    IApplicationInfo::Install(app_);
    // With this set the plugin answers requests by itself. A test that needs a late id resets it
    // and calls Answer.
    plugin_->answerWith = "gaid-1";
    IAdvertisingIdPlugin::Install(plugin_);
    Reachability::Force(NetworkReachability::ReachableViaLocalAreaNetwork);
  }
  void TearDown() override {
    // The base teardown comes first, while the client and server that the scene and the poll hook
    // use still exist.
    EngineFixture::TearDown();
    HttpClient::SetDefault(nullptr);
    client_.reset();
    server_.Stop();
    ServerAddresses::Set({});
    // Ends the forced state, which would otherwise carry over to the next test in the process.
    Reachability::Force(std::nullopt);
  }

  // The scene: the advertising-id getter and the consent component with an inactive panel under it.
  GDPRConsent* StartScene(bool withPanel = true) {
    GameObject::Create("GAIDGetter")->AddComponent<GAIDGetter>();
    GameObject* object = GameObject::Create("GDPRConsent");
    // The panel is attached first, so it is already under the object when the component wakes.
    if (withPanel) BuildPanel(object->transform());
    consent_ = object->AddComponent<GDPRConsent>();
    // Subscribed before any frame is stepped, so announcements made from the first frame on are
    // recorded.
    consent_->OnAnalyticsConsent.Subscribe([this](bool value) { events_.push_back(std::string("analytics=") + (value ? "1" : "0")); });
    consent_->OnAdsConsent.Subscribe([this](bool value) { events_.push_back(std::string("ads=") + (value ? "1" : "0")); });
    StepFrames(2);
    return consent_;
  }
  void BuildPanel(Transform* parent) {
    GameObject* panelObject = GameObject::Create("GDPRPanel", parent);
    // Inactive from the start, so the active flag alone tells whether the flow opened the panel.
    panelObject->SetActive(false);
    panel_ = panelObject->AddComponent<GDPRPanel>();
    const auto text = [panelObject](const char* name) {
      auto* label = GameObject::Create(name, panelObject->transform())->AddComponent<Text>();
      // The starting text differs for each label, so a test can tell a label the flow left alone
      // from one it filled.
      label->text = std::string("scene ") + name;
      return label;
    };
    panel_->_textMain = text("Main");
    panel_->_textAnalytics = text("Analytics");
    panel_->_textAds = text("Ads");
    panel_->_toggleAds = GameObject::Create("AdsToggle", panelObject->transform())->AddComponent<Toggle>();
    panel_->_toggleAnalytics = GameObject::Create("AnalyticsToggle", panelObject->transform())->AddComponent<Toggle>();
    GameObject* list = GameObject::Create("Lines", panelObject->transform());
    GameObject* line = GameObject::Create("Line", list->transform());
    line->AddComponent<Text>();
    panel_->lineTemplate = line->AddComponent<GdprLinkButton>();
    // The template is switched off, so the lines shown to the player have to be activated
    // separately.
    line->SetActive(false);
  }
  // Reports the SDK started with `state` and lets the main thread take the report.
  void ReportSdk(ConsentDialogState state) {
    // The state is set before the report, so whoever handles the report finds it in place.
    sdk_->configuration.consentDialogState = state;
    sdk_->ReportInitialized();
    StepFrames(2);
  }
  // Steps until the download's outcome: the panel open, or the flow given up.
  template <typename Done>
  void StepUntil(Done done) {
    // A fatal assertion leaves just this helper. The calling test carries on, so its later
    // expectations may fail as well.
    ASSERT_TRUE(test::PollUntil([this] { StepFrames(1); }, done));
  }
  // Needs a scene built with the panel; without one the pointer is null.
  [[nodiscard]] bool PanelOpen() const { return panel_->gameObject()->activeSelf(); }
  [[nodiscard]] Lines ConsentLines() const {
    Lines lines;
    for (const auto& line : LogLines()) {
      // Removes the common prefix once. Some messages carry a further "###GDPRConsent: " of their
      // own, which stays in the result.
      if (line.starts_with(GDPRConsent::LOG_PREFIX)) lines.push_back(line.substr(std::string(GDPRConsent::LOG_PREFIX).size()));
    }
    return lines;
  }
  [[nodiscard]] std::size_t ConsentRequests() const { return server_.Requests(DevRoute::ConsentText).size(); }
  static void Store(int saved, int ads, int analytics) {
    PlayerPrefs::SetInt(GDPRConsent::KEY_CONSENT_SAVED, saved);
    PlayerPrefs::SetInt(GDPRConsent::KEY_ADS_LAST_TIME, ads);
    PlayerPrefs::SetInt(GDPRConsent::KEY_ANALYTICS_LAST_TIME, analytics);
  }
  [[nodiscard]] static std::vector<int> Stored() {
    // The default of -1 marks a key that was never stored and keeps it apart from a stored 0 or 1.
    return {PlayerPrefs::GetInt(GDPRConsent::KEY_CONSENT_SAVED, -1), PlayerPrefs::GetInt(GDPRConsent::KEY_ADS_LAST_TIME, -1),
            PlayerPrefs::GetInt(GDPRConsent::KEY_ANALYTICS_LAST_TIME, -1)};
  }

  DevServer server_;
  std::unique_ptr<HttpClient> client_;
  std::shared_ptr<test::RecordingMediationSdk> sdk_ = std::make_shared<test::RecordingMediationSdk>();
  std::shared_ptr<test::RecordingUsageAnalytics> usage_ = std::make_shared<test::RecordingUsageAnalytics>();
  std::shared_ptr<test::FakeApplicationInfo> app_ = std::make_shared<test::FakeApplicationInfo>();
  std::shared_ptr<test::ScriptedAdvertisingIdPlugin> plugin_ = std::make_shared<test::ScriptedAdvertisingIdPlugin>();
  GDPRConsent* consent_ = nullptr;
  GDPRPanel* panel_ = nullptr;
  Lines events_;
};

TEST_F(GdprConsentTest, StartsTheSdkAndWaitsForItsReport) {
  StartScene();
  EXPECT_EQ(sdk_->CountOf("Initialize"), 1);
  EXPECT_TRUE(LogContains("###GET Consent"));
  // Thirty frames without a report must bring neither an announcement nor a download.
  StepFrames(30);
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(ConsentRequests(), 0u);
}

TEST_F(GdprConsentTest, TheScenesAdsManagerStartsTheSdk) {
  // With the manager's own start switched off, its log line and the single Initialize below show
  // that the consent flow starts the SDK through the manager.
  GameObject::Create("AdNetworksManager")->AddComponent<AdNetworksManager>()->autoInitialize = false;
  StartScene();
  StepFrames(AdNetworksManager::SDK_START_WAIT_FRAMES);
  EXPECT_EQ(sdk_->CountOf("Initialize"), 1);
  EXPECT_TRUE(LogContains("### [ADS]: INIT max init sdk"));
  ReportSdk(ConsentDialogState::DoesNotApply);
  EXPECT_EQ(events_, (Lines{"analytics=1", "ads=1"}));
}

// Consent applies or not, an answer stored or not, the text server answering or not.
struct RunCase {
  // Becomes the suffix of the test name, for which GoogleTest allows letters, digits and
  // underscores.
  const char* name;
  ConsentDialogState state;
  std::vector<int> stored;  // saved, ads, analytics; empty: nothing stored
  bool serverUp;
  Lines events;             // after the panel (if it opens) is accepted with ads off, analytics on
  // Expected number of text downloads. A value of 0 also ends the wait in the test at once, as
  // there is nothing to wait for.
  std::size_t requests;
  // Expected saved, ads and analytics values, in that order, with -1 for a key that is absent.
  std::vector<int> storedAfter;
  // Expected for both usage switches. It is true for the server that is down as well: with no
  // answer announced, nothing turns them off.
  bool usageOn;
};

class GdprConsentRunTest : public GdprConsentTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(GdprConsentRunTest, AnnouncesTheAnswersItShould) {
  const RunCase& run = GetParam();
  if (!run.stored.empty()) Store(run.stored[0], run.stored[1], run.stored[2]);
  if (!run.serverUp) server_.SetReply(DevRoute::ConsentText, DevReply::Status(503));
  StartScene();
  ReportSdk(run.state);
  // Two failed tries log four lines each, so the ninth line is "Request data (3)..." and means
  // that the last try has begun. The two seconds that follow let that try fail, and give an
  // unwanted download time to show up in the cases that expect none.
  StepUntil([&] { return PanelOpen() || !events_.empty() || ConsentLines().size() >= 9 || run.requests == 0; });
  StepSeconds(2.0);
  if (PanelOpen()) {
    // Ads off and analytics on give different values, so swapped answers would show. They are
    // stored as {1, 0, 1} and announced as "analytics=1", "ads=0".
    panel_->_toggleAds.Get()->SetIsOn(false);
    panel_->_toggleAnalytics.Get()->SetIsOn(true);
    panel_->Accept();
    EXPECT_FALSE(PanelOpen());
  }
  EXPECT_EQ(events_, run.events);
  EXPECT_EQ(ConsentRequests(), run.requests);
  EXPECT_EQ(Stored(), run.storedAfter);
  EXPECT_EQ(usage_->enabled, run.usageOn);
  EXPECT_EQ(usage_->deviceStatistics, run.usageOn);
}

// Stored answers count only when consent applies and the saved mark is 1. "Unknown" holds {1, 0,
// 0} yet announces both as 1 and leaves the store alone. "UnsavedAnswersAreIgnored" holds {0, 1,
// 1}, so the panel opens after one download and its answer replaces the values with {1, 0, 1}.
// "StoredRefusal" holds {1, 1, 0}: ads stay on, analytics is refused and both usage switches go
// off.
INSTANTIATE_TEST_SUITE_P(
    Runs, GdprConsentRunTest,
    ::testing::Values(
        RunCase{"NotApplicable", ConsentDialogState::DoesNotApply, {}, true, {"analytics=1", "ads=1"}, 0, {-1, -1, -1}, true},
        RunCase{"Unknown", ConsentDialogState::Unknown, {1, 0, 0}, true, {"analytics=1", "ads=1"}, 0, {1, 0, 0}, true},
        RunCase{"StoredAnswer", ConsentDialogState::Applies, {1, 0, 1}, true, {"analytics=1", "ads=0"}, 0, {1, 0, 1}, true},
        RunCase{"StoredRefusal", ConsentDialogState::Applies, {1, 1, 0}, true, {"analytics=0", "ads=1"}, 0, {1, 1, 0}, false},
        RunCase{"UnsavedAnswersAreIgnored", ConsentDialogState::Applies, {0, 1, 1}, true, {"analytics=1", "ads=0"}, 1, {1, 0, 1}, true},
        RunCase{"PanelAnswer", ConsentDialogState::Applies, {}, true, {"analytics=1", "ads=0"}, 1, {1, 0, 1}, true},
        RunCase{"ServerDown", ConsentDialogState::Applies, {}, false, {}, 3, {-1, -1, -1}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GdprConsentTest, ThreeFailedTriesAreNumberedAndThenTheFlowStops) {
  server_.SetReply(DevRoute::ConsentText, DevReply::Faulty(DevFault::DropConnection));
  StartScene();
  ReportSdk(ConsentDialogState::Applies);
  StepUntil([&] { return ConsentRequests() == 3 && ConsentLines().size() >= 9; });
  // Three seconds is six retry delays, long enough for the third failure to be logged and for a
  // fourth try to show.
  StepSeconds(3.0);
  const std::string url = server_.BaseUrl() + GDPRConsent::PATH_KVR;
  Lines expected;
  for (int i = 1; i <= 3; ++i) {
    expected.push_back("Request data (" + std::to_string(i) + ")...");
    expected.push_back("Request " + url);
    expected.push_back("failure");
    // The line names the try to come, and the last failure has none. The log therefore holds 4 + 4
    // + 3 = 11 lines.
    if (i < 3) expected.push_back("Retry " + std::to_string(i + 1) + " in 0.5 sec...");
  }
  Lines lines = ConsentLines();
  for (auto& line : lines) {
    // The client's error text for a dropped connection is not fixed here, so it is replaced by one
    // word before comparing.
    if (line.starts_with("Can't get data: ")) line = "failure";
  }
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(consent_->tryCounter(), 3);
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(PanelOpen());
}

TEST_F(GdprConsentTest, AStatusErrorIsLoggedWithTheClientsErrorAndRetried) {
  // The queued reply serves one request. The retry then gets the server's normal document and the
  // panel opens.
  server_.QueueReply(DevRoute::ConsentText, DevReply::Status(404));
  StartScene();
  ReportSdk(ConsentDialogState::Applies);
  StepUntil([&] { return PanelOpen(); });
  const Lines lines = ConsentLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Can't get data: HTTP 404 Not Found"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Retry 2 in 0.5 sec..."), lines.end());
  EXPECT_EQ(ConsentRequests(), 2u);
}

TEST_F(GdprConsentTest, TheDownloadWaitsForTheNetworkThenForTheAdvertisingId) {
  Reachability::Force(NetworkReachability::NotReachable);
  // Keeps the plugin silent, so the download has to wait until the test answers.
  plugin_->answerWith.reset();
  StartScene();
  ReportSdk(ConsentDialogState::Applies);
  StepSeconds(12.0);  // tests at 0, 5 and 10 seconds
  Lines expected{"###GDPRConsent: Start waiting for internet connection"};
  for (int i = 0; i < 3; ++i) expected.push_back("###GDPRConsent: Check internet connection...");
  EXPECT_EQ(ConsentLines(), expected);

  Reachability::Force(NetworkReachability::ReachableViaCarrierDataNetwork);
  // Brings the clock to 17 seconds, past the test due at 15. That test succeeds and adds no
  // further "Check" line.
  StepSeconds(5.0);
  expected.push_back("###GDPRConsent: Internet connection wait - OK!");
  // The try is numbered and logged before the id is known, while the server is asked only after
  // the id arrives.
  expected.push_back("Request data (1)...");
  EXPECT_EQ(ConsentLines(), expected);
  StepSeconds(2.0);
  EXPECT_EQ(ConsentRequests(), 0u);  // no id yet

  plugin_->Answer("SubmitGaid", "gaid-late");
  StepUntil([&] { return PanelOpen(); });
  EXPECT_EQ(ConsentRequests(), 1u);
}

TEST_F(GdprConsentTest, AnUnreadableDocumentOpensThePanelWithTheBuiltInTexts) {
  server_.SetConsentText("<html>not json</html>");
  StartScene();
  ReportSdk(ConsentDialogState::Applies);
  StepUntil([&] { return PanelOpen(); });
  const Lines lines = LogLines();
  // Searches the whole log, because this message does not begin with the prefix that ConsentLines
  // looks for. Only its beginning is compared, as the rest is the JSON library's own wording.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("#GDPR_Consent ERROR: [json.exception.parse_error");
  }));
  const GdprData builtIn = GDPRConsent::GetDefaultData();
  ASSERT_EQ(builtIn.data.size(), 4u);
  EXPECT_EQ(panel_->_textMain.Get()->text, builtIn.data[0].text);
  EXPECT_EQ(panel_->_textAds.Get()->text, builtIn.data[2].text);
  // The header, eleven addresses each followed by an empty line, and two closing lines.
  ASSERT_EQ(panel_->lines().size(), 25u);
  // Each line shows its piece without the carriage return of the CR LF line end.
  EXPECT_EQ(panel_->lines()[0].Get()->t.Get()->text, "Here are links to our partners' privacy policies:");
  // The count is 1 + 11 * 2 + 2 = 25. Addresses stand at the odd indices 1 to 21, the empty lines
  // at the even indices 2 to 22, and the closing lines at 23 and 24.
  EXPECT_EQ(panel_->lines()[1].Get()->t.Get()->text, "https://tarn-games.example/privacy");
  EXPECT_EQ(panel_->lines()[2].Get()->t.Get()->text, "");
  EXPECT_EQ(panel_->lines()[24].Get()->t.Get()->text, "Thanks for coming in here!");
  EXPECT_TRUE(panel_->lines()[24].Get()->gameObject()->activeSelf());
}

TEST_F(GdprConsentTest, MissingTextsLeaveTheSceneTexts) {
  // Leaves out the ads text and the link text. The ads label then keeps its scene text, and no
  // link lines are made.
  server_.SetConsentText(R"({"data":[{"name":"main_text","text":"Server main"},{"name":"analytics_text","text":"A, B"}]})");
  StartScene();
  ReportSdk(ConsentDialogState::Applies);
  StepUntil([&] { return PanelOpen(); });
  EXPECT_EQ(panel_->_textMain.Get()->text, "Server main");
  EXPECT_EQ(panel_->_textAnalytics.Get()->text, "A, B");
  EXPECT_EQ(panel_->_textAds.Get()->text, "scene Ads");
  EXPECT_TRUE(panel_->lines().empty());
  EXPECT_EQ(GDPRConsent::GetString("ads_text"), std::nullopt);
}

TEST_F(GdprConsentTest, TheCompanyNameChoosesTheTextAddress) {
  const std::string base = server_.BaseUrl();
  // The name is searched for "dorvel" anywhere and without regard to case. "Dor vel" does not
  // match because of the space, so it gets the other address.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Tarn", base + GDPRConsent::PATH_KVR},
      {"DORVEL Games", base + "/storage" + GDPRConsent::PATH_DORVEL},
      {"the dOrVeL studio", base + "/storage" + GDPRConsent::PATH_DORVEL},
      {"Dor vel", base + GDPRConsent::PATH_KVR},
  };
  for (const auto& [company, url] : cases) {
    app_->companyName = company;
    EXPECT_EQ(GDPRConsent::GetUrl(), url) << company;
  }
  // The company name is still "Dor vel" from the last round, so the fallback joins the built-in
  // host with the same path.
  ServerAddresses::Set({});
  EXPECT_EQ(GDPRConsent::GetUrl(), std::string(GDPRConsent::HOST_KVR) + GDPRConsent::PATH_KVR);  // no address set
}

TEST_F(GdprConsentTest, GetConsentWaitsForBothAnswersThenAnnouncesAdsFirst) {
  StartScene();
  Lines late;
  consent_->OnAdsConsent.Subscribe([&](bool v) { late.push_back(std::string("ads=") + (v ? "1" : "0")); });
  consent_->OnAnalyticsConsent.Subscribe([&](bool v) { late.push_back(std::string("analytics=") + (v ? "1" : "0")); });
  // Asked before an answer exists, so the request has to wait. The second of stepping that follows
  // must announce nothing.
  consent_->GetConsent();
  StepSeconds(1.0);
  EXPECT_TRUE(late.empty());
  // Stored before the report, so the flow finds a saved answer and announces it without opening
  // the panel.
  Store(1, 0, 1);
  ReportSdk(ConsentDialogState::Applies);
  EXPECT_EQ(late, (Lines{"analytics=1", "ads=0"}));  // the answers themselves, analytics first
  late.clear();
  // The two announcements differ in order, which lets the test tell them apart. The list is
  // cleared in between, so each comparison sees one of them.
  StepSeconds(0.4);
  EXPECT_EQ(late, (Lines{"ads=0", "analytics=1"}));  // the re-announcement, ads first
  late.clear();
  // A further second without events shows that one GetConsent call leads to a single
  // re-announcement.
  StepSeconds(1.0);
  EXPECT_TRUE(late.empty());
}

TEST_F(GdprConsentTest, ASecondComponentRemovesItselfAndTheFirstKeepsServing) {
  GDPRConsent* first = StartScene();
  GameObject* second = GameObject::Create("GDPRConsent");
  second->AddComponent<GDPRConsent>();
  // Gives the second component the frames it would need to start the SDK too; the count of one
  // shows that it did not.
  StepFrames(AdNetworksManager::SDK_START_WAIT_FRAMES);
  EXPECT_EQ(GDPRConsent::Registered(), first);
  EXPECT_EQ(first->gameObject()->name(), "GDPRConsent_" + std::to_string(first->gameObject()->GetInstanceID().Packed()));
  EXPECT_EQ(sdk_->CountOf("Initialize"), 1);
  ReportSdk(ConsentDialogState::DoesNotApply);
  EXPECT_EQ(events_, (Lines{"analytics=1", "ads=1"}));
}

TEST_F(GdprConsentTest, LinkTextSplitsAtLineFeedsOnly) {
  // The two line feeds give three pieces. The carriage return stays with the first piece, and the
  // empty piece between the line feeds is kept.
  EXPECT_EQ(GDPRPanel::SplitLines("a\r\n\nb"), (Lines{"a\r", "", "b"}));
  EXPECT_EQ(GDPRPanel::SplitLines(""), (Lines{""}));
}

TEST_F(GdprConsentTest, ALinkLineOpensItsTextOnlyWhenMarkedAsALink) {
  Lines opened;
  Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  GameObject* object = GameObject::Create("Line");
  object->AddComponent<Text>();
  auto* line = object->AddComponent<GdprLinkButton>();
  // The text ends in a carriage return, as SplitLines leaves it. The address that is opened later
  // must not contain it.
  line->Initilize("https://policy.example/privacy\r");
  line->OnClick();
  EXPECT_TRUE(opened.empty());
  line->isLink = true;
  line->OnClick();
  EXPECT_EQ(opened, (Lines{"https://policy.example/privacy"}));
  // The opener refers to a local list, so it has to be removed before the test returns.
  Application::SetUrlOpener({});
}

}  // namespace
}  // namespace sixths
