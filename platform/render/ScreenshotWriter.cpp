/*
 * Saves PNG files on one worker thread: Submit queues the pixels with a promise, and Run takes
 * jobs in order and fulfils each promise with the result of the save.
 */
#include "platform/render/ScreenshotWriter.h"

#include "platform/render/PngFile.h"

namespace sixths {

ScreenshotWriter::ScreenshotWriter() : worker_([this] { Run(); }) {}

ScreenshotWriter::~ScreenshotWriter() {
  {
    // stopping_ changes under the lock, so the worker cannot miss it between testing the condition
    // and going to sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void ScreenshotWriter::Submit(std::vector<std::uint32_t> pixels, int width, int height, std::string path,
                              std::promise<Result<void>> done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{std::move(pixels), width, height, std::move(path), std::move(done)});
  }
  wake_.notify_one();
}

void ScreenshotWriter::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Queued files are finished even when stopping: a session's last screenshot must not be lost.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The lock is released by now, so Submit does not wait for an encode.
    job.done.set_value(Write(job));
  }
}

Result<void> ScreenshotWriter::Write(const Job& job) {
  return PngFile::Save(job.path, job.pixels.data(), job.width, job.height);
}

}  // namespace sixths
