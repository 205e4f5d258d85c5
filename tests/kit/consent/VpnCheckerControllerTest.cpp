/*
 * Checks a gate that keeps an overlay up until no tunnel is found among the network interfaces or
 * the server accepts the user. The fixture fakes the interfaces, the reachability and the
 * advertising id, directs requests to a loopback server and steps a manual clock past the first
 * scheduled check. The outcome is read from the passed flag and its change events, the overlay and
 * its fade, the native popup and the log. Further tests cover the checks that follow a button
 * press, a time-out or regained focus, and the waits for the id and the network.
 */
#include "kit/consent/VpnCheckerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/popups/MobileNativePopupsController.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkInterfaces.h"
#include "platform/net/Reachability.h"
#include "platform/net/ServerAddresses.h"
#include "platform/sdk/DesktopNativePopups.h"
#include "platform/sdk/IAdvertisingIdPlugin.h"
#include "platform/ui/CanvasGroup.h"
#include "support/EngineFixture.h"
#include "support/PollUntil.h"
#include "support/ScriptedAdvertisingIdPlugin.h"
#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

using Gate = VpnCheckerController;

constexpr const char* GAID = "38400000-8cf0-11bd-b23e-10b96e40000d";

class VpnCheckerControllerTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The server, the plugin and the list of changes are renewed here and not just at
    // construction, because the table test runs SetUp again for each row.
    server = std::make_unique<DevServer>();
    ASSERT_TRUE(server->Start());
    ServerAddresses::Set({server->BaseUrl(), "", "", ""});
    changes_.clear();
    plugin_ = std::make_shared<test::ScriptedAdvertisingIdPlugin>();
    HttpClient::SetDefault(&client_);
    // Takes finished replies without waiting for them, so the manual clock can run ahead of the
    // server. The time-out test relies on this.
    Engine::AddPollHook([this] { client_.Poll(); });
    plugin_->answerWith = GAID;
    IAdvertisingIdPlugin::Install(plugin_);
    Reachability::Force(NetworkReachability::ReachableViaLocalAreaNetwork);
    // No tunnel by default; a test that needs one replaces the list before the first check.
    Interfaces({"lo", "eth0"});
  }
  void TearDown() override {
    // The base teardown comes first, while the server and the client that the gate uses are still
    // there.
    EngineFixture::TearDown();
    server->Stop();
    HttpClient::SetDefault(nullptr);
    NetworkInterfaces::Reset();
    Reachability::Force(std::nullopt);
    ServerAddresses::Set({});
    // The popups live in a shared object, so one left open would be seen by the next test.
    DesktopNativePopups::Shared().Clear();
  }

  static void Interfaces(const std::vector<std::string>& names) {
    std::vector<NetworkInterface> list;
    for (const auto& name : names) list.push_back(NetworkInterface::Active(name));
    NetworkInterfaces::Replace(std::move(list));
  }

  Gate* AddGate() {
    GameObject* object = GameObject::Create("VpnChecker");
    // Kept inactive until the log switch is set, so the gate wakes with logging on.
    object->SetActive(false);
    gate_ = object->AddComponent<Gate>();
    gate_->isLog = true;
    object->SetActive(true);
    // Subscribed after waking, so the list holds the changes from here on.
    gate_->onTestPassedChanged.Subscribe([this](bool passed) { changes_.push_back(passed); });
    return gate_;
  }

  // Steps frames until `done` holds, letting the loopback server's replies arrive between frames.
  void StepUntil(const std::function<bool()>& done) {
    ASSERT_TRUE(test::PollUntil([this] { StepFrames(1); }, done));
  }
  // Steps past the check scheduled at start and waits until its server request, if any, has ended.
  void RunFirstCheck() {
    StepSeconds(Gate::START_CHECK_DELAY + 0.1);
    // Both conditions hold at once when the check made no request, so the helper also suits tests
    // without a tunnel or a network.
    StepUntil([this] { return !gate_->isRetrievingData && client_.Pending() == 0; });
    StepFrames(2);
  }

  [[nodiscard]] static std::optional<DesktopNativePopups::View> Popup() { return DesktopNativePopups::Shared().Top(); }
  [[nodiscard]] std::size_t ServerChecks() const { return server->Requests(DevRoute::ValidUser).size(); }
  [[nodiscard]] std::size_t Count(const std::string& line) const {
    const auto lines = LogLines();
    // Compares whole lines, so a longer line with the same beginning is not counted.
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), Gate::LOG_PREFIX + line));
  }
  [[nodiscard]] bool OverlayShown() const {
    GameObject* panel = gate_->_panel.Get();
    // A missing panel counts as not shown.
    return panel != nullptr && panel->activeSelf();
  }

  std::unique_ptr<DevServer> server;
  HttpClient client_;
  std::shared_ptr<test::ScriptedAdvertisingIdPlugin> plugin_;
  Gate* gate_ = nullptr;
  std::vector<bool> changes_;
};

