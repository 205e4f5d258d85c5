/*
 * Runs one transfer at a time on a thread owned by the object. DownloadFile resets the state and
 * starts Run, which feeds ReportProgress during the transfer and calls onDone at its end. Atomic
 * flags carry cancellation and completion between the threads, and a mutex guards the callbacks
 * and the last progress.
 */
#include "kit/TarnKit/FileDownloader.h"

#include "platform/net/HttpClient.h"

namespace sixths::TarnKit {

namespace {

constexpr int FULL_PERCENT = 100;

}  // namespace

FileDownloader::~FileDownloader() {
  Cancel();
  if (thread_.joinable()) thread_.join();
}

void FileDownloader::DownloadFile(const std::string& address, const std::filesystem::path& location,
                                  ProgressCallback onProgress, DoneCallback onDone) {
  if (running_.load() || (thread_.joinable() && thread_.get_id() == std::this_thread::get_id())) {
    if (onDone) onDone({"FileDownloader: a download is already running", false});
    return;
  }
  if (thread_.joinable()) thread_.join();  // the previous download has ended; only its thread remains
  {
    std::lock_guard lock(callbacksMutex_);
    _onProgress = std::move(onProgress);
    _onDone = std::move(onDone);
    last_ = {};
  }
  // Cleared before running_ is set: Cancel acts only while running_ is true, so a cancel of the
  // new download cannot be wiped here.
  cancel_ = false;
  _completed = false;
  running_ = true;
  thread_ = std::thread([this, address, location] { Run(address, location); });
}

void FileDownloader::Cancel() {
  if (running_.load()) cancel_ = true;
}

void FileDownloader::ReportProgress(std::uint64_t received, std::uint64_t total) {
  DownloadProgress progress;
  progress.BytesReceived = static_cast<std::int64_t>(received);
  progress.TotalBytesToReceive = total > 0 ? static_cast<std::int64_t>(total) : -1;
  // A total of 0 means unknown and must not be divided by. Otherwise the result is rounded down: 2
  // of 3 bytes give 66. MAX_FILE_BYTES times 100 fits easily in 64 bits.
  progress.ProgressPercentage = total > 0 ? static_cast<int>(received * FULL_PERCENT / total) : 0;
  ProgressCallback onProgress;
  {
    // Since last_ starts as zero bytes with an unknown total, a first report of just that is
    // dropped.
    std::lock_guard lock(callbacksMutex_);
    // The transfer reports on a timer too; only a change is news.
    if (progress == last_) return;
    last_ = progress;
    // Copied under the lock and called outside it, so a slow callback does not hold the mutex.
    onProgress = _onProgress;
  }
  if (onProgress) onProgress(progress);
}

void FileDownloader::Run(std::string address, std::filesystem::path location) {
  HttpRequest request = HttpRequest::Get(std::move(address));
  request.maxBodyBytes = MAX_FILE_BYTES;
  request.totalTimeout = TOTAL_TIMEOUT;
  const HttpResponse response =
      HttpClient::Download(std::move(request), location, [this](std::uint64_t received, std::uint64_t total) {
        // Cancellation takes effect here, when the transfer next reports; returning false asks it
        // to stop.
        if (cancel_.load()) return false;
        ReportProgress(received, total);
        return true;
      });

  DownloadCompletion completion;
  if (response.failure == HttpFailure::Cancelled) {
    completion.Cancelled = true;
  } else if (!response.Ok()) {
    completion.Error = response.error;
  }
  DoneCallback onDone;
  {
    std::lock_guard lock(callbacksMutex_);
    onDone = _onDone;
  }
  // Runs before _completed turns true, so WaitUntilCompleted returns only after onDone has
  // finished. For the same reason onDone must not wait for completion itself.
  if (onDone) onDone(completion);
  running_ = false;
  _completed = true;
  _completed.notify_all();
}

}  // namespace sixths::TarnKit

