/*
 * Feeds popup commands to a script runner and checks what they do to the popups and the log.
 * Register ties the commands to the fixture's runner and popups before anything is loaded; Load
 * returns an error for a malformed line, and Update runs the commands that are due.
 */
#include "app/PopupScriptCommands.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Debug.h"

namespace sixths {
namespace {

class PopupScriptCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::AddSink(log_);
    PopupScriptCommands::Register(runner_, popups_);
  }
  void TearDown() override { Debug::RemoveSink(log_); }

  void ShowTwoButtons(const std::string& title) {
    // The callbacks run after this function has returned, so they capture the title by value.
    NativePopup popup{title, "", {}, [this, title] { calls_.push_back(title + " dismissed"); }};
    popup.AddButton("A", [this, title] { calls_.push_back(title + " A"); });
    popup.AddButton("B", [this, title] { calls_.push_back(title + " B"); });
    popups_.Show(std::move(popup));
  }

  std::shared_ptr<MemoryLogSink> log_ = std::make_shared<MemoryLogSink>();
  DesktopNativePopups popups_;
  ScriptRunner runner_;
  std::vector<std::string> calls_;
};

TEST_F(PopupScriptCommandsTest, PressAndDismissTheTopPopup) {
  ShowTwoButtons("first");
  ASSERT_FALSE(runner_.Load("popup-button 2\nwait 1\npopup-dismiss"));
  runner_.Update(0.0);
  EXPECT_EQ(calls_, (std::vector<std::string>{"first B"}));
  // The script is held at its wait, so the dismissal meets this second popup; the button press has
  // already closed the first.
  ShowTwoButtons("second");
  runner_.Update(1.0);
  EXPECT_EQ(calls_, (std::vector<std::string>{"first B", "second dismissed"}));
  EXPECT_FALSE(popups_.IsShowing());
}

TEST_F(PopupScriptCommandsTest, NothingToPressIsAnErrorLineAndTheScriptGoesOn) {
  ASSERT_FALSE(runner_.Load("popup-dismiss\npopup-button 1\npopup-button 3"));
  runner_.Update(0.0);
  EXPECT_TRUE(log_->Contains("script: popup-dismiss: no popup on screen"));
  EXPECT_TRUE(log_->Contains("script: popup-button 1: no popup on screen"));
  EXPECT_TRUE(runner_.Finished());

  ShowTwoButtons("only");
  ASSERT_FALSE(runner_.Load("popup-button 3"));
  runner_.Update(0.0);
  EXPECT_TRUE(log_->Contains("script: popup-button 3: the popup has 2 button(s)"));
  // A number beyond the last button must leave the popup open.
  EXPECT_TRUE(popups_.IsShowing());
}

TEST_F(PopupScriptCommandsTest, MalformedLines) {
  // Button 0 is already refused by Load, while button 3 of two loads and fails only when run,
  // since the popup is not known earlier.
  for (const char* line : {"popup-button", "popup-button 0", "popup-button x", "popup-button 1 2", "popup-dismiss now"}) {
    SCOPED_TRACE(line);
    const auto error = runner_.Load(line);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 1);
  }
}

}  // namespace
}  // namespace sixths
