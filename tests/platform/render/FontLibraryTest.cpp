/*
 * Measures and renders a line of bold text from the default font directory at two sizes, then
 * points a library at a folder that does not exist. Check returns an empty string when the fonts
 * open and the reason when they do not.
 */
#include "platform/render/FontLibrary.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "platform/render/WindowOptions.h"

namespace sixths {
namespace {

// Each FontLibrary is a local of the test body, so it is gone before TTF_Quit runs.
class FontLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  void TearDown() override { TTF_Quit(); }
};

TEST_F(FontLibraryTest, FacesOpenedFromTheirMappedFilesMeasureAndRenderAtEverySize) {
  FontLibrary fonts(WindowOptions{}.fontDirectory);
  ASSERT_EQ(fonts.Check(), "");
  // Coming back to 16 after 48 repeats the checks on a size already used.
  for (const int size : {16, 48, 16}) {
    SCOPED_TRACE(size);
    const PixelSize measured = fonts.Measure("Level complete!", size, FontWeight::Bold);
    EXPECT_GT(measured.width, size * 4);
    const RasterImage image = fonts.Render("Level complete!", size, FontWeight::Bold, 0);
    EXPECT_EQ(image.width, measured.width);
    EXPECT_GT(image.height, 0);
  }
}

TEST_F(FontLibraryTest, AMissingFontFileIsNamed) {
  FontLibrary fonts("/nonexistent-fonts");
  const std::string error = fonts.Check();
  EXPECT_NE(error.find("cannot open the font /nonexistent-fonts/DejaVuSans.ttf"), std::string::npos) << error;
  EXPECT_EQ(fonts.Measure("x", 16, FontWeight::Regular).width, 0);
}

}  // namespace
}  // namespace sixths
