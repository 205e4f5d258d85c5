/*
 * Runs the stats sender against a real development server over loopback and checks the requests
 * that arrive there. A submission becomes a GET once the advertising id is known; until then, or
 * after a failure, it is kept as pending and written to PlayerPrefs for the next start. The tests
 * drive both sides by stepping frames, with a poll hook that lets real network replies catch up
 * with the manual clock. A restart is imitated by destroying the sender and adding another, while
 * preferences and the id getter stay. Multiplier time comes from a separate UTC source that moves
 * only when a test assigns it.
 */
#include "kit/analytics/NetworkStatsSender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/consent/GAIDGetter.h"
#include "platform/engine/Application.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerAddresses.h"
#include "support/EngineFixture.h"
#include "support/PollUntil.h"
#include "support/ScriptedAdvertisingIdPlugin.h"
#include "tools/devserver/DevServer.h"

namespace sixths {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

constexpr const char* APP_ID = "com.example.sixths";
constexpr const char* GAID = "38400000-8cf0-11bd-b23e-10b96e40000d";
// Gives the flag a readable name at the call sites; it reaches the server as is_new_record=True.
constexpr bool NEW_RECORD = true;

// The sender against the development server on loopback, with a scripted advertising-id plugin, on
// the manual clock.
class NetworkStatsSenderTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The server must be running before UseServer reads its base URL below. A fatal failure here
    // also keeps the test body from running.
    ASSERT_TRUE(server_.Start(0).Ok());
    client_ = std::make_unique<HttpClient>();
    HttpClient::SetDefault(client_.get());
    // The hook holds a raw pointer, so the client has to outlive the engine's use of it; TearDown
    // takes the engine down first and frees the client after that. The wait is skipped when
    // nothing is pending, so idle frames cost no real time.
    Engine::AddPollHook([client = client_.get()] {
      // Loopback replies keep pace with the manual clock's frames.
      if (client->Pending() > 0) client->WaitForResults(20ms);
      client->Poll();
    });
    UseServer(server_);
    Application::SetIdentifier(APP_ID);
    IAdvertisingIdPlugin::Install(plugin_);
    // The source captures this fixture, so TearDown has to replace it before the fixture is gone.
    DateTime::SetUtcNowSource([this] { return now_; });
  }
  void TearDown() override {
    EngineFixture::TearDown();
    HttpClient::SetDefault(nullptr);
    client_.reset();
    ServerAddresses::Set({});
    IAdvertisingIdPlugin::Install(nullptr);
    DateTime::SetUtcNowSource({});
  }

  static void UseServer(const DevServer& server) {
    ServerAddresses addresses;
    addresses.rewardServer = server.BaseUrl();
    ServerAddresses::Set(addresses);
  }
  // The scene's advertising-id getter, answered with `gaid` at the next frame when one is given.
  void AddGetter(std::optional<std::string> gaid) {
    // With no value the plugin stays silent, and a test can deliver the id later through Answer.
    plugin_->answerWith = std::move(gaid);
    GameObject::Create("GAIDGetter")->AddComponent<GAIDGetter>();
  }
  NetworkStatsSender* AddSender() {
    auto* sender = GameObject::Create("NetworkStatsSender")->AddComponent<NetworkStatsSender>();
    // Gives the sender time to start, and a getter added beforehand time to receive its scripted
    // id, before a test submits anything.
    StepFrames(2);
    return sender;
  }
  // Steps until the server accepted `count` reports and every request came back.
  void StepUntilAccepted(const DevServer& server, std::size_t count) {
    ASSERT_TRUE(test::PollUntil([this] { StepFrames(1); },
                                [&] { return server.AcceptedReports().size() >= count && client_->Pending() == 0; }))
        << server.AcceptedReports().size();
    StepFrames(1);
  }
  void StepUntilIdle() {
    ASSERT_TRUE(test::PollUntil([this] { StepFrames(1); }, [&] { return client_->Pending() == 0; }));
    StepFrames(1);
  }
  [[nodiscard]] static std::string Target(const std::string& gaid, const std::string& values) {
    return std::string("/games/progress?game_id=") + APP_ID + "&gaid=" + gaid + values;
  }
  // Compares just the two ends of a line, for messages whose middle holds a measured time with an
  // unpredictable fraction.
  [[nodiscard]] bool HasLine(const std::string& start, const std::string& end) const {
    for (const auto& line : LogLines()) {
      if (line.starts_with(start) && line.ends_with(end)) return true;
    }
    return false;
  }
  [[nodiscard]] std::vector<std::string> Scores() const {
    std::vector<std::string> scores;
    for (const auto& target : server_.AcceptedReports()) {
      // Expects a score in the reports it reads. The marker is 7 characters long, so the value
      // starts at at + 7 and runs to the next '&': from "&score=15&is_new_record=True" it takes
      // "15".
      const auto at = target.find("&score=");
      scores.push_back(target.substr(at + 7, target.find('&', at + 1) - at - 7));
    }
    return scores;
  }

  DevServer server_;
  std::unique_ptr<HttpClient> client_;
  std::shared_ptr<test::ScriptedAdvertisingIdPlugin> plugin_ = std::make_shared<test::ScriptedAdvertisingIdPlugin>();
  DateTime now_{DateTime::UNIX_EPOCH_TICKS + 1'700'000'000LL * DateTime::TICKS_PER_SECOND, DateTimeKind::Utc};
};

