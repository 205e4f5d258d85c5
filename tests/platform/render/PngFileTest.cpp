/*
 * Saves a small picture and loads it back to compare it pixel for pixel, then makes a load and a
 * save fail. Load reports failure through a zero-width image and the error string, Save through
 * its Result, and both messages have to contain the path.
 */
#include "platform/render/PngFile.h"

#include <gtest/gtest.h>

#include "support/TempDirectory.h"

namespace sixths {
namespace {

TEST(PngFileTest, PixelsComeBackWithTheirChannelsAndAlpha) {
  TempDirectory dir;
  const std::string path = (dir.Path() / "three-by-two.png").string();
  // The values are 0xAARRGGBB, row by row; the unequal channels of 0x80123456 show up a swapped
  // order, and its alpha a lost one.
  const std::vector<std::uint32_t> pixels{0xFFFF0000, 0xFF00FF00, 0xFF0000FF,  //
                                          0x80123456, 0x00000000, 0xFFFFFFFF};
  ASSERT_TRUE(PngFile::Save(path, pixels.data(), 3, 2));
  std::string error;
  const RasterImage image = PngFile::Load(path, &error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels, pixels);
}

TEST(PngFileTest, FailuresNameTheFile) {
  TempDirectory dir;
  const auto notPng = dir.WriteFile("text.png", "not a picture");
  std::string error;
  EXPECT_EQ(PngFile::Load(notPng.string(), &error).width, 0);
  EXPECT_NE(error.find("cannot read " + notPng.string()), std::string::npos) << error;

  const std::uint32_t pixel = 0xFF000000;
  // Nothing creates the folder "missing", so the file cannot be opened for writing.
  const std::string nowhere = (dir.Path() / "missing" / "shot.png").string();
  const Result<void> saved = PngFile::Save(nowhere, &pixel, 1, 1);
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.ErrorMessage().find("cannot write screenshot " + nowhere), std::string::npos) << saved.ErrorMessage();
}

}  // namespace
}  // namespace sixths
