#include "platform/render/ScreenshotWriter.h"

#include <SDL.h>
#include <SDL_image.h>

namespace sixths {

ScreenshotWriter::ScreenshotWriter() : worker_([this] { Run(); }) {}

ScreenshotWriter::~ScreenshotWriter() {
  {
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
    job.done.set_value(Write(job));
  }
}

Result<void> ScreenshotWriter::Write(const Job& job) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(job.pixels.data()), job.width,
                                                            job.height, 32, job.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return Error{std::string("cannot write screenshot ") + job.path + ": " + SDL_GetError()};
  const int status = IMG_SavePNG(surface, job.path.c_str());
  SDL_FreeSurface(surface);
  if (status != 0) return Error{std::string("cannot write screenshot ") + job.path + ": " + IMG_GetError()};
  return {};
}

}  // namespace sixths
