/*
 * Drives the desktop advertising id plugin through engine frames and checks which message it
 * sends, to which object and on which frame. A test asks through Request(), steps the engine,
 * because no answer comes inside the call, and then reads what the Receiver component stored. The
 * fixture points the plugin at an id file in a temporary directory, so a test can read or write
 * that file independently of the plugin. Failures are checked in the SubmitError message, the
 * engine log or both.
 */
#include "platform/sdk/DesktopAdvertisingIdPlugin.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/sdk/AdvertisingIdFile.h"
#include "support/EngineFixture.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

namespace fs = std::filesystem;

// Records the plugin's answers as "Method(text)" with the frame they came in.
class Receiver : public Behaviour {
 public:
  struct Answer {
    std::string text;
    int frame;
  };
  std::vector<Answer> answers;

 protected:
  void Awake() override {
    for (const char* method : {IAdvertisingIdPlugin::SUBMIT_GAID, IAdvertisingIdPlugin::SUBMIT_ERROR}) {
      // The method name is captured by value because the loop variable is gone by the time a
      // message arrives. Both handlers append to one vector, which keeps ids and errors in the
      // order they came.
      RegisterMessage(method, [this, method](std::string_view text) {
        answers.push_back({fmt::format("{}({})", method, text), Time::frameCount()});
      });
    }
  }
};

// Named to run under the thread sanitizer: the id file is read on the plugin's worker.
class DesktopGaidPluginTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    receiver_ = GameObject::Create("Receiver")->AddComponent<Receiver>();
    // Set before any request. No id file is written here, so the first request of a test has to
    // create one.
    plugin_.SetFile(IdPath());
  }

  [[nodiscard]] fs::path IdPath() const { return dir_.Path() / AdvertisingIdFile::FILE_NAME; }
  // Reads the first line without its line break. A missing file gives an empty string, not a
  // failure.
  [[nodiscard]] std::string StoredId() const {
    std::ifstream in(IdPath());
    std::string id;
    std::getline(in, id);
    return id;
  }
  void Request(const std::string& name = "Receiver") { plugin_.GetGaid(*PlatformActivity::Current(), name); }
  [[nodiscard]] std::vector<std::string> Answers() const {
    std::vector<std::string> texts;
    for (const auto& answer : receiver_->answers) texts.push_back(answer.text);
    return texts;
  }

  TempDirectory dir_;
  DesktopAdvertisingIdPlugin plugin_;
  Receiver* receiver_ = nullptr;
};

TEST_F(DesktopGaidPluginTest, AnswersTheKeptIdOnALaterFrame) {
  StepFrames(1);
  const int requestFrame = Time::frameCount();
  Request();
  EXPECT_TRUE(receiver_->answers.empty()) << "never answered within the call";
  StepFrames(1);
  ASSERT_EQ(receiver_->answers.size(), 1u);
  EXPECT_EQ(receiver_->answers[0].frame, requestFrame + 1);
  const std::string id = StoredId();
  ASSERT_TRUE(AdvertisingIdFile::IsWellFormed(id)) << id;
  EXPECT_EQ(Answers(), (std::vector<std::string>{"SubmitGaid(" + id + ")"}));

  // The id is read once; later requests and a new plugin give the same id.
  Request();
  StepFrames(1);
  DesktopAdvertisingIdPlugin another;
  another.SetFile(IdPath());
  another.GetGaid(*PlatformActivity::Current(), "Receiver");
  StepFrames(1);
  // Three equal answers: two from the first plugin and one from the second, which knows the id
  // only through the shared file.
  EXPECT_EQ(Answers(), std::vector<std::string>(3, "SubmitGaid(" + id + ")"));
  EXPECT_EQ(plugin_.PendingCount(), 0u);
}

