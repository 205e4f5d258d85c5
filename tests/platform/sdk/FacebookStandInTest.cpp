#include "platform/sdk/DesktopFacebookSdk.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/DateTime.h"
#include "platform/sdk/FacebookEventRules.h"
#include "support/EngineFixture.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

TEST(FacebookEventRulesTest, RefusesWhatTheSdkRefuses) {
  FacebookEventParameters many;
  // Holds p0 to p24, exactly the 25 parameters allowed; adding p25 makes one too many.
  for (int i = 0; i < 25; ++i) many["p" + std::to_string(i)] = std::int64_t{i};
  FacebookEventParameters tooMany = many;
  tooMany["p25"] = std::int64_t{25};
  // "é" is two bytes and one character.
  std::string accented;
  for (int i = 0; i < 100; ++i) accented += "\xC3\xA9";
  // Limits are tested in pairs, the last accepted size next to the first refused one: 40 and 41
  // characters for names, 25 and 26 parameters, 100 and 101 characters for values. The accented
  // value is 200 bytes long and still passes, so characters are counted and not bytes.
  struct Row {
    const char* label;
    std::string name;
    FacebookEventParameters parameters;
    bool accepted;
  } rows[] = {
      {"plain", "level_up", {}, true},
      {"hyphens and spaces inside", "Tapped Button-2", {{"button name", std::string("play")}}, true},
      {"40 characters", std::string(40, 'a'), {}, true},
      {"41 characters", std::string(41, 'a'), {}, false},
      {"empty", "", {}, false},
      {"starts with a hyphen", "-level", {}, false},
      {"starts with a space", " level", {}, false},
      {"digit first is fine", "1st_win", {}, true},
      {"punctuation", "level.up", {}, false},
      {"not ASCII", "niv\xC3\xA9" "au", {}, false},
      {"25 parameters", "e", many, true},
      {"26 parameters", "e", tooMany, false},
      {"bad parameter name", "e", {{"-x", std::int64_t{1}}}, false},
      {"41-character parameter name", "e", {{std::string(41, 'k'), std::int64_t{1}}}, false},
      {"100-character value", "e", {{"v", std::string(100, 'x')}}, true},
      {"101-character value", "e", {{"v", std::string(101, 'x')}}, false},
      {"100 two-byte characters", "e", {{"v", accented}}, true},
      {"numbers have no length limit", "e", {{"v", 1e300}}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Check returns the reason for a refusal and nothing for an accepted event, hence the
    // negation. The set of known names is empty, so the limit on distinct names plays no part
    // here.
    EXPECT_EQ(!FacebookEventRules::Check(row.name, row.parameters, {}).has_value(), row.accepted);
  }
}

TEST(FacebookEventRulesTest, ANewNameBeyondTheLimitIsRefusedAKnownOneIsNot) {
  std::set<std::string> known;
  // Fills the set to the limit, so one more name is refused while event_7, already in it, costs no
  // place.
  for (std::size_t i = 0; i < FacebookEventRules::MAX_EVENT_NAMES; ++i) known.insert("event_" + std::to_string(i));
  EXPECT_TRUE(FacebookEventRules::Check("event_new", {}, known).has_value());
  EXPECT_FALSE(FacebookEventRules::Check("event_7", {}, known).has_value());
}

class FacebookStandInTest : public testing::EngineFixture {
 protected:
  void TearDown() override {
    // A test may install a clock that refers to its own local variable, which no longer exists at
    // this point.
    DateTime::SetUtcNowSource(nullptr);
    EngineFixture::TearDown();
  }

  // Initialisation ends on a later frame, so frames are stepped before the check. Calls within one
  // test share the directory, and a second call therefore acts as the next run of the game.
  std::shared_ptr<DesktopFacebookSdk> Initialised(DesktopFacebookSdk::Options options = DesktopFacebookSdk::Options()) {
    auto sdk = std::make_shared<DesktopFacebookSdk>(dir_.Path(), options);
    sdk->Init(nullptr);
    StepFrames(2);
    EXPECT_TRUE(sdk->IsInitialized());
    return sdk;
  }

  TempDirectory dir_;
};

TEST_F(FacebookStandInTest, EventsAndActivationsAreJsonLinesAndARefusedEventIsOnlyLogged) {
  auto sdk = Initialised();
  sdk->ActivateApp();
  sdk->LogAppEvent("level_up", 3.0, {{"level", std::int64_t{3}}, {"time", 41.5}, {"mode", std::string("classic")}});
  sdk->LogAppEvent("level.up", std::nullopt, {});
  // The events must be in the file before it is read back.
  sdk->Flush();
  const auto records = JsonLinesFile::ReadAll(sdk->EventsPath());
  // Three calls leave two records, as the refused event is not written.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["name"], DesktopFacebookSdk::ACTIVATE_APP_EVENT);
  EXPECT_FALSE(records[0].contains("valueToSum"));
  EXPECT_TRUE(records[1]["time"].get<std::string>().ends_with("Z"));
  EXPECT_EQ(records[1]["name"], "level_up");
  EXPECT_EQ(records[1]["valueToSum"], 3.0);
  // Parameter types survive: numbers stay JSON numbers and are not turned into text.
  EXPECT_EQ(records[1]["params"], nlohmann::json::parse(R"({"level": 3, "time": 41.5, "mode": "classic"})"));
  EXPECT_TRUE(LogContains("[FacebookSdk] app event \"level.up\" refused: bad event name (1 to 40 letters, digits, _, - "
                          "or space, not starting with - or space)"));
}

TEST_F(FacebookStandInTest, TheAppsEventNamesCountAcrossRuns) {
  std::filesystem::create_directories(dir_.Path() / "facebook");
  {
    std::ofstream names(dir_.Path() / DesktopFacebookSdk::NAMES_FILE);
    // The condition i + 1 < MAX stops one short of the limit, 999 names for a limit of 1000, which
    // leaves room for a single new one.
    for (std::size_t i = 0; i + 1 < FacebookEventRules::MAX_EVENT_NAMES; ++i) names << "old_" << i << '\n';
  }
  auto sdk = Initialised();
  // Takes the last free place. The next event uses a name from the file and needs none.
  sdk->LogAppEvent("new_one", std::nullopt, {});
  sdk->LogAppEvent("old_5", std::nullopt, {});
  sdk->Flush();
  // The first run has to end before the next one reads the names file.
  sdk.reset();
  auto next = Initialised();
  next->LogAppEvent("new_one", std::nullopt, {});
  next->LogAppEvent("new_two", std::nullopt, {});
  next->Flush();
  std::vector<std::string> written;
  for (const auto& record : JsonLinesFile::ReadAll(next->EventsPath())) written.push_back(record["name"]);
  // The second run knows new_one from the file, while new_two would be the 1001st name. The events
  // file is continued, so the records of both runs are in it.
  EXPECT_EQ(written, (std::vector<std::string>{"new_one", "old_5", "new_one"}));
  EXPECT_TRUE(LogContains("[FacebookSdk] app event \"new_two\" refused: more than 1000 distinct event names"));
}

TEST_F(FacebookStandInTest, InitialisationTakesItsConfiguredTime) {
  auto sdk = std::make_shared<DesktopFacebookSdk>(dir_.Path(), DesktopFacebookSdk::Options{0.5f});
  int done = 0;
  sdk->Init([&done] { ++done; });
  // Just short of the configured 0.5 s; the next step brings the total to 0.55 s.
  StepSeconds(0.45);
  EXPECT_FALSE(sdk->IsInitialized());
  StepSeconds(0.1);
  EXPECT_TRUE(sdk->IsInitialized());
  EXPECT_EQ(done, 1);
}

TEST_F(FacebookStandInTest, AConfiguredOutcomeEndsTheLoginWithoutThePlayer) {
  using Outcome = DesktopFacebookSdk::LoginOutcome;
  for (const Outcome outcome : {Outcome::Accept, Outcome::Cancel, Outcome::Error}) {
    SCOPED_TRACE(DesktopFacebookSdk::OutcomeName(outcome));
    auto sdk = Initialised({0.f, outcome});
    std::optional<FacebookLoginResult> result;
    sdk->LogInWithReadPermissions({"email"}, [&result](const FacebookLoginResult& r) { result = r; });
    // With an outcome configured there is no question for the player, though the callback still
    // waits for the next frame.
    EXPECT_FALSE(sdk->PendingLogin().has_value());
    StepFrames(1);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->accessToken.has_value(), outcome == Outcome::Accept);
    if (result->accessToken) {
      // The basic permission comes first although only the email was asked for.
      EXPECT_EQ(result->accessToken->permissions, (std::vector<std::string>{"public_profile", "email"}));
    }
  }
}

