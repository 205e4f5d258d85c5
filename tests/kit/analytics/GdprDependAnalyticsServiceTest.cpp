/*
 * Tests the consent and readiness gate of an analytics service base class through a small subclass
 * that records what reaches SendEvent. An event goes straight out when the gate is open; otherwise
 * it is queued, and a routine later drains the queue one event per frame. Readiness is a flag the
 * tests flip by hand, while consent arrives by invoking the consent object's event. The exact log
 * lines are compared as well, because they show which waiting step the routine has reached.
 */
#include "kit/analytics/GdprDependAnalyticsService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/consent/GDPRConsent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "support/EngineFixture.h"
#include "support/RecordingMediationSdk.h"

namespace sixths {
namespace {

using Lines = std::vector<std::string>;

// A destination that takes events once `ready` is set and records each one with its frame.
class RecordingService : public GdprDependAnalyticsService<RecordingService, std::string> {
 public:
  bool ready = false;
  bool respectConsent = false;
  int initializations = 0;
  Lines sent;
  std::vector<int> sentFrames;

 protected:
  void Awake() override {
    _name = "Recording";
    // This has to come before the base Awake, which runs with whatever value it finds. When
    // respectConsent is false the inherited default stays, and the tests show that default
    // ignoring consent.
    if (respectConsent) isIgnoreConsent = false;
    GdprDependAnalyticsService::Awake();
  }
  void OnInitialization() override { ++initializations; }
  bool CheckConditions() override { return ready; }
  void SendEvent(const std::string& name, std::string& parameters) override {
    sent.push_back(name + ":" + parameters);
    // The frame number is what lets a test tell one event per frame from a burst that sends the
    // same events in the same order.
    sentFrames.push_back(Time::frameCount());
  }
};

class GdprDependAnalyticsServiceTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    IMediationSdk::Install(sdk_);
  }
  void TearDown() override {
    EngineFixture::TearDown();
    IMediationSdk::Install(nullptr);
  }

  RecordingService* AddService(bool respectConsent) {
    GameObject* object = GameObject::Create("RecordingService");
    // Awake reads respectConsent, so the object stays inactive until the field is set; activating
    // it is what lets Awake run.
    object->SetActive(false);
    auto* service = object->AddComponent<RecordingService>();
    service->respectConsent = respectConsent;
    object->SetActive(true);
    StepFrames(1);  // Start
    return service;
  }
  // The service's lines without their prefix.
  [[nodiscard]] Lines ServiceLines() const {
    static const std::string prefix = "Analytics [Recording]: ";
    Lines lines;
    for (const auto& line : LogLines()) {
      // Lines from other sources are skipped, so the exact comparisons below depend on this
      // service's output alone.
      if (line.starts_with(prefix)) lines.push_back(line.substr(prefix.size()));
    }
    return lines;
  }

  std::shared_ptr<test::RecordingMediationSdk> sdk_ = std::make_shared<test::RecordingMediationSdk>();
};

TEST_F(GdprDependAnalyticsServiceTest, IgnoringConsentQueuesUntilReadyThenSendsOnePerFrame) {
  RecordingService* service = AddService(false);
  // Initialised once as it starts, without asking for consent.
  EXPECT_EQ(service->initializations, 1);
  // Existing is asked rather than instance, since the point is that nobody has created the consent
  // object so far.
  EXPECT_EQ(GDPRConsent::Existing(), nullptr);
  EXPECT_EQ(ServiceLines(), (Lines{"Initialization..."}));
  ClearLog();

  service->LogEvent("a", "1");
  service->LogEvent("b", "2");
  // With a single argument the text is the parameters and the name stays empty, which is why this
  // event is later recorded as ":3".
  service->LogEvent("3");
  EXPECT_EQ(service->queueCount(), 3u);
  EXPECT_TRUE(service->isQueueChecking());
  // Only the first queued event starts the routine.
  EXPECT_EQ(ServiceLines(), (Lines{"LogEvent: a", "No consent or conditions not met! Add to queue.",
                                   "Waiting to send queue not started. Start waiting...", "Start waiting for send queue!",
                                   "Wait consent..", "Wait conditions...", "LogEvent: b",
                                   "No consent or conditions not met! Add to queue.", "LogEvent: ",
                                   "No consent or conditions not met! Add to queue."}));
  StepFrames(5);
  EXPECT_TRUE(service->sent.empty());
  ClearLog();

  service->ready = true;
  StepFrames(1);
  // Event "a" went out during the frame just stepped. No frame passes before "now" is logged, so
  // both carry this number; "b" follows at first + 1 and ":3" at first + 2.
  const int first = Time::frameCount();
  // While the queue drains, an event that may go out now is sent at once, ahead of the queue.
  service->LogEvent("now", "4");
  StepFrames(3);
  EXPECT_EQ(service->sent, (Lines{"a:1", "now:4", "b:2", ":3"}));
  EXPECT_EQ(service->sentFrames, (std::vector<int>{first, first, first + 1, first + 2}));
  // Three frames were stepped for the two events left in the queue, which gives the routine time
  // to finish and clear its flag.
  EXPECT_FALSE(service->isQueueChecking());
  EXPECT_EQ(ServiceLines(), (Lines{"Waiting consent and conditions OK!", "Sending events...", "LogEvent: now",
                                   "Send event: now", "Events queue sended OK!"}));

  // After the queue emptied, the next event that must wait starts a new routine.
  service->ready = false;
  ClearLog();
  service->LogEvent("late", "5");
  EXPECT_TRUE(service->isQueueChecking());
  EXPECT_TRUE(LogContains("Analytics [Recording]: Start waiting for send queue!"));
  service->ready = true;
  StepFrames(2);
  EXPECT_EQ(service->sent.back(), "late:5");
  // Starting a second waiting routine does not initialise the service again.
  EXPECT_EQ(service->initializations, 1);
}

