/*
 * Answers dependency checks from a configured list: the status is picked at the call, and the
 * worker passes it to the callback after the latency.
 */
#include "platform/sdk/DesktopFirebaseApp.h"

#include <algorithm>

#include "platform/engine/ServiceSlot.h"

namespace sixths {
namespace {

ServiceSlot<IFirebaseApp>& Slot() {
  static ServiceSlot<IFirebaseApp> slot([] { return std::make_shared<DesktopFirebaseApp>(DesktopFirebaseApp::Options{}); });
  return slot;
}

}  // namespace

std::shared_ptr<IFirebaseApp> IFirebaseApp::Current() { return Slot().Current(); }

void IFirebaseApp::Install(std::shared_ptr<IFirebaseApp> app) { Slot().Install(std::move(app)); }

DesktopFirebaseApp::DesktopFirebaseApp(Options options, std::shared_ptr<SdkWorker> worker)
    : options_(std::move(options)),
      worker_(worker ? std::move(worker) : std::make_shared<SdkWorker>("firebase")) {}

DependencyStatus DesktopFirebaseApp::NextResult() {
  std::lock_guard lock(mutex_);
  // Counted even with no results configured. With two results, checks 1, 2 and 3 read index 0, 1
  // and 1.
  const int index = checks_++;
  if (options_.results.empty()) return DependencyStatus::Available;
  return options_.results[std::min<std::size_t>(static_cast<std::size_t>(index), options_.results.size() - 1)];
}

void DesktopFirebaseApp::CheckAndFixDependenciesAsync(CheckDone onDone) {
  // Picked on the calling thread, so the answers follow the order of the calls.
  const DependencyStatus result = NextResult();
  // The job holds no pointer to this app: a shared worker may outlive it.
  SdkWorker* worker = worker_.get();
  worker_->Post([worker, latency = options_.latency, result, onDone = std::move(onDone)] {
    // When Sleep returns false, the check ends without calling onDone.
    if (latency.count() > 0 && !worker->Sleep(latency)) return;
    if (onDone) onDone(result);
  });
}

int DesktopFirebaseApp::CheckCount() const {
  std::lock_guard lock(mutex_);
  return checks_;
}

}  // namespace sixths