TEST_F(VpnCheckerControllerTest, TunnelAndReplyDecideTheTest) {
  struct Row {
    const char* name;
    std::vector<std::string> interfaces;
    // Sets up the server's reply. It runs after SetUp, because the server is a new one for each
    // row.
    std::function<void(DevServer&)> arrange;
    bool passed;
    std::size_t serverChecks;
    // The log line that shows the path taken, and the popup shown (empty: none).
    std::string line;
    std::string popupTitle;
  };
  // A server error, a body that is not JSON and a missing member all count as a refusal. "utun0x"
  // contains "tun0" and leads to a request, while "tun1" does not: that row passes without a
  // request although the server would refuse.
  const std::vector<Row> rows = {
      {"no tunnel", {"lo", "eth0"}, [](DevServer&) {}, true, 0, "VPN not detected. Continue.", ""},
      {"tun0, valid user", {"lo", "eth0", "tun0"}, [](DevServer& s) { s.SetValidUser(true); }, true, 1,
       "VPN allowed. Continue.", ""},
      {"tun0, not valid", {"lo", "tun0"}, [](DevServer& s) { s.SetValidUser(false); }, false, 1, "VPN not allowed!",
       Gate::_MSG_HEADER},
      {"tun0, server error", {"tun0"}, [](DevServer& s) { s.SetReply(DevRoute::ValidUser, DevReply::Status(500)); },
       false, 1, "= Request Error: HTTP 500 Internal Server Error", Gate::_MSG_HEADER},
      {"tun0, not JSON", {"tun0"}, [](DevServer& s) { s.SetReply(DevRoute::ValidUser, DevReply::Body("<html>")); }, false,
       1, "= Request responce has no isValidUser: the user counts as not valid", Gate::_MSG_HEADER},
      {"tun0, no member", {"tun0"}, [](DevServer& s) { s.SetReply(DevRoute::ValidUser, DevReply::Body(R"({"ok":1})")); },
       false, 1, "= Request responce has no isValidUser: the user counts as not valid", Gate::_MSG_HEADER},
      {"utun0x counts", {"eth0", "utun0x"}, [](DevServer& s) { s.SetValidUser(true); }, true, 1,
       "VPN allowed. Continue.", ""},
      {"tun1 does not", {"eth0", "tun1"}, [](DevServer& s) { s.SetValidUser(false); }, true, 0,
       "VPN not detected. Continue.", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Gives each row a fresh engine, gate and server. The two calls balance the SetUp that
    // GoogleTest ran before the test and the TearDown it runs afterwards.
    TearDown();
    SetUp();
    Interfaces(row.interfaces);
    row.arrange(*server);
    AddGate();
    StepFrames(1);
    EXPECT_TRUE(OverlayShown());
    RunFirstCheck();
    // Twice the 0.125 seconds that the fade-out takes, so the overlay has settled before it is
    // checked.
    StepSeconds(0.25);

    EXPECT_EQ(gate_->isTestPassed(), row.passed);
    EXPECT_EQ(Gate::IsAdsAllowedByVpnChecker(), row.passed);
    EXPECT_EQ(ServerChecks(), row.serverChecks);
    EXPECT_EQ(Count(row.line), 1u);
    EXPECT_FALSE(gate_->isRetrievingData);
    EXPECT_EQ(OverlayShown(), !row.passed);
    EXPECT_EQ(gate_->fader()->alpha(), row.passed ? 0.f : 1.f);
    // The gate starts as not passed, so a refusal is no change and is not announced.
    EXPECT_EQ(changes_, row.passed ? std::vector<bool>{true} : std::vector<bool>{});
    const auto popup = Popup();
    EXPECT_EQ(popup ? popup->title : "", row.popupTitle);
    if (popup) {
      EXPECT_EQ(popup->message, Gate::_MSG_TEXT);
      EXPECT_EQ(popup->buttons, std::vector<std::string>{Gate::_MSG_BTN});
    }
  }
}

TEST_F(VpnCheckerControllerTest, TheRequestCarriesTheTunnelHeaderAndEncodedIds) {
  Interfaces({"tun0"});
  // The space, "&" and "=" would break the query apart if sent as they are. They must arrive as
  // %20, %26 and %3D.
  plugin_->answerWith = "id with&odd=chars";
  AddGate();
  RunFirstCheck();
  const auto checks = server->Requests(DevRoute::ValidUser);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].target, "/c/s?package=com.tarn.sixths&gaid=id%20with%26odd%3Dchars");
  // The map sorts by key, so "gaid" comes first here although the address lists the package first.
  EXPECT_EQ(checks[0].query, (std::multimap<std::string, std::string>{{"gaid", "id with&odd=chars"},
                                                                      {"package", "com.tarn.sixths"}}));
  EXPECT_EQ(checks[0].headers.find("vd")->second, "true");
  EXPECT_EQ(gate_->requestUri(), server->BaseUrl() + checks[0].target);
  EXPECT_TRUE(gate_->isTestPassed());
}