TEST_F(GdprDependAnalyticsServiceTest, RespectingConsentWaitsThroughARefusalUntilAnAllowingAnswer) {
  GDPRConsent* consent = GDPRConsent::instance();
  // The subscription is checked against this starting count, so listeners that were already there
  // do not affect the result.
  const std::size_t before = consent->OnAnalyticsConsent.count();
  RecordingService* service = AddService(true);
  EXPECT_EQ(service->initializations, 0);
  EXPECT_EQ(consent->OnAnalyticsConsent.count(), before + 1);
  // The conditions are met from here on, so consent alone holds the events back.
  service->ready = true;
  ClearLog();

  service->LogEvent("e", "1");
  EXPECT_EQ(service->queueCount(), 1u);
  EXPECT_EQ(ServiceLines(), (Lines{"LogEvent: e", "No consent or conditions not met! Add to queue.",
                                   "Waiting to send queue not started. Start waiting...", "Start waiting for send queue!",
                                   "Wait consent..", "Start waiting consent..."}));
  ClearLog();

  // A refusal is still an answer: the service initialises, but the routine goes on waiting and "e"
  // stays queued. "f" then joins the queue without starting a second routine, as the shorter log
  // below shows.
  consent->OnAnalyticsConsent.Invoke(false);
  StepFrames(10);
  EXPECT_TRUE(service->sent.empty());
  EXPECT_EQ(service->initializations, 1);
  service->LogEvent("f", "2");
  EXPECT_EQ(service->queueCount(), 2u);
  EXPECT_EQ(ServiceLines(), (Lines{"onConsentAnalytics False", "Initialization...", "LogEvent: f",
                                   "No consent or conditions not met! Add to queue."}));
  ClearLog();

  consent->OnAnalyticsConsent.Invoke(true);
  // Initialisation follows each answer, not just the first: one for the refusal and one for the
  // permission.
  EXPECT_EQ(service->initializations, 2);
  StepFrames(4);
  EXPECT_EQ(service->sent, (Lines{"e:1", "f:2"}));
  EXPECT_EQ(ServiceLines(), (Lines{"onConsentAnalytics True", "Initialization...", "Waiting consent set - OK!",
                                   "Wait conditions...", "Waiting consent and conditions OK!", "Sending events...",
                                   "Events queue sended OK!"}));
  // Allowed and ready: straight out.
  service->LogEvent("g", "3");
  EXPECT_EQ(service->sent.back(), "g:3");

  // A service destroyed while the game runs leaves the consent event.
  Object::Destroy(service->gameObject());
  StepFrames(1);
  EXPECT_EQ(consent->OnAnalyticsConsent.count(), before);
}

TEST_F(GdprDependAnalyticsServiceTest, EventsQueuedWhenTheObjectIsDeactivatedGoOutOnceItIsActiveAgain) {
  RecordingService* service = AddService(false);
  service->LogEvent("a", "1");
  // Deactivating the object interrupts the waiting routine but leaves the queue alone. Setting
  // ready during that time therefore sends nothing; the wait resumes on reactivation and "a" goes
  // out within two frames.
  service->gameObject()->SetActive(false);
  StepFrames(1);
  service->ready = true;
  StepFrames(3);
  EXPECT_TRUE(service->sent.empty());
  service->gameObject()->SetActive(true);
  StepFrames(2);
  EXPECT_EQ(service->sent, (Lines{"a:1"}));
  EXPECT_FALSE(service->isQueueChecking());
}

TEST_F(GdprDependAnalyticsServiceTest, ASecondCopyRemovesItselfAndNeverInitialises) {
  RecordingService* first = AddService(false);
  // The returned pointer is ignored because this copy removes itself. The extra frame below gives
  // the removal time to take effect before the instances are counted.
  AddService(false);
  StepFrames(1);
  EXPECT_EQ(RecordingService::Existing(), first);
  EXPECT_EQ(first->initializations, 1);
  EXPECT_EQ(Object::FindObjectsOfType<RecordingService>(true).size(), 1u);
}

}  // namespace
}  // namespace sixths
