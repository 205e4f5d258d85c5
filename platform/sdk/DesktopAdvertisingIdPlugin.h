// The desktop stand-in for the advertising-id plugin: the id is the random UUID kept in the data
// directory (AdvertisingIdFile), read or made on a worker thread, and each request is answered a
// frame or more later from the main thread by the engine message to the named object. On a manual
// clock the answer's frame does not depend on the worker's speed. Settings and tests can make it
// answer with errors first, answer late or never answer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/engine/FrameDue.h"
#include "platform/engine/Result.h"
#include "platform/sdk/IAdvertisingIdPlugin.h"

namespace sixths {

class DesktopAdvertisingIdPlugin final : public IAdvertisingIdPlugin {
 public:
  struct Options {
    // The first this many requests are answered with "SubmitError".
    int errorsFirst = 0;
    // Real seconds from a request to its answer; the answer never comes before the next frame.
    float delaySeconds = 0.f;
    // Requests are taken and never answered, like a plugin that hangs.
    bool neverAnswer = false;
  };

  static constexpr const char* LOG_PREFIX = "[AdvertisingIdPlugin] ";

  // The instance IAdvertisingIdPlugin::Current() returns by default.
  [[nodiscard]] static DesktopAdvertisingIdPlugin& Shared();

  DesktopAdvertisingIdPlugin() = default;
  explicit DesktopAdvertisingIdPlugin(Options options) : options_(options), errorsLeft_(options.errorsFirst) {}
  // Waits for a file read still in progress.
  ~DesktopAdvertisingIdPlugin() override;
  DesktopAdvertisingIdPlugin(const DesktopAdvertisingIdPlugin&) = delete;
  DesktopAdvertisingIdPlugin& operator=(const DesktopAdvertisingIdPlugin&) = delete;

  // Applies to requests made from now on; the error count starts again.
  void Configure(Options options);
  // The id file; empty (the default) means AdvertisingIdFile::FILE_NAME in the data directory, looked
  // up when the file is first read.
  void SetFile(std::filesystem::path file);

  void GetGaid(const PlatformActivity& activity, const std::string& objectName) override;

  // Main thread, once per frame: sends the answers that are due, in request order. The first
  // request registers it as one of the engine's poll hooks.
  void Update();
  // When the first request waiting is answered (idle skipping).
  [[nodiscard]] FrameDue NextDue() const;

  // Requests taken and not answered yet (never-answered ones included).
  [[nodiscard]] std::size_t PendingCount() const { return pending_.size() + unanswered_; }
  // Forgets pending requests and the id read, and goes back to the default options (the runtime's
  // reset between tests).
  void Reset();

 private:
  struct Request {
    std::string objectName;
    int frame = 0;           // the frame in which it was made; answered in a later one
    double due = 0.0;        // unscaled time from which it may be answered
    bool simulatedError = false;
  };

  void StartFileWork();
  // Takes the worker's result once it has finished (or, with wait, after waiting for it).
  void CollectFileWork(bool wait);
  [[nodiscard]] bool Ready(const Request& request) const;
  // The oldest request waits only for the file.
  [[nodiscard]] bool FileAnswerDue() const;
  void Answer(const Request& request);

  Options options_;
  int errorsLeft_ = 0;
  std::size_t unanswered_ = 0;
  std::uint64_t pollHook_ = 0;  // 0: not registered
  std::filesystem::path file_;
  std::deque<Request> pending_;

  // The id once read; a failed read is kept only until the requests waiting for it are answered, so
  // that a repaired file is read again on the next request.
  std::optional<Result<std::string>> id_;
  std::thread worker_;
  std::mutex workerMutex_;
  std::optional<Result<std::string>> workerResult_;  // guarded by workerMutex_
  std::atomic<bool> workerDone_{false};
};

}  // namespace sixths
