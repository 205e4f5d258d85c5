/*
 * Checks how the getter obtains an advertising id from the installed plugin and releases the work
 * that waits for it. The fixture installs a scripted plugin before a getter wakes, so requests are
 * recorded and a test decides when, and with which message, the reply comes. Queued actions append
 * to one shared list, whose contents and order show what ran and when. The usual path is to wake a
 * getter, queue work, answer, and compare the list with the request count and the log. The last
 * test swaps in the desktop plugin and lets a file supply the id.
 */
#include "kit/consent/GAIDGetter.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/AdvertisingIdFile.h"
#include "platform/sdk/DesktopAdvertisingIdPlugin.h"
#include "support/EngineFixture.h"
#include "support/ScriptedAdvertisingIdPlugin.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

class GaidGetterTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    IAdvertisingIdPlugin::Install(plugin_);
  }
  void TearDown() override {
    IAdvertisingIdPlugin::Install(nullptr);
    EngineFixture::TearDown();
  }

  // The scene's getter, woken with its log switch on.
  GAIDGetter* AddGetter(bool isLog = true) {
    GameObject* object = GameObject::Create("GAIDGetter");
    // The object is inactive while the component is added, which puts off waking until the log
    // switch is set. Otherwise the lines logged on waking would be lost.
    object->SetActive(false);
    auto* getter = object->AddComponent<GAIDGetter>();
    getter->isLog = isLog;
    object->SetActive(true);
    return getter;
  }
  [[nodiscard]] std::vector<std::string> GetterLines() const {
    std::vector<std::string> lines;
    for (const auto& line : LogLines()) {
      // Searching backwards from position 0 matches the prefix only at the start of the line. The
      // prefix is then cut off, so tests compare the bare text.
      if (line.rfind(GAIDGetter::LOG_PREFIX, 0) == 0) lines.push_back(line.substr(std::string(GAIDGetter::LOG_PREFIX).size()));
    }
    return lines;
  }

  std::shared_ptr<test::ScriptedAdvertisingIdPlugin> plugin_ = std::make_shared<test::ScriptedAdvertisingIdPlugin>();
  std::vector<std::string> ran_;
};

TEST_F(GaidGetterTest, WakingRenamesTheObjectAndAsksThePlugin) {
  GAIDGetter* getter = AddGetter();
  const std::string name = getter->gameObject()->name();
  EXPECT_EQ(name, fmt::format("GAIDGetter_{}", getter->gameObject()->GetInstanceID().Packed()));
  // The request carries the new name, so the renaming has to come before the plugin is asked.
  EXPECT_EQ(plugin_->requests, (std::vector<std::string>{"sixths -> " + name}));
  EXPECT_EQ(GetterLines(), (std::vector<std::string>{"get default plugin...", "Call GetGaid... name: " + name}));
  EXPECT_FALSE(GAIDGetter::isGaidSet());
}

TEST_F(GaidGetterTest, ActionsQueuedBeforeTheIdRunInOrderInsideSubmitGaid) {
  AddGetter();
  GAIDGetter::ExecuteOnGaid([this] { ran_.push_back("first"); });
  GAIDGetter::ExecuteOnGaid([this](const std::string& id) { ran_.push_back("second " + id); });
  EXPECT_TRUE(ran_.empty());
  // Three frames without an answer show that the queue waits for the id and not for a later frame.
  StepFrames(3);
  EXPECT_TRUE(ran_.empty());
  // Drops the lines from waking and queueing, so the comparison below sees just what the answer
  // logs.
  ClearLog();

  plugin_->Answer("SubmitGaid", "id-1");
  EXPECT_EQ(ran_, (std::vector<std::string>{"first", "second id-1"}));
  EXPECT_TRUE(GAIDGetter::isGaidSet());
  EXPECT_EQ(GAIDGetter::gaid(), "id-1");
  EXPECT_EQ(GetterLines(), (std::vector<std::string>{"Retrieved GAID", "Executing tasks."}));
  // Neither queued action made a request of its own while the first was outstanding.
  EXPECT_EQ(plugin_->requests.size(), 1u);
}

TEST_F(GaidGetterTest, ActionAfterTheIdRunsWithinTheCallAfterWorkStillQueued) {
  AddGetter();
  // An action has to be off the queue before it runs. Here the nested call drains the queue
  // itself, and would run this action again if it were still there.
  GAIDGetter::ExecuteOnGaid([this] {
    ran_.push_back("a begins");
    GAIDGetter::ExecuteOnGaid([this] { ran_.push_back("late"); });
    ran_.push_back("a ends");
  });
  GAIDGetter::ExecuteOnGaid([this] { ran_.push_back("b"); });
  plugin_->Answer("SubmitGaid", "id");
  // "late" is asked for while "b" is still queued: it runs after "b", before its call returns.
  EXPECT_EQ(ran_, (std::vector<std::string>{"a begins", "b", "late", "a ends"}));

  ran_.clear();
  GAIDGetter::ExecuteOnGaid([this] { ran_.push_back("now"); });
  EXPECT_EQ(ran_, (std::vector<std::string>{"now"}));
}