TEST_F(NetworkStatsSenderTest, EachSubmissionIsOneGetWithItsValuesInOrder) {
  AddGetter(GAID);
  NetworkStatsSender* sender = AddSender();
  ASSERT_TRUE(GAIDGetter::isGaidSet());
  struct Row {
    std::function<void()> submit;
    std::string values;
  };
  const std::vector<Row> rows = {
      {[&] { sender->SubmitScore(7, NEW_RECORD); }, "&score=7&is_new_record=True"},
      {[&] { sender->SubmitAmount(-3, false); }, "&amount=-3&is_new_record=False"},
      {[&] { sender->SubmitScoreAmount(2, 5, NEW_RECORD); }, "&score=2&amount=5&is_new_record=True"},
      {[&] { sender->SubmitCustomStats({{"type", "fb_login"}}, NEW_RECORD); }, "&type=fb_login&is_new_record=True"},
      {[&] { sender->SubmitCustomStats({}, NEW_RECORD); }, "&is_new_record=True"},
      // Values can neither end a parameter nor add one.
      {[&] { sender->SubmitCustomStats({{"note", "a&b=c d"}}, false); }, "&note=a%26b%3Dc%20d&is_new_record=False"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].values);
    ClearLog();
    rows[i].submit();
    // Accepted reports pile up across the rows, so row i waits for i + 1 of them and then looks at
    // the last.
    StepUntilAccepted(server_, i + 1);
    EXPECT_EQ(server_.AcceptedReports().back(), Target(GAID, rows[i].values));
    EXPECT_TRUE(LogContains("RequestString = " + server_.BaseUrl() + Target(GAID, rows[i].values)));
    EXPECT_TRUE(LogContains(R"(Analytics [NetworkStatsSender]: = Request responce: {"status":"ok"})"));
  }
  EXPECT_EQ(sender->pendingCount(), 0u);
  EXPECT_FALSE(PlayerPrefs::HasKey(NetworkStatsSender::PENDING_KEY));
}

TEST_F(NetworkStatsSenderTest, ASubmissionBeforeTheAdvertisingIdWaitsForItAndUsesTheIdentifierOfThatMoment) {
  AddGetter(std::nullopt);
  NetworkStatsSender* sender = AddSender();
  sender->SubmitScore(3, NEW_RECORD);
  // The identifier changes after the submission but before the id arrives. The report below
  // carries the new one, so the address is put together when the id comes in, not when the score
  // is submitted.
  sender->SetAppIdentifier("com.example.custom");
  StepFrames(10);
  EXPECT_TRUE(server_.Requests(DevRoute::Progress).empty());
  EXPECT_EQ(sender->pendingCount(), 1u);

  plugin_->Answer("SubmitGaid", "late-id");
  StepUntilAccepted(server_, 1);
  EXPECT_EQ(server_.AcceptedReports(),
            (Lines{"/games/progress?game_id=com.example.custom&gaid=late-id&score=3&is_new_record=True"}));
  sender->SetAppIdentifier("");
  EXPECT_EQ(sender->AppIdentifier(), APP_ID);
  EXPECT_TRUE(LogContains(std::string("Analytics [NetworkStatsSender]: Set default identifier: ") + APP_ID));
}

