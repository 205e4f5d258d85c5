// Writes captured frames as PNG files on its own thread, so that encoding never holds up a frame.
// SdlRenderBackend submits the pixels it read back; destroying the writer finishes every queued file.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Result.h"

namespace sixths {

class ScreenshotWriter {
 public:
  ScreenshotWriter();
  ~ScreenshotWriter();
  ScreenshotWriter(const ScreenshotWriter&) = delete;
  ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

  // Queues one frame (0xAARRGGBB rows, width × height); the promise gets success or the reason it failed.
  void Submit(std::vector<std::uint32_t> pixels, int width, int height, std::string path,
              std::promise<Result<void>> done);

 private:
  struct Job {
    std::vector<std::uint32_t> pixels;
    int width;
    int height;
    std::string path;
    std::promise<Result<void>> done;
  };

  void Run();
  static Result<void> Write(const Job& job);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace sixths
