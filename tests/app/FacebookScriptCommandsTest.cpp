/*
 * Runs fb-login script lines against the desktop Facebook SDK and checks how each ends a login
 * that is waiting. The fixture installs the SDK, registers the commands with a script runner and
 * gathers login results, so a test can start a login, update the runner and read the outcome.
 */
#include "app/FacebookScriptCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/sdk/DesktopFacebookSdk.h"
#include "support/EngineFixture.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

class FacebookScriptCommandsTest : public testing::EngineFixture {
 protected:
  // The two frames after Init pass before a test asks for a login.
  void SetUp() override {
    EngineFixture::SetUp();
    IFacebookSdk::Install(sdk_);
    FacebookScriptCommands::Register(runner_);
    sdk_->Init(nullptr);
    StepFrames(2);
  }
  void Login() {
    sdk_->LogInWithReadPermissions({}, [this](const FacebookLoginResult& result) { results_.push_back(result); });
  }

  // Declared before sdk_, whose initialiser reads this path; members are initialised in
  // declaration order.
  TempDirectory dir_;
  std::shared_ptr<DesktopFacebookSdk> sdk_ = std::make_shared<DesktopFacebookSdk>(dir_.Path());
  ScriptRunner runner_;
  std::vector<FacebookLoginResult> results_;
};

TEST_F(FacebookScriptCommandsTest, EachAnswerEndsTheWaitingLoginAsThePlayerWould) {
  // Load returns a value only on error. The steps 0, 1 and 2 keep pace with the one-second waits,
  // so each update answers one login.
  ASSERT_FALSE(runner_.Load("fb-login cancel\nwait 1\nfb-login error\nwait 1\nfb-login accept\nwait 1\nfb-login accept"));
  for (int step = 0; step < 3; ++step) {
    // The login has to be waiting before the runner reaches its answer.
    Login();
    runner_.Update(step);
    StepFrames(1);
  }
  ASSERT_EQ(results_.size(), 3u);
  EXPECT_TRUE(results_[0].cancelled);
  EXPECT_FALSE(results_[1].error.empty());
  EXPECT_TRUE(results_[2].accessToken.has_value());
  // The fourth answer comes with no new login, so it only logs a message.
  runner_.Update(3);
  EXPECT_TRUE(LogContains("script: fb-login accept: no login is waiting"));
}

TEST_F(FacebookScriptCommandsTest, MalformedLines) {
  // A missing answer, two unknown ones and a surplus word are all refused at load, before any
  // update.
  for (const char* line : {"fb-login", "fb-login ask", "fb-login yes", "fb-login accept now"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(runner_.Load(line).has_value());
  }
}

}  // namespace
}  // namespace sixths