TEST_F(NetworkStatsSenderTest, MultiplierLastsItsDurationAndCooldownBatchesScores) {
  AddGetter(GAID);
  NetworkStatsSender* sender = AddSender();
  sender->SetScoreMultiplier(3, 60);
  sender->SubmitScore(5, NEW_RECORD);
  // No frame has been stepped since the first submission, yet it still arrives as 15 = 5 * 3: the
  // multiplier is applied on submitting, not on sending. At 61 s the 60 s have run out, so the
  // second score stays 5.
  now_ = now_.AddSeconds(61);
  sender->SubmitScore(5, NEW_RECORD);
  EXPECT_EQ(sender->GetScoreMultiplied(1), 1);
  EXPECT_TRUE(LogContains("Analytics [NetworkStatsSender]: SCORE 5 MULT 3"));
  StepUntilAccepted(server_, 2);
  EXPECT_EQ(Scores(), (Lines{"15", "5"}));
  // Clearing restarts the accepted count, so each following stage can wait for its own number of
  // reports.
  server_.ClearRequests();

  // The first after start goes at once; 4 s later the score is kept; 11 s after the first, the sum.
  sender->SubmitScoreCooldown(1, NEW_RECORD);
  StepSeconds(4);
  sender->SubmitScoreCooldown(2, NEW_RECORD);
  EXPECT_TRUE(HasLine("Analytics [NetworkStatsSender]: Not submit - cooldown: 4", " delayed: 2"));
  // This brings the time since the first send to 4 + 7.1 = 11.1 s, past the cooldown. The kept 2
  // is added to the new 4, and a single report of 6 goes out.
  StepSeconds(7.1);
  sender->SubmitScoreCooldown(4, NEW_RECORD);
  StepUntilAccepted(server_, 2);
  EXPECT_EQ(Scores(), (Lines{"1", "6"}));
  server_.ClearRequests();

  // Forced with nothing kept: nothing sent, yet the cooldown restarts.
  StepSeconds(11);
  // The 11 s before this would have let the 8 straight through. It is kept instead, which shows
  // that the empty forced call restarted the cooldown; the second forced call then sends it.
  sender->SubmitScoreCooldownForced(NEW_RECORD);
  sender->SubmitScoreCooldown(8, NEW_RECORD);
  StepFrames(5);
  EXPECT_TRUE(server_.Requests(DevRoute::Progress).empty());
  sender->SubmitScoreCooldownForced(NEW_RECORD);
  StepUntilAccepted(server_, 1);
  EXPECT_EQ(Scores(), (Lines{"8"}));
  server_.ClearRequests();

  // Dropping scores on cooldown.
  sender->_isIgnoreOnCooldown = true;
  // One second after the last send the 9 falls within the cooldown and is dropped. After 11 more
  // seconds the 1 arrives alone; had the 9 been kept, the report would read 10.
  StepSeconds(1);
  sender->SubmitScoreCooldown(9, NEW_RECORD);
  StepSeconds(11);
  sender->SubmitScoreCooldown(1, NEW_RECORD);
  StepUntilAccepted(server_, 1);
  EXPECT_EQ(Scores(), (Lines{"1"}));
}