TEST_F(GaidGetterTest, ErrorRetriesAfterFiveSecondsAndQueuedWorkRunsOnce) {
  AddGetter();
  GAIDGetter::ExecuteOnGaid([this] { ran_.push_back("task"); });
  ClearLog();
  plugin_->Answer("SubmitError", "no id yet");
  EXPECT_EQ(GetterLines(), (std::vector<std::string>{"Error: no id yet", "Retry in 5 seconds..."}));
  EXPECT_FALSE(GAIDGetter::isGaidSet());

  // The steps add up to 5.1 seconds, so the retry is pinned between 4.9 and 5.1 seconds after the
  // error.
  StepSeconds(4.9);
  EXPECT_EQ(plugin_->requests.size(), 1u);
  StepSeconds(0.2);
  ASSERT_EQ(plugin_->requests.size(), 2u);
  EXPECT_TRUE(ran_.empty());

  plugin_->Answer("SubmitGaid", "id-2");
  // Ten seconds is twice the retry delay, so a retry left scheduled after the id came would show
  // as a third request.
  StepSeconds(10);
  EXPECT_EQ(ran_, (std::vector<std::string>{"task"}));
  EXPECT_EQ(plugin_->requests.size(), 2u);
}

TEST_F(GaidGetterTest, StringFormReadsTheIdCurrentWhenItRuns) {
  AddGetter();
  GAIDGetter::ExecuteOnGaid([this](const std::string& id) { ran_.push_back(id); });
  EXPECT_EQ(GAIDGetter::gaid(), "");
  plugin_->Answer("SubmitGaid", "delivered");
  EXPECT_EQ(ran_, (std::vector<std::string>{"delivered"}));
  EXPECT_TRUE(LogContains(std::string(GAIDGetter::LOG_PREFIX) + "Enquque task()"));
}

TEST_F(GaidGetterTest, ExecuteOnGaidWithNoGetterCreatesOneAndAsks) {
  // Calling an empty std::function throws std::bad_function_call, so an empty action has to be
  // tolerated here and when the answer comes.
  GAIDGetter::ExecuteOnGaid(std::function<void()>{});
  GAIDGetter* getter = GAIDGetter::instance();
  ASSERT_NE(getter, nullptr);
  ASSERT_EQ(plugin_->requests.size(), 1u);
  EXPECT_EQ(getter->gameObject()->name().rfind("GAIDGetter_", 0), 0u) << getter->gameObject()->name();
  EXPECT_EQ(plugin_->lastObject, getter->gameObject()->name());
  // The log switch of a getter made on demand is off.
  EXPECT_TRUE(GetterLines().empty());
  plugin_->Answer("SubmitGaid", "");
  EXPECT_TRUE(GAIDGetter::isGaidSet()) << "an empty text is an id";
}

TEST_F(GaidGetterTest, NoActivityEndsTheAttemptAndTheNextRequestTriesAgain) {
  // Set before the getter is added, because the getter asks as soon as it wakes.
  PlatformActivity::SetAvailable(false);
  AddGetter();
  EXPECT_TRUE(LogContains("No parent activity specified"));
  EXPECT_TRUE(plugin_->requests.empty());

  PlatformActivity::SetAvailable(true);
  GAIDGetter::ExecuteOnGaid([this] { ran_.push_back("task"); });
  ASSERT_EQ(plugin_->requests.size(), 1u);
  plugin_->Answer("SubmitGaid", "id");
  EXPECT_EQ(ran_, (std::vector<std::string>{"task"}));
}

TEST_F(GaidGetterTest, AnUnansweredRequestIsNotRepeatedAndWorkWaits) {
  AddGetter();
  GAIDGetter::ExecuteOnGaid([this] { ran_.push_back("task"); });
  // Sixty seconds is twelve retry delays: the retry follows a reported error, not silence.
  StepSeconds(60);
  GAIDGetter::ExecuteOnGaid([this] { ran_.push_back("task"); });
  EXPECT_EQ(plugin_->requests.size(), 1u);
  EXPECT_TRUE(ran_.empty());
}

TEST_F(GaidGetterTest, StaticStateEndsWithTheRuntimeReset) {
  AddGetter();
  plugin_->Answer("SubmitGaid", "id");
  GAIDGetter::ExecuteOnGaid([] {});
  // The id and its flag are static, so without this reset they would carry over to the next
  // getter.
  Engine::Reset();
  EXPECT_FALSE(GAIDGetter::isGaidSet());
  EXPECT_EQ(GAIDGetter::gaid(), "");
}

TEST_F(GaidGetterTest, DesktopPluginDeliversTheKeptIdThroughTheEngineMessage) {
  IAdvertisingIdPlugin::Install(nullptr);
  TempDirectory dir;
  DesktopAdvertisingIdPlugin::Shared().SetFile(dir.Path() / AdvertisingIdFile::FILE_NAME);
  AddGetter();
  GAIDGetter::ExecuteOnGaid([this](const std::string& id) { ran_.push_back(id); });
  // The desktop plugin does not answer within the request; the id arrives with the next frame.
  EXPECT_TRUE(ran_.empty());
  StepFrames(1);
  std::ifstream in(dir.Path() / AdvertisingIdFile::FILE_NAME);
  std::string stored;
  std::getline(in, stored);
  EXPECT_EQ(ran_, (std::vector<std::string>{stored}));
  EXPECT_TRUE(AdvertisingIdFile::IsWellFormed(stored));
}

}  // namespace
}  // namespace sixths
