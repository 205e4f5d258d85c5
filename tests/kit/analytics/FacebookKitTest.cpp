#include <gtest/gtest.h>

#include <algorithm>

#include "kit/analytics/FacebookEventLogger.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "support/EngineFixture.h"
#include "support/ScriptedFacebookSdk.h"

namespace sixths {
namespace {

constexpr const char* PREFIX = "Analytics [FacebookEventLogger]: ";

class FacebookKitFixture : public testing::EngineFixture {
 protected:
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
  EXPECT_EQ(sdk_->initCalls, 1);
  EXPECT_EQ(sdk_->activations, 0);
  StepFrames(2);
  EXPECT_EQ(sdk_->activations, 1);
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
  sdk_->holdInit = true;
  FacebookEventLogger* logger = FacebookEventLogger::instance();
  StepFrames(1);
  logger->LogFacebookEvent("first", {{"level", std::int64_t{1}}});
  logger->LogFacebookEvent("second", {});
  logger->LogFacebookEvent("third", {});
  StepFrames(5);
  EXPECT_TRUE(sdk_->events.empty());
  EXPECT_EQ(logger->queueCount(), 3u);

  sdk_->FinishInit();
  StepFrames(1);
  EXPECT_EQ(SentNames(), (std::vector<std::string>{"first"}));
  StepFrames(1);
  EXPECT_EQ(SentNames(), (std::vector<std::string>{"first", "second"}));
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
  logger->isIgnoreConsent = false;
  logger->onConsentAnalytics(false);
  logger->ApplyConsentToSdkCollection();
  EXPECT_EQ(sdk_->advertiserIdCollection, false);
  EXPECT_EQ(sdk_->autoLogAppEvents, false);
  logger->onConsentAnalytics(true);
  logger->ApplyConsentToSdkCollection();
  EXPECT_EQ(sdk_->advertiserIdCollection, true);
}

}  // namespace
}  // namespace sixths