TEST_F(VpnCheckerControllerTest, ASlowReplyGivesTheTimeOutPopupAndIsIgnored) {
  Interfaces({"tun0"});
  server->SetValidUser(false);
  // The delay applies to one reply. The repeated request further down is answered at once.
  server->QueueReply(DevRoute::ValidUser, DevReply::Delayed(std::chrono::milliseconds(3000)));
  AddGate();
  StepSeconds(Gate::START_CHECK_DELAY + 0.1);
  ASSERT_TRUE(gate_->isRetrievingData);
  // Manual frames run far faster than the server's delay: the game clock reaches the time-out first.
  StepSeconds(Gate::TIMEOUT - 0.2);
  EXPECT_FALSE(Popup());
  // The request began 0.1 seconds before the earlier stepping ended, so the clock stood 0.1
  // seconds short of the time-out. It now stands 0.3 seconds past it.
  StepSeconds(0.4);
  const auto popup = Popup();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->title, "");
  EXPECT_EQ(popup->message, Gate::message_timeout);
  EXPECT_EQ(popup->buttons, std::vector<std::string>{Gate::OK_BUTTON});
  EXPECT_FALSE(gate_->isRetrievingData);

  // The late reply arrives and changes nothing.
  StepUntil([this] { return client_.Pending() == 0; });
  StepFrames(2);
  EXPECT_FALSE(gate_->isDataRetrieved);
  EXPECT_EQ(Count("= Request responce: {\"isValidUser\":false}"), 0u);

  // "Ok" asks again; now the server answers valid at once.
  server->SetValidUser(true);
  ASSERT_EQ(DesktopNativePopups::Shared().PressButton(0), DesktopNativePopups::CloseResult::Closed);
  StepUntil([this] { return gate_->isTestPassed(); });
  EXPECT_EQ(ServerChecks(), 2u);
}

TEST_F(VpnCheckerControllerTest, TryAgainAsksAgainAfterHalfASecondAndDismissingQuits) {
  Interfaces({"tun0"});
  server->SetValidUser(false);
  AddGate();
  RunFirstCheck();
  ASSERT_TRUE(Popup());
  ASSERT_EQ(DesktopNativePopups::Shared().PressButton(0), DesktopNativePopups::CloseResult::Closed);
  EXPECT_EQ(Count("Try again click"), 1u);
  // Stops 0.1 seconds before the delay ends, and the next step goes 0.1 seconds past it. The
  // second request must fall in between.
  StepSeconds(Gate::TRY_AGAIN_DELAY - 0.1);
  EXPECT_EQ(ServerChecks(), 1u);
  StepSeconds(0.2);
  StepUntil([this] { return Popup().has_value(); });
  EXPECT_EQ(ServerChecks(), 2u);
  EXPECT_FALSE(Application::quitRequested());

  // Closing the popup without its button takes the other path and quits.
  ASSERT_EQ(DesktopNativePopups::Shared().Dismiss(), DesktopNativePopups::CloseResult::Closed);
  EXPECT_EQ(Count("Quit app"), 1u);
  EXPECT_TRUE(Application::quitRequested());
}

// Later in the game the per-frame check runs as soon as the popup's queue is free (0.3 s after the
// press): it must not show the message again from the answer held before "Try Again".
TEST_F(VpnCheckerControllerTest, TryAgainLateInTheGameAsksTheServerBeforeAnyNewMessage) {
  Interfaces({"tun0"});
  server->SetValidUser(false);
  AddGate();
  RunFirstCheck();
  // Moves the clock into the time of the per-frame check while the popup stays open. The final
  // count of two requests shows that these checks did not ask the server meanwhile.
  StepSeconds(Gate::FRAME_CHECK_AFTER);
  ASSERT_TRUE(Popup());
  // Changed before the press, so the gate still holds the old refusal while the server would
  // accept. A second "VPN not allowed!" line would mean that the old answer was used.
  server->SetValidUser(true);
  ASSERT_EQ(DesktopNativePopups::Shared().PressButton(0), DesktopNativePopups::CloseResult::Closed);
  StepUntil([this] { return gate_->isTestPassed(); });
  EXPECT_FALSE(Popup());
  EXPECT_EQ(Count("VPN not allowed!"), 1u);
  EXPECT_EQ(ServerChecks(), 2u);
}

