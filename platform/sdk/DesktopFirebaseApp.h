// The desktop stand-in for the Firebase app: the dependency check runs on the Firebase worker thread,
// waits the configured latency and answers the next status of a configured sequence (the last one
// repeats once the sequence is used up), so that settings and tests can make it fail a few times.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sdk/IFirebaseApp.h"
#include "platform/sdk/SdkWorker.h"

namespace sixths {

class DesktopFirebaseApp final : public IFirebaseApp {
 public:
  struct Options {
    // Answers of the first, second, ... check; empty means always Available.
    std::vector<DependencyStatus> results;
    std::chrono::milliseconds latency{0};
  };

  // `worker` runs the checks; a worker of its own when none is given.
  explicit DesktopFirebaseApp(Options options, std::shared_ptr<SdkWorker> worker = nullptr);

  void CheckAndFixDependenciesAsync(CheckDone onDone) override;
  // Checks started so far.
  [[nodiscard]] int CheckCount() const;

 private:
  DependencyStatus NextResult();

  Options options_;
  std::shared_ptr<SdkWorker> worker_;
  mutable std::mutex mutex_;
  int checks_ = 0;
};

}  // namespace sixths
