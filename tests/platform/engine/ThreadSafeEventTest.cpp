// The worker-thread event's locking: a raise on another thread must not hold up a subscriber that
// holds a lock the handler waits for (the dispatcher's drain subscribing units while an SDK report
// queues work), and Unsubscribe still waits for a raise in progress.

#include "platform/engine/ThreadSafeEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace sixths {
namespace {

using namespace std::chrono_literals;

TEST(ThreadSafeEventTest, SubscribingWhileAHandlerWaitsForTheSubscribersLockDoesNotDeadlock) {
  // Leaked on purpose: if the subscription blocks, the two threads stay stuck and must not outlive
  // what they use.
  auto* event = new ThreadSafeEvent<>();
  auto* drainLock = new std::mutex();
  auto* inHandler = new std::promise<void>();
  event->Subscribe([drainLock, inHandler] {
    inHandler->set_value();
    std::lock_guard lock(*drainLock);  // the handler queues work: it needs the drain's lock
  });
  std::unique_lock drain(*drainLock);
  std::thread raiser([event] { event->Invoke(); });
  inHandler->get_future().wait();
  // With the drain's lock held, subscribe (a unit initialised by queued work).
  auto subscribed = std::async(std::launch::async, [event] { return event->Subscribe([] {}); });
  const bool finished = subscribed.wait_for(10s) == std::future_status::ready;
  EXPECT_TRUE(finished) << "Subscribe waited for a raise whose handler waits for the subscriber";
  if (!finished) {
    raiser.detach();
    std::thread([s = std::move(subscribed)]() mutable { s.wait(); }).detach();
    drain.release();
    return;
  }
  drain.unlock();
  raiser.join();
  EXPECT_EQ(event->Count(), 2u);
  delete event;
  delete drainLock;
  delete inHandler;
}

TEST(ThreadSafeEventTest, UnsubscribeWaitsForTheRaiseInProgressAndTheHandlerRunsNoMore) {
  ThreadSafeEvent<int> event;
  std::atomic<int> calls = 0;
  std::atomic<bool> running = false;
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  const auto id = event.Subscribe([&](int) {
    if (calls++ == 0) {
      running = true;
      entered.set_value();
      released.wait();
      running = false;
    }
  });
  std::thread raiser([&] { event.Invoke(1); });
  entered.get_future().wait();
  auto unsubscribed = std::async(std::launch::async, [&] {
    const bool removed = event.Unsubscribe(id);
    return removed && !running.load();
  });
  EXPECT_EQ(unsubscribed.wait_for(100ms), std::future_status::timeout) << "Unsubscribe returned during the raise";
  release.set_value();
  EXPECT_TRUE(unsubscribed.get()) << "the handler was still running when Unsubscribe returned";
  raiser.join();
  event.Invoke(2);
  EXPECT_EQ(calls.load(), 1);
}

}  // namespace
}  // namespace sixths
