/*
 * Loads small scripts into a runner that has the render commands registered, and checks what the
 * screenshot and tap commands refuse or do. The commands hold a backend and its input, and they
 * are registered before a script is loaded. Faults in the text or a missing window stop the load,
 * while a file that cannot be written comes out only from Finish, after a frame has been drawn.
 */
#include "app/RenderScriptCommands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/FrameDriver.h"
#include "platform/render/NullAudioBackend.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/PngFile.h"
#include "platform/render/SdlRenderBackend.h"
#include "support/Display.h"
#include "support/EngineFixture.h"

namespace sixths {
namespace {

class RenderScriptCommandsTest : public testing::EngineFixture {};

TEST_F(RenderScriptCommandsTest, MalformedCommandsAndHeadlessScreenshotsAreRefusedOnLoad) {
  NullRenderBackend backend;
  const Result<void> opened = backend.Open(WindowOptions{});
  ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
  WindowInput input(backend);
  RenderScriptCommands commands(backend, input);
  ScriptRunner runner;
  commands.Register(runner);
  struct Row {
    const char* script;
    const char* message;
  };
  const Row rows[] = {
      {"screenshot shot.png", "screenshot needs a window, but sixths is running with --headless"},
      {"screenshot", "screenshot needs a file name"},
      {"tap 10", "tap needs two pixel positions X Y"},
      {"tap 10 -4", "tap needs two pixel positions X Y"},
      {"tap x 4", "tap needs two pixel positions X Y"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    // Load gives back an error when it refuses a script, so a true value here means refused and a
    // false one means accepted.
    const auto error = runner.Load(row.script);
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find(row.message), std::string::npos) << error->message;
  }
  // Pixel positions may have fractions, and tap works without a window.
  EXPECT_FALSE(runner.Load("tap 10.5 20"));
}

TEST_F(RenderScriptCommandsTest, ScreenshotsAreWrittenAndFailuresReported) {
  SIXTHS_SKIP_WITHOUT_DISPLAY();
  SdlRenderBackend backend;
  WindowOptions options;
  options.width = 200;
  options.height = 400;
  const Result<void> opened = backend.Open(options);
  ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
  NullAudioBackend audio;
  FrameDriver driver(backend, audio);
  driver.SetPacing(false);
  RenderScriptCommands commands(backend, driver.input());
  ScriptRunner runner;
  commands.Register(runner);
  const auto good = std::filesystem::temp_directory_path() / "sixths-script-shot.png";
  // A picture left by an earlier run would satisfy the size check below even if nothing was
  // written now.
  std::filesystem::remove(good);
  // No waits, so all three commands are due at time 0. The last folder does not exist, yet the
  // load accepts it.
  ASSERT_FALSE(runner.Load("tap 5 5\nscreenshot " + good.string() + "\nscreenshot /no/such/dir/x.png"));
  runner.Update(0.0);
  driver.RunFrame();
  const std::vector<std::string> failures = commands.Finish();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("/no/such/dir/x.png"), std::string::npos);
  EXPECT_EQ(PngFile::Load(good.string()).width, 200);
  // The count covers both requests, including the one whose write failed.
  EXPECT_EQ(commands.ScreenshotsTaken(), 2u);
}

}  // namespace
}  // namespace sixths
