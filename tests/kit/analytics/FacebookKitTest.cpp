/*
 * Drives the Facebook event logger and the login button frame by frame and checks what reaches the
 * SDK double, the log, the stored preferences and the reward server. The fixtures build on one
 * another: the first installs a fresh SDK double, the second adds remote configuration and a
 * screen with the button, the third adds an HTTP client, a loopback server and an advertising id.
 * Doubles are installed before the components that use them are made, and answers are then given
 * time to arrive by stepping frames. The install points are global, so the derived fixtures clear
 * theirs again after the base tear-down.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/analytics/FacebookEventLogger.h"
#include "kit/analytics/FirebaseInitializer.h"
#include "kit/analytics/FirebaseRemoteConfigController.h"
#include "kit/analytics/NetworkStatsSender.h"
#include "kit/analytics/OrvFacebookLoginButton.h"
#include "kit/consent/GAIDGetter.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerAddresses.h"
#include "platform/ui/Button.h"
#include "support/EngineFixture.h"
#include "support/FakeFirebaseApp.h"
#include "support/FakeRemoteConfig.h"
#include "support/PollUntil.h"
#include "support/ScriptedAdvertisingIdPlugin.h"
#include "support/ScriptedFacebookSdk.h"
#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

using namespace std::chrono_literals;

constexpr const char* PREFIX = "Analytics [FacebookEventLogger]: ";

class FacebookKitFixture : public testing::EngineFixture {
 protected:
  // The double has to be installed before the first FacebookEventLogger::instance() call, because
  // making the logger already asks the SDK to initialise.
  void SetUp() override {
    EngineFixture::SetUp();
    sdk_ = std::make_shared<test::ScriptedFacebookSdk>();
    IFacebookSdk::Install(sdk_);
  }
  // The logger's own lines, without the prefix, in order.
  [[nodiscard]] std::vector<std::string> LoggerLines() const {
    std::vector<std::string> lines;
    for (const auto& line : LogLines()) {
      if (line.starts_with(PREFIX)) lines.push_back(line.substr(std::string_view(PREFIX).size()));
    }
    return lines;
  }
  [[nodiscard]] std::vector<std::string> SentNames() const {
    std::vector<std::string> names;
    for (const auto& event : sdk_->events) names.push_back(event.name);
    return names;
  }

  std::shared_ptr<test::ScriptedFacebookSdk> sdk_;
};

using FacebookEventLoggerTest = FacebookKitFixture;

TEST_F(FacebookEventLoggerTest, ActivatesAfterInitialisingAndAgainOnEveryReturnFromTheBackground) {
  FacebookEventLogger* logger = FacebookEventLogger::instance();
  ASSERT_NE(logger, nullptr);
  // Initialisation is requested at once, but activation has to wait for the SDK's answer, which
  // needs a frame.
  EXPECT_EQ(sdk_->initCalls, 1);
  EXPECT_EQ(sdk_->activations, 0);
  StepFrames(2);
  EXPECT_EQ(sdk_->activations, 1);
  // Going to the background is no activation in itself; the count moves on the return.
  Application::NotifyPause(true);
  StepFrames(1);
  EXPECT_EQ(sdk_->activations, 1);
  Application::NotifyPause(false);
  StepFrames(1);
  EXPECT_EQ(sdk_->activations, 2);
  EXPECT_EQ(sdk_->initCalls, 1);
  EXPECT_EQ(sdk_->refused, 0);
  // The SDK's answer comes in the first frame's poll, before the logger's start.
  EXPECT_EQ(LoggerLines(), (std::vector<std::string>{"Facebook not initialized - Init", "Activate app after init", "Initialization...",
                                                     "OnInitialization", "Facebook initialized. ActivateApp."}));
}

TEST_F(FacebookEventLoggerTest, EventsWaitForTheSdkAndGoOutOnePerFrameOldestFirst) {
  // Holds the SDK's answer back until FinishInit, so the events below are logged while it is not
  // initialised.
  sdk_->holdInit = true;
  FacebookEventLogger* logger = FacebookEventLogger::instance();
  StepFrames(1);
  logger->LogFacebookEvent("first", {{"level", std::int64_t{1}}});
  logger->LogFacebookEvent("second", {});
  logger->LogFacebookEvent("third", {});
  // Five frames would be enough to send three events at one per frame, so an empty list shows that
  // they are held and not merely slow.
  StepFrames(5);
  EXPECT_TRUE(sdk_->events.empty());
  EXPECT_EQ(logger->queueCount(), 3u);

  sdk_->FinishInit();
  StepFrames(1);
  EXPECT_EQ(SentNames(), (std::vector<std::string>{"first"}));
  StepFrames(1);
  EXPECT_EQ(SentNames(), (std::vector<std::string>{"first", "second"}));
  // One event is left for three frames; the two spare frames would reveal an event sent twice.
  StepFrames(3);
  EXPECT_EQ(SentNames(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(sdk_->events[0].parameters, (FacebookEventParameters{{"level", std::int64_t{1}}}));
  EXPECT_FALSE(sdk_->events[0].valueToSum.has_value());

  logger->LogFacebookEvent("fourth", {});
  EXPECT_EQ(SentNames().back(), "fourth") << "an initialised SDK takes the event at once";
  EXPECT_EQ(sdk_->refused, 0);
}

TEST_F(FacebookEventLoggerTest, TheCollectionSwitchFollowsTheConsentTheLoggerHas) {
  FacebookEventLogger* logger = FacebookEventLogger::instance();
  EXPECT_FALSE(sdk_->advertiserIdCollection.has_value()) << "nothing applies it by itself";
  logger->ApplyConsentToSdkCollection();
  EXPECT_EQ(sdk_->advertiserIdCollection, true);
  EXPECT_EQ(sdk_->autoLogAppEvents, true);
  // The first switch-on needed no consent from this test. With the ignore flag cleared, the answer
  // given to onConsentAnalytics decides, and the ApplyConsentToSdkCollection call after it passes
  // that answer to the SDK.
  logger->isIgnoreConsent = false;
  logger->onConsentAnalytics(false);
  logger->ApplyConsentToSdkCollection();
  EXPECT_EQ(sdk_->advertiserIdCollection, false);
  EXPECT_EQ(sdk_->autoLogAppEvents, false);
  logger->onConsentAnalytics(true);
  logger->ApplyConsentToSdkCollection();
  EXPECT_EQ(sdk_->advertiserIdCollection, true);
}

// A home screen holding the login button, over Firebase and a remote configuration whose fetch
// brings `serverValues` (none: every fetch fails).
class OrvFacebookLoginButtonTest : public FacebookKitFixture {
 protected:
  // The base tear-down goes first, so anything the engine still runs while closing finds the
  // services installed.
  void TearDown() override {
    FacebookKitFixture::TearDown();
    IFirebaseApp::Install(nullptr);
    IRemoteConfigService::Install(nullptr);
  }
  // Both services are installed before the controller is added and the initialiser starts, since
  // those two look for them. Call this before StepUntilUpdated, which waits for the controller
  // made here.
  void StartFirebase(std::optional<test::FakeRemoteConfig::Values> serverValues) {
    remote_ = std::make_shared<test::FakeRemoteConfig>();
    remote_->SetServerValues(std::move(serverValues));
    IRemoteConfigService::Install(remote_);
    IFirebaseApp::Install(std::make_shared<test::FakeFirebaseApp>());
    GameObject::Create("FirebaseRemoteConfigController")->AddComponent<FirebaseRemoteConfigController>();
    FirebaseInitializer::instance();
  }
  // Builds HomeScreen > FacebookLogin > FacebookLoginButton. The login component sits on the
  // parent of the button it shows and hides, so hiding the button does not switch the component
  // itself off.
  OrvFacebookLoginButton* MakeScreen(bool remoteStateDefault = false) {
    screen_ = GameObject::Create("HomeScreen");
    GameObject* holder = GameObject::Create("FacebookLogin", screen_->transform());
    auto* login = holder->AddComponent<OrvFacebookLoginButton>();
    // Set before a frame is stepped, so the value is in place when the component comes to decide
    // whether to show the button.
    login->remoteStateDefault = remoteStateDefault;
    GameObject* button = GameObject::Create("FacebookLoginButton", holder->transform());
    // The handler holds a checked reference instead of the bare pointer, so a click after the
    // component is gone does nothing.
    button->AddComponent<Button>()->onClick.Subscribe([login = Ref<OrvFacebookLoginButton>(login)] {
      if (login) login->Login();
    });
    button_ = button;
    return login;
  }
  // Steps frames until the controller reports an update, then two more so that the news can reach
  // the button. The flag alone is not enough, as it can be up before the main thread has told the
  // listeners.
  void StepUntilUpdated() {
    ASSERT_TRUE(test::PollUntil([this] { StepFrames(1); }, [] {
      auto* remote = FirebaseRemoteConfigController::Existing();
      return remote != nullptr && remote->isUpdated();
    }));
    StepFrames(2);
  }
  // Asks for the button's own active flag, and is false as well when no button has been made.
  [[nodiscard]] bool Shown() const { return button_ && button_->activeSelf(); }
  // Raises the click directly, without pointer input. The check comes first because a player could
  // not press a hidden button.
  void Press() {
    ASSERT_TRUE(Shown());
    button_->GetComponent<Button>()->onClick.Invoke();
  }

  std::shared_ptr<test::FakeRemoteConfig> remote_;
  Ref<GameObject> screen_;
  Ref<GameObject> button_;
};

TEST_F(OrvFacebookLoginButtonTest, ShowsOnlyOnceUpdatedToAPlayerWhoNeverLoggedInWhenTheSwitchAllows) {
  struct Row {
    const char* label;
    std::optional<std::string> remoteSwitch;
    bool remoteStateDefault;
    int storedLogins;
    // Two rows pit a default of true against the remote text: "false" wins over it and hides the
    // button, while "maybe" is no boolean and leaves it in force. One stored login hides the
    // button even though the switch allows it.
    bool shown;
  } rows[] = {
      {"switch on", "true", false, 0, true},
      {"switch off", "false", true, 0, false},
      {"switch on, logged in before", "1", false, 1, false},
      {"no remote value, default on", std::nullopt, true, 0, true},
      {"no remote value, default off", std::nullopt, false, 0, false},
      {"not a boolean: the default", "maybe", true, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // All rows share one test, so the engine and the stored preferences have to be emptied by
    // hand; otherwise the login stored at the end of one row would hide the button in the next.
    Engine::Reset();
    PlayerPrefs::DeleteAll();
    // The reset removed the old double's poll hook.
    sdk_ = std::make_shared<test::ScriptedFacebookSdk>();
    IFacebookSdk::Install(sdk_);
    if (row.storedLogins > 0) PlayerPrefs::SetInt(OrvFacebookLoginButton::LOGINS_COUNT_KEY, row.storedLogins);
    // The unrelated key gives the fetch something to bring in rows without a switch, so they test
    // an updated configuration that lacks just this key.
    test::FakeRemoteConfig::Values values{{"inter_delay", "30"}};
    if (row.remoteSwitch) values[OrvFacebookLoginButton::KEY_REMOTE_STATE] = *row.remoteSwitch;
    StartFirebase(values);
    MakeScreen(row.remoteStateDefault);
    StepFrames(1);
    EXPECT_FALSE(Shown()) << "shown before the configuration was updated";
    StepUntilUpdated();
    EXPECT_EQ(Shown(), row.shown);
    // Every enabling looks again: a player who logged in meanwhile no longer sees it.
    PlayerPrefs::SetInt(OrvFacebookLoginButton::LOGINS_COUNT_KEY, 1);
    // Switching the screen off and on enables the login component again without a new fetch, so
    // only the stored count can have changed the outcome.
    screen_->SetActive(false);
    screen_->SetActive(true);
    EXPECT_FALSE(Shown());
  }
}

TEST_F(OrvFacebookLoginButtonTest, StaysHiddenAllRunWhenTheConfigurationIsNeverUpdated) {
  StartFirebase(std::nullopt);
  // The default would allow the button, so its staying hidden comes from the missing update and
  // not from the switch.
  MakeScreen(true);
  StepSeconds(30);
  EXPECT_FALSE(FirebaseRemoteConfigController::Existing()->isUpdated());
  EXPECT_FALSE(Shown());
}

// The same screen with the reward-server sender, the development server on loopback as the reward
// server and a known advertising id.
class OrvFacebookLoginReportTest : public OrvFacebookLoginButtonTest {
 protected:
  static constexpr const char* APP_ID = "com.example.sixths";
  static constexpr const char* GAID = "38400000-8cf0-11bd-b23e-10b96e40000d";

  // The server starts first because its address, with the port chosen at start, goes into
  // ServerAddresses. The client, the addresses, the identifier and the plugin are all set before
  // the components that rely on them are added.
  void SetUp() override {
    OrvFacebookLoginButtonTest::SetUp();
    ASSERT_TRUE(server_.Start(0).Ok());
    client_ = std::make_unique<HttpClient>();
    HttpClient::SetDefault(client_.get());
    // While a request is pending, the hook waits up to 20 ms for a result before polling, so
    // frames do not run far ahead of the network. It captures a bare pointer, which is why
    // TearDown frees the client after the base tear-down.
    Engine::AddPollHook([client = client_.get()] {
      if (client->Pending() > 0) client->WaitForResults(20ms);
      client->Poll();
    });
    ServerAddresses addresses;
    addresses.rewardServer = server_.BaseUrl();
    ServerAddresses::Set(addresses);
    Application::SetIdentifier(APP_ID);
    plugin_->answerWith = GAID;
    IAdvertisingIdPlugin::Install(plugin_);
    GameObject::Create("GAIDGetter")->AddComponent<GAIDGetter>();
    GameObject::Create("NetworkStatsSender")->AddComponent<NetworkStatsSender>();
  }
  void TearDown() override {
    OrvFacebookLoginButtonTest::TearDown();
    HttpClient::SetDefault(nullptr);
    client_.reset();
    ServerAddresses::Set({});
    IAdvertisingIdPlugin::Install(nullptr);
  }
  // Waits until no request is pending, then steps two more frames so that the handlers of the
  // results can finish.
  void StepUntilRequestsDone() {
    ASSERT_TRUE(test::PollUntil([this] { StepFrames(1); }, [this] { return client_->Pending() == 0; }));
    StepFrames(2);
  }

  DevServer server_;
  std::unique_ptr<HttpClient> client_;
  std::shared_ptr<test::ScriptedAdvertisingIdPlugin> plugin_ = std::make_shared<test::ScriptedAdvertisingIdPlugin>();
};

TEST_F(OrvFacebookLoginReportTest, ACancelledOrFailedLoginChangesNothingAndASuccessCountsReportsAndHidesForGood) {
  StartFirebase(test::FakeRemoteConfig::Values{{OrvFacebookLoginButton::KEY_REMOTE_STATE, "true"}});
  MakeScreen();
  StepUntilUpdated();
  // Neither answer may change anything. Waiting for the requests in each round gives a report sent
  // by mistake time to reach the server before the list is checked below.
  for (const auto& answer : {test::ScriptedFacebookSdk::Cancelled(), test::ScriptedFacebookSdk::Failed()}) {
    Press();
    StepFrames(1);
    ASSERT_TRUE(sdk_->AnswerLogin(answer));
    StepFrames(2);
    StepUntilRequestsDone();
    EXPECT_EQ(OrvFacebookLoginButton::successfullLoginsCount(), 0);
    EXPECT_TRUE(Shown());
  }
  EXPECT_TRUE(server_.ProgressReports().empty());
  EXPECT_EQ(sdk_->logins, (std::vector<std::vector<std::string>>{{}, {}})) << "a login asks for no permission";

  Press();
  StepFrames(1);
  ASSERT_TRUE(sdk_->AnswerLogin(test::ScriptedFacebookSdk::Success()));
  StepFrames(2);
  EXPECT_EQ(OrvFacebookLoginButton::successfullLoginsCount(), 1);
  // The key is spelled out here instead of using LOGINS_COUNT_KEY, so changing the constant, which
  // would lose the counts players have stored, fails the test.
  EXPECT_EQ(PlayerPrefs::GetInt("facebook_logins_count"), 1) << "stored under the plain key";
  EXPECT_FALSE(Shown());
  // The report travels over a real connection, so the test polls for its arrival instead of
  // counting frames.
  ASSERT_TRUE(test::PollUntil([this] { StepFrames(1); }, [this] { return !server_.AcceptedReports().empty(); }));
  EXPECT_EQ(server_.AcceptedReports(),
            (std::vector<std::string>{std::string("/games/progress?game_id=") + APP_ID + "&gaid=" + GAID +
                                      "&type=fb_login&is_new_record=True"}));
  screen_->SetActive(false);
  screen_->SetActive(true);
  EXPECT_FALSE(Shown());
}

TEST_F(OrvFacebookLoginButtonTest, AScreenClosedBeforeTheUpdateOnlyLeavesALogLine) {
  StartFirebase(test::FakeRemoteConfig::Values{{OrvFacebookLoginButton::KEY_REMOTE_STATE, "true"}});
  MakeScreen();
  StepFrames(1);
  // The screen goes while the login component is still waiting for the configuration, so the later
  // update meets a destroyed object.
  Object::Destroy(screen_.Get());
  StepFrames(1);
  StepUntilUpdated();
  const auto lines = LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "gameobject already destroyed - returning"), 1);
}

TEST_F(OrvFacebookLoginButtonTest, ActivatesTheAppWhenMadeAndOnEveryReturnFromTheBackground) {
  MakeScreen();
  StepFrames(2);
  EXPECT_EQ(sdk_->activations, 1);
  // Both notices fall between two frames, yet the pair still counts as one return and adds one
  // activation. No Firebase is started here, so activation does not depend on the configuration.
  Application::NotifyPause(true);
  Application::NotifyPause(false);
  StepFrames(1);
  EXPECT_EQ(sdk_->activations, 2);
}

}  // namespace
}  // namespace sixths
