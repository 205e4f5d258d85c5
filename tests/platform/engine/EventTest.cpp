#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "support/EngineFixture.h"
#include "support/Probe.h"

namespace sixths::testing {
namespace {

using ::testing::ElementsAre;

std::vector<std::string>* freeLog = nullptr;
void FreeHandler(int value) { freeLog->push_back("free " + std::to_string(value)); }

struct Listener {
  std::vector<std::string>* log;
  void OnValue(int value) { log->push_back("member " + std::to_string(value)); }
};

class EventTest : public EngineFixture {
 protected:
  std::vector<std::string> log;
};

TEST_F(EventTest, RaisesInSubscriptionOrderAndDoesNothingWithoutSubscribers) {
  Event<int> event;
  event.Invoke(1);
  auto first = event.Subscribe([this](int v) { log.push_back("a" + std::to_string(v)); });
  event.Subscribe([this](int v) { log.push_back("b" + std::to_string(v)); });
  event(2);
  EXPECT_TRUE(event.Unsubscribe(first));
  EXPECT_FALSE(event.Unsubscribe(first));
  event(3);
  EXPECT_THAT(log, ElementsAre("a2", "b2", "b3"));
}

TEST_F(EventTest, UnsubscribeTheSameHandlerRemovesTheLastOccurrence) {
  Event<int> event;
  Listener listener{&log};
  freeLog = &log;
  event.Subscribe(&listener, &Listener::OnValue);
  event.Subscribe(&FreeHandler);
  event.Subscribe(&listener, &Listener::OnValue);
  event(1);
  EXPECT_TRUE(event.Unsubscribe(&listener, &Listener::OnValue));
  EXPECT_TRUE(event.Unsubscribe(&FreeHandler));
  EXPECT_FALSE(event.Unsubscribe(&FreeHandler));
  event(2);
  EXPECT_THAT(log, ElementsAre("member 1", "free 1", "member 1", "member 2"));
}

TEST_F(EventTest, ChangesDuringARaiseAreSafe) {
  Event<> event;
  Event<>::SubscriptionId second = 0;
  event.Subscribe([&] {
    log.push_back("first");
    event.Unsubscribe(second);  // not called, not even later in this raise
    event.Subscribe([this] { log.push_back("added"); });  // first called by the next raise
  });
  second = event.Subscribe([this] { log.push_back("second"); });
  bool nested = false;
  event.Subscribe([&] {
    log.push_back("third");
    if (!std::exchange(nested, true)) event.Invoke();  // re-entrant, once
  });
  event();
  // The nested raise sees the handler added by the outer one; the outer raise does not.
  EXPECT_THAT(log, ElementsAre("first", "third", "first", "third", "added"));
}

TEST_F(EventTest, ScopedConnectionUnsubscribesAndMayOutliveTheEvent) {
  EventConnection outlives;
  {
    Event<int> event;
    {
      EventConnection connection = event.Connect([this](int) { log.push_back("scoped"); });
      event(1);
    }
    event(2);
    outlives = event.Connect([this](int) { log.push_back("outlives"); });
    EXPECT_EQ(event.count(), 1u);
  }
  outlives.Disconnect();
  EXPECT_THAT(log, ElementsAre("scoped"));
}

TEST_F(EventTest, HandlerBoundToADestroyedComponentIsNeverCalled) {
  EventRecorder rec;
  auto* probe = GameObject::Create("listener")->AddComponent<Probe>(&rec, "p");
  Event<int> event;
  event.Subscribe([this](int) { log.push_back("bound"); }, *probe);
  event(1);
  Object::Destroy(probe->gameObject());
  StepFrames(1);
  event(2);
  EXPECT_THAT(log, ElementsAre("bound"));
  EXPECT_EQ(event.count(), 0u);
}

TEST_F(EventTest, ACopyStartsWithoutSubscribers) {
  Event<int> event;
  event.Subscribe([this](int) { log.push_back("original"); });
  Event<int> copy = event;
  copy(1);
  EXPECT_TRUE(copy.empty());
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace sixths::testing
