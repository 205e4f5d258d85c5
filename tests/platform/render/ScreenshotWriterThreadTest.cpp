/*
 * Queues four good frames and one bound for a folder that does not exist, destroys the writer at
 * once, and then reads the outcomes. Each frame travels with its own promise, so the failed one
 * reports its error without spoiling the others.
 */
#include "platform/render/ScreenshotWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/PngFile.h"

namespace sixths {
namespace {

TEST(ScreenshotWriterThreadTest, QueuedFramesAreAllWrittenEvenWhenTheWriterStopsAtOnce) {
  const auto dir = std::filesystem::temp_directory_path() / "sixths-writer-test";
  // Files left by an earlier run would otherwise pass for this run's output.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::vector<std::shared_future<Result<void>>> results;
  {
    ScreenshotWriter writer;
    for (std::uint32_t i = 0; i < 4; ++i) {
      std::promise<Result<void>> done;
      // The future has to be taken before the promise is moved into Submit; it is shared because
      // get() is called on it more than once below.
      results.push_back(done.get_future().share());
      // 0xAARRGGBB: frame i is a flat colour with i in the blue channel.
      writer.Submit(std::vector<std::uint32_t>(32 * 16, 0xFF102000u | i), 32, 16, (dir / (std::to_string(i) + ".png")).string(),
                    std::move(done));
    }
    std::promise<Result<void>> failed;
    results.push_back(failed.get_future().share());
    writer.Submit(std::vector<std::uint32_t>(4, 0u), 2, 2, (dir / "missing" / "x.png").string(), std::move(failed));
  }  // the destructor finishes the queue
  for (std::uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(results[i].get().Ok()) << results[i].get().ErrorMessage();
    const RasterImage image = PngFile::Load((dir / (std::to_string(i) + ".png")).string());
    ASSERT_EQ(image.width, 32);
    EXPECT_EQ(image.At(5, 5) & 0xFFFFFFu, 0x102000u | i);
  }
  ASSERT_FALSE(results[4].get().Ok());
  EXPECT_NE(results[4].get().ErrorMessage().find("missing"), std::string::npos);
}

}  // namespace
}  // namespace sixths