TEST_F(FacebookStandInTest, AnExpiredTokenOrAMissingPermissionAsksThePlayerAgain) {
  DateTime now = DateTime::UtcNow();
  // The clock refers to now, so changing that variable below ages the token.
  DateTime::SetUtcNowSource([&now] { return now; });
  auto sdk = Initialised();
  int answers = 0;
  const auto login = [&](std::vector<std::string> permissions) {
    sdk->LogInWithReadPermissions(std::move(permissions), [&answers](const FacebookLoginResult&) { ++answers; });
  };
  login({});
  ASSERT_TRUE(sdk->AnswerLogin(DesktopFacebookSdk::LoginOutcome::Accept));
  StepFrames(1);
  const std::string user = sdk->CurrentAccessToken()->userId;
  // The token already covers this permission, so the login is answered without asking the player.
  login({"public_profile"});
  EXPECT_FALSE(sdk->PendingLogin().has_value());
  StepFrames(1);
  login({"email"});
  EXPECT_EQ(sdk->PendingLogin(), (std::vector<std::string>{"email"}));
  ASSERT_TRUE(sdk->AnswerLogin(DesktopFacebookSdk::LoginOutcome::Accept));
  StepFrames(1);
  EXPECT_EQ(sdk->CurrentAccessToken()->userId, user) << "the same player logs in again";

  // One second past the lifetime, converted at 86,400 seconds a day.
  now = now.AddSeconds(DesktopFacebookSdk::TOKEN_LIFETIME_DAYS * 86'400.0 + 1.0);
  EXPECT_FALSE(sdk->CurrentAccessToken().has_value());
  login({});
  EXPECT_TRUE(sdk->PendingLogin().has_value());
  // The first login, the one answered from the token and the one for the email were answered; the
  // fourth still waits for the player.
  EXPECT_EQ(answers, 3);
}

}  // namespace
}  // namespace sixths