TEST_F(NetworkStatsSenderTest, FailedOrUnsentReportsAreKeptAndSentAtTheNextStartToTheServerOfThatRun) {
  AddGetter(GAID);
  NetworkStatsSender* sender = AddSender();
  // Queued replies are used up in order, so the first report gets 503 and the second 400. Waiting
  // for idle between the two submissions keeps that pairing fixed.
  server_.QueueReply(DevRoute::Progress, DevReply::Status(503));
  server_.QueueReply(DevRoute::Progress, DevReply::Status(400));
  sender->SubmitScore(1, NEW_RECORD);
  StepUntilIdle();
  sender->SubmitScore(2, NEW_RECORD);
  StepUntilIdle();
  EXPECT_TRUE(LogContains("= Request Error: HTTP 503 Service Unavailable"));
  EXPECT_TRUE(LogContains("= Request Error: HTTP 400 Bad Request"));
  // The refused report is dropped, loudly; the failed one is kept (no retry in this run).
  EXPECT_TRUE(LogContains("NetworkStatsSender: the server refused the report, dropped: " +
                          Target(GAID, "&score=2&is_new_record=True").substr(std::string("/games/").size())));
  EXPECT_EQ(sender->pendingCount(), 1u);
  StepSeconds(5);
  // Still the two original requests after five more seconds, so the failed report was not sent
  // again.
  EXPECT_EQ(server_.Requests(DevRoute::Progress).size(), 2u);
  EXPECT_TRUE(server_.AcceptedReports().empty());
  // A report still in flight at quit is kept too.
  server_.SetReply(DevRoute::Progress, DevReply::Delayed(500ms));
  sender->SubmitScore(3, NEW_RECORD);
  StepFrames(2);
  Object::Destroy(sender->gameObject());
  StepFrames(1);

  // The next run talks to another server; the kept reports go there, oldest first.
  DevServer next;
  ASSERT_TRUE(next.Start(0).Ok());
  // The new address must be set before the next sender starts, because starting is what sends the
  // kept reports.
  UseServer(next);
  sender = AddSender();
  StepUntilAccepted(next, 2);
  // Score 2 is missing because the server had refused it; 1 had failed and 3 was in flight, so
  // those two were kept.
  EXPECT_EQ(next.AcceptedReports(),
            (Lines{Target(GAID, "&score=1&is_new_record=True"), Target(GAID, "&score=3&is_new_record=True")}));
  EXPECT_TRUE(LogContains("Analytics [NetworkStatsSender]: Sending 2 reports kept from an earlier run"));
  EXPECT_EQ(sender->pendingCount(), 0u);
  EXPECT_FALSE(PlayerPrefs::HasKey(NetworkStatsSender::PENDING_KEY));
}

TEST_F(NetworkStatsSenderTest, AReportWaitingForTheIdAtQuitIsBuiltWithTheIdInTheNextRun) {
  AddGetter(std::nullopt);
  NetworkStatsSender* sender = AddSender();
  sender->SubmitScore(4, NEW_RECORD);
  Object::Destroy(sender->gameObject());
  StepFrames(1);
  // A report still waiting for the id is stored with its own parameters alone. The game id and
  // advertising id are added once the id is known, which here happens in the next run.
  EXPECT_EQ(PlayerPrefs::GetString(NetworkStatsSender::PENDING_KEY), R"([{"parameters":"&score=4&is_new_record=True"}])");

  AddSender();
  // The getter created at the top is still there and still without an id, so this answer serves
  // the second sender.
  plugin_->Answer("SubmitGaid", GAID);
  StepUntilAccepted(server_, 1);
  EXPECT_EQ(server_.AcceptedReports(), (Lines{Target(GAID, "&score=4&is_new_record=True")}));
  EXPECT_FALSE(PlayerPrefs::HasKey(NetworkStatsSender::PENDING_KEY));
}

TEST_F(NetworkStatsSenderTest, UnreadableKeptReportsAreDroppedWithAnErrorLine) {
  // The three entries are a finished query, a bare number and an object with neither known key.
  // The query goes out exactly as stored, with gaid=b rather than the current id, and the other
  // two do not stop it from being sent.
  PlayerPrefs::SetString(NetworkStatsSender::PENDING_KEY, R"([{"query":"progress?game_id=a&gaid=b&score=1&is_new_record=True"},7,{"other":1}])");
  AddGetter(GAID);
  NetworkStatsSender* sender = AddSender();
  StepUntilAccepted(server_, 1);
  EXPECT_EQ(server_.AcceptedReports(), (Lines{"/games/progress?game_id=a&gaid=b&score=1&is_new_record=True"}));
  EXPECT_TRUE(LogContains("NetworkStatsSender: a kept report cannot be read; dropped: 7"));
  EXPECT_EQ(sender->pendingCount(), 0u);
  // The first sender is gone before the bad text is stored, so the one added next reads it at its
  // own start.
  Object::Destroy(sender->gameObject());
  StepFrames(1);

  PlayerPrefs::SetString(NetworkStatsSender::PENDING_KEY, "not json");
  AddSender();
  EXPECT_TRUE(LogContains("NetworkStatsSender: the kept reports under network_stats_pending cannot be read; dropped: not json"));
  // When the whole text cannot be parsed the key is removed as well, so the same error does not
  // come back at the following start.
  EXPECT_FALSE(PlayerPrefs::HasKey(NetworkStatsSender::PENDING_KEY));
}

}  // namespace
}  // namespace sixths
