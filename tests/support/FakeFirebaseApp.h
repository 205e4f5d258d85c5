// A Firebase app whose dependency check answers `status` from a thread of its own, as the SDK answers
// from its worker. The destructor waits for the answers still on their way.
#pragma once

#include <thread>
#include <utility>
#include <vector>

#include "platform/sdk/IFirebaseApp.h"

namespace sixths::test {

class FakeFirebaseApp final : public IFirebaseApp {
 public:
  explicit FakeFirebaseApp(DependencyStatus answer = DependencyStatus::Available) : status(answer) {}
  FakeFirebaseApp(const FakeFirebaseApp&) = delete;
  FakeFirebaseApp& operator=(const FakeFirebaseApp&) = delete;
  // An answer's callback may drop the last reference: that thread is left to end on its own, since
  // joining it from itself would wait for itself.
  ~FakeFirebaseApp() override {
    for (std::jthread& answer : answers_) {
      if (answer.get_id() == std::this_thread::get_id()) answer.detach();
    }
  }

  void CheckAndFixDependenciesAsync(CheckDone onDone) override {
    ++checks;
    answers_.emplace_back([answer = status, onDone = std::move(onDone)] {
      if (onDone) onDone(answer);
    });
  }

  DependencyStatus status;
  int checks = 0;

 private:
  std::vector<std::jthread> answers_;
};

}  // namespace sixths::test
