// Downloads one file in the background and reports its progress and completion. The transfer runs on
// the downloader's own thread, and so do both callbacks: a caller on the main thread hands their
// results over (for instance through the main-thread dispatcher) or polls DownloadCompleted.
//
// The body is written to a temporary file beside the target and renamed over it only when complete,
// so a failed or cancelled download never leaves a half-written file where the target was.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace sixths::TarnKit {

class FileDownloader {
 public:
  // How far the download is. TotalBytesToReceive is -1 while the server has not said.
  struct DownloadProgress {
    std::int64_t BytesReceived = 0;
    std::int64_t TotalBytesToReceive = -1;
    int ProgressPercentage = 0;  // 0 while the total is unknown
    bool operator==(const DownloadProgress&) const = default;
  };
  // How the download ended: Error is empty on success and when cancelled.
  struct DownloadCompletion {
    std::string Error;
    bool Cancelled = false;
  };
  using ProgressCallback = std::function<void(const DownloadProgress&)>;
  using DoneCallback = std::function<void(const DownloadCompletion&)>;

  static constexpr std::uint64_t MAX_FILE_BYTES = 2ull * 1024u * 1024u * 1024u;
  static constexpr std::chrono::minutes TOTAL_TIMEOUT{30};

  FileDownloader() = default;
  // Cancels a running download and waits for its thread; its onDone still runs (as cancelled).
  ~FileDownloader();
  FileDownloader(const FileDownloader&) = delete;
  FileDownloader& operator=(const FileDownloader&) = delete;

  // Stores the callbacks, sets DownloadCompleted false and starts downloading `address` into
  // `location`. onProgress runs on each change of the byte count; onDone runs once at the end, then
  // DownloadCompleted turns true, in every case. Errors arrive only through onDone. While a download
  // runs (or from inside its own callbacks) a new one is refused: onDone gets an error and the running
  // download carries on.
  void DownloadFile(const std::string& address, const std::filesystem::path& location, ProgressCallback onProgress,
                    DoneCallback onDone);
  // Stops the running download; it ends with a cancelled completion. Does nothing when none runs.
  void Cancel();

  [[nodiscard]] bool DownloadCompleted() const { return _completed.load(); }
  // Blocks until DownloadCompleted is true; for callers off the frame loop with nothing else to do.
  // Call it only after DownloadFile.
  void WaitUntilCompleted() const { _completed.wait(false); }

 private:
  void Run(std::string address, std::filesystem::path location);
  void ReportProgress(std::uint64_t received, std::uint64_t total);

  std::atomic<bool> _completed{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> cancel_{false};
  // The callbacks are written by the caller's thread and read by the download's thread.
  std::mutex callbacksMutex_;
  ProgressCallback _onProgress;
  DoneCallback _onDone;
  DownloadProgress last_{};
  std::thread thread_;
};

}  // namespace sixths::TarnKit