TEST_F(DesktopGaidPluginTest, ErrorsFirstThenTheId) {
  plugin_.Configure({.errorsFirst = 2});
  // Requests 0 and 1 use up the two configured errors, and request 2 gets the id.
  for (int i = 0; i < 3; ++i) {
    Request();
    StepFrames(1);
  }
  const std::string error = "SubmitError(simulated advertising id error)";
  EXPECT_EQ(Answers(), (std::vector<std::string>{error, error, "SubmitGaid(" + StoredId() + ")"}));
}

TEST_F(DesktopGaidPluginTest, DelayCountsRealSecondsAndIgnoresTimeScale) {
  plugin_.Configure({.delaySeconds = 1.f});
  // At time scale 0 game time stands still, so the answer can only come if the delay runs on real
  // time: not yet at 0.9 s, but at 0.9 + 0.2 = 1.1 s.
  Time::SetTimeScale(0.f);
  Request();
  StepSeconds(0.9);
  EXPECT_TRUE(receiver_->answers.empty());
  StepSeconds(0.2);
  EXPECT_EQ(receiver_->answers.size(), 1u);
}

TEST_F(DesktopGaidPluginTest, NeverAnswerKeepsTheRequest) {
  plugin_.Configure({.neverAnswer = true});
  Request();
  StepSeconds(60);
  EXPECT_TRUE(receiver_->answers.empty());
  EXPECT_EQ(plugin_.PendingCount(), 1u);
}

TEST_F(DesktopGaidPluginTest, MalformedFileIsAnErrorUntilRepaired) {
  dir_.WriteFile(AdvertisingIdFile::FILE_NAME, "not an id\n");
  Request();
  StepFrames(1);
  ASSERT_EQ(receiver_->answers.size(), 1u);
  // A result of 0 from rfind with start position 0 means that the text begins with this prefix.
  EXPECT_EQ(receiver_->answers[0].text.rfind("SubmitError(advertising id file ", 0), 0u) << receiver_->answers[0].text;
  // Cuts the bare reason out of the message: "SubmitError(" is 12 characters long, and the 13th
  // character dropped is the closing bracket.
  const std::string reason = receiver_->answers[0].text.substr(12, receiver_->answers[0].text.size() - 13);
  EXPECT_NE(reason.find(IdPath().string()), std::string::npos) << reason;
  EXPECT_TRUE(LogContains(DesktopAdvertisingIdPlugin::LOG_PREFIX + reason));
  // The plugin must leave a malformed file as it found it and not put a new id in its place.
  std::ifstream in(IdPath());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not an id\n");

  // The user repairs the file; the next request reads it again.
  dir_.WriteFile(AdvertisingIdFile::FILE_NAME, "123e4567-e89b-42d3-a456-426614174000\n");
  Request();
  StepFrames(1);
  ASSERT_EQ(receiver_->answers.size(), 2u);
  EXPECT_EQ(receiver_->answers[1].text, "SubmitGaid(123e4567-e89b-42d3-a456-426614174000)");
}

TEST_F(DesktopGaidPluginTest, AnswerToAMissingObjectIsAnErrorLine) {
  Request("Nobody");
  StepFrames(1);
  // The id itself was obtained, as the line names SubmitGaid; only the delivery failed.
  EXPECT_TRUE(LogContains(std::string(DesktopAdvertisingIdPlugin::LOG_PREFIX) +
                          "no object named \"Nobody\" to send SubmitGaid to"));
}

TEST_F(DesktopGaidPluginTest, EngineResetForgetsTheSharedPluginsRequests) {
  // The shared plugin outlives a single test, so a request left in it could be answered in a later
  // one.
  auto& shared = DesktopAdvertisingIdPlugin::Shared();
  shared.Configure({.neverAnswer = true});
  shared.GetGaid(*PlatformActivity::Current(), "Receiver");
  EXPECT_EQ(shared.PendingCount(), 1u);
  Engine::Reset();
  EXPECT_EQ(shared.PendingCount(), 0u);
}

}  // namespace
}  // namespace sixths
