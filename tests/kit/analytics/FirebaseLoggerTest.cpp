/*
 * Checks how analytics calls on the logger turn into recorded Firebase events, and when those
 * events leave. The fixture installs a fake app and a recording analytics object, and the tests
 * step engine frames by hand. Because readiness is answered from another thread, a test polls
 * while stepping frames until the logger or the initializer reports ready. The cases cover a
 * logger that queues until readiness, one created after readiness, and one told not to wait at
 * all.
 */
#include "kit/analytics/FirebaseLogger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/analytics/FirebaseInitializer.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/Time.h"
#include "support/EngineFixture.h"
#include "support/FakeFirebaseApp.h"
#include "support/PollUntil.h"
#include "support/RecordingAnalytics.h"

namespace sixths {
namespace {

// The logger over the recording analytics, with Firebase's dependency check answered from a thread
// of its own.
class FirebaseLoggerTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Application::SetIdentifier("com.example.sixths");
    IFirebaseApp::Install(app_);
    IFirebaseAnalytics::Install(analytics_);
  }
  void TearDown() override {
    // The engine goes down while both fakes are still installed, so components ending here can
    // still reach them; the globals are cleared afterwards to keep one test's state out of the
    // next.
    EngineFixture::TearDown();
    IFirebaseApp::Install(nullptr);
    IFirebaseAnalytics::Install(nullptr);
    NumberText::SetCurrentDecimalSeparator(std::nullopt);
  }
  FirebaseLogger* AddLogger(bool isDependencyResolve = true) {
    GameObject* object = GameObject::Create("FirebaseLogger");
    // The flag has to be in place before the component starts, so it is set while the object is
    // inactive and activation comes last.
    object->SetActive(false);
    auto* logger = object->AddComponent<FirebaseLogger>();
    logger->isDependencyResolve = isDependencyResolve;
    object->SetActive(true);
    return logger;
  }
  // Each event as "name: parameter=value(kind), ...".
  [[nodiscard]] std::vector<std::string> Events() const {
    std::vector<std::string> events;
    for (const auto& event : analytics_->Events()) {
      std::string text = event.name + ":";
      for (const auto& parameter : event.parameters) {
        text += " " + parameter.name + "=";
        // get_if yields null for a type the variant does not hold, so one of these two lines adds
        // the value and the other is skipped. The kind in brackets then tells the number 12 from
        // the text "12".
        if (const auto* number = std::get_if<std::int64_t>(&parameter.value)) text += std::to_string(*number);
        if (const auto* words = std::get_if<std::string>(&parameter.value)) text += *words;
        text += "(" + std::string(parameter.Kind()) + ")";
      }
      events.push_back(text);
    }
    return events;
  }

  std::shared_ptr<test::FakeFirebaseApp> app_ = std::make_shared<test::FakeFirebaseApp>();
  std::shared_ptr<test::RecordingAnalytics> analytics_ = std::make_shared<test::RecordingAnalytics>();
};

TEST_F(FirebaseLoggerTest, EventsWaitForFirebaseThenGoOutOnePerFrameWithTheirParametersInOrder) {
  // A comma separator shows that the completion time is formatted for the locale: 41.5f is
  // expected as the text 41,5.
  NumberText::SetCurrentDecimalSeparator(",");
  FirebaseLogger* logger = AddLogger();
  logger->LogLevelComplete(3, 41.5f, "classic", "normal");
  logger->SubmitScore(12, true);
  EXPECT_TRUE(LogContains("FirebaseLogger: Submit firebase stats"));
  EXPECT_TRUE(LogContains("Analytics [FirebaseLogger]: LogEvent: level_complete"));
  EXPECT_EQ(logger->queueCount(), 2u);

  ASSERT_TRUE(test::PollUntil([this] { StepFrames(1); }, [&] { return logger->isFirebaseReady(); }));
  const int readyFrame = Time::frameCount();
  ASSERT_TRUE(test::PollUntil([this] { StepFrames(1); }, [&] { return analytics_->Events().size() == 2; }));
  // Two events were queued and one leaves per frame, so the second may go out no later than two
  // frames after readiness was seen.
  EXPECT_LE(Time::frameCount(), readyFrame + 2);
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "level_complete: item_id=0(int) game_id=com.example.sixths(text) item_name=level_complete(text) "
                          "level=3(text) completition_time=41,5(text) game_mode=classic(text) difficulty=normal(text)",
                          "level_complete: item_id=0(int) game_id=com.example.sixths(text) score=12(text)"}));
}

TEST_F(FirebaseLoggerTest, ALoggerMadeAfterFirebaseIsReadySendsAtOnce) {
  FirebaseInitializer* initializer = FirebaseInitializer::instance();
  ASSERT_TRUE(test::PollUntil([this] { StepFrames(1); }, [&] { return initializer->isFirebaseInitialized(); }));
  StepFrames(2);
  FirebaseLogger* logger = AddLogger();
  StepFrames(1);
  logger->SubmitScore(1, false);
  EXPECT_EQ(analytics_->Events().size(), 1u);
}

TEST_F(FirebaseLoggerTest, WithoutWaitingForFirebaseEventsGoOutAtOnce) {
  // The dependency check is set to fail, so the events below can get out only because this logger
  // does not wait for it.
  app_->status = DependencyStatus::UnavailableMissing;
  FirebaseLogger* logger = AddLogger(false);
  StepFrames(1);
  logger->SubmitScoreAmount(4, 9, false);
  logger->SubmitAmount(2, false);
  EXPECT_FALSE(logger->isFirebaseReady());
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "level_complete: item_id=0(int) game_id=com.example.sixths(text) score=4(text) amount=9(text)",
                          "level_complete: item_id=0(int) game_id=com.example.sixths(text) amount=2(text)"}));
}

}  // namespace
}  // namespace sixths