TEST_F(VpnCheckerControllerTest, RegainedFocusTestsAgainAndOnceMoreFiveSecondsLater) {
  Interfaces({"tun0"});
  AddGate();
  RunFirstCheck();
  ASSERT_TRUE(gate_->isTestPassed());
  // Lets the overlay fade out, so that its return after the focus change can be seen.
  StepSeconds(0.25);
  ASSERT_FALSE(OverlayShown());

  // The server now refuses and answers slowly: the test stays not passed after focus returns.
  server->SetValidUser(false);
  Application::NotifyFocus(false);
  // Losing focus changes nothing by itself.
  EXPECT_EQ(changes_, std::vector<bool>{true});
  Application::NotifyFocus(true);
  // Checked before a frame is stepped: the pass is withdrawn within the focus call, and ads are
  // disallowed from that moment.
  EXPECT_EQ(changes_, (std::vector<bool>{true, false}));
  EXPECT_FALSE(Gate::IsAdsAllowedByVpnChecker());
  StepFrames(1);
  EXPECT_TRUE(OverlayShown());
  StepUntil([this] { return Popup().has_value(); });
  EXPECT_EQ(ServerChecks(), 2u);
  StepSeconds(Gate::FOCUS_RECHECK_DELAY);
  EXPECT_EQ(Count("Check by FOCUS_DELAYED - test is not passed"), 1u);
}

TEST_F(VpnCheckerControllerTest, TheOverlayFadesInAtStartAndOutWithinAnEighthOfASecond) {
  AddGate();
  EXPECT_EQ(gate_->_panel->name(), Gate::OVERLAY_NAME);
  EXPECT_FALSE(OverlayShown());
  StepFrames(1);
  EXPECT_TRUE(OverlayShown());
  EXPECT_GT(gate_->fader()->alpha(), 0.f);
  EXPECT_LT(gate_->fader()->alpha(), 1.f);
  StepSeconds(0.15);
  EXPECT_EQ(gate_->fader()->alpha(), 1.f);
  // Brings the clock just past the scheduled check. There is no tunnel, so the test passes without
  // a server reply to wait for.
  StepSeconds(Gate::START_CHECK_DELAY - 0.15 + 0.05);
  ASSERT_TRUE(gate_->isTestPassed());
  // The fade takes 0.125 seconds; two frames at 60 per second are added as a margin.
  StepSeconds(0.125 + 2.0 / 60.0);
  EXPECT_EQ(gate_->fader()->alpha(), 0.f);
  EXPECT_FALSE(OverlayShown());
}

TEST_F(VpnCheckerControllerTest, WhileTheIdIsUnknownOneTestWaits) {
  plugin_->answerWith.reset();
  Interfaces({"tun0"});
  AddGate();
  // Past the per-frame check's start: a check every frame, each finding the id unknown.
  StepSeconds(Gate::FRAME_CHECK_AFTER + 1.0);
  // Many checks ran while the id was unknown. If each had queued its own work, the answer would
  // release all of it, so the count of one below shows that a single test was waiting.
  EXPECT_GT(Count(">> CHECK"), 10u);
  plugin_->Answer(IAdvertisingIdPlugin::SUBMIT_GAID, GAID);
  EXPECT_EQ(Count("_OnVpnFoundHandler"), 1u);
  StepUntil([this] { return gate_->isTestPassed(); });
  EXPECT_EQ(ServerChecks(), 1u);
}

TEST_F(VpnCheckerControllerTest, NoNetworkShowsTheConnectionPopupWithoutAsking) {
  Interfaces({"tun0"});
  Reachability::Force(NetworkReachability::NotReachable);
  AddGate();
  RunFirstCheck();
  const auto popup = Popup();
  ASSERT_TRUE(popup);
  // A single space, unlike the empty title of the time-out popup, so the two can be told apart.
  EXPECT_EQ(popup->title, " ");
  EXPECT_EQ(popup->message, Gate::_MSG_NO_INTERNET_TEXT);
  EXPECT_EQ(Count("No internet connection"), 1u);
  EXPECT_EQ(ServerChecks(), 0u);

  // The network is restored before the press, so the repeated check can reach the server.
  Reachability::Force(NetworkReachability::ReachableViaLocalAreaNetwork);
  ASSERT_EQ(DesktopNativePopups::Shared().PressButton(0), DesktopNativePopups::CloseResult::Closed);
  StepUntil([this] { return gate_->isTestPassed(); });
  EXPECT_EQ(ServerChecks(), 1u);
}

}  // namespace
}  // namespace sixths
