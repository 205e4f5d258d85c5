#include "kit/popups/MobileNativePopupsController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/sdk/DesktopNativePopups.h"
#include "platform/sdk/DesktopPackageManager.h"
#include "support/EngineFixture.h"

namespace sixths {
namespace {

using Controller = MobileNativePopupsController;

// Frames of 0.04 s: TIME_DELAY (0.3 s) ends between the 7th and the 8th frame after a close, so
// "not yet" and "now" are one frame apart without depending on rounding at the boundary.
constexpr double FRAME = 0.04;
// Seven frames make 0.28 s and eight make 0.32 s, one on either side of the delay.
constexpr int FRAMES_BEFORE_DELAY = 7;

class MobileNativePopupsControllerTest : public testing::EngineFixture {
 protected:
  // The base fixture has to be set up first, and the frame step set before frames run, since the
  // timing checks count frames of this length.
  void SetUp() override {
    EngineFixture::SetUp();
    SetFrameStep(FRAME);
    StepFrames(1);
    controller_ = Controller::instance();
    ASSERT_NE(controller_, nullptr);
  }

  [[nodiscard]] static DesktopNativePopups& Screen() { return DesktopNativePopups::Shared(); }
  // Gives a text even with no popup open, so a failed comparison prints what was there.
  [[nodiscard]] static std::string OnScreen() {
    auto top = Screen().Top();
    return top ? top->message : "(none)";
  }
  // Leaves the title empty and records "<text> ok" when its button is pressed, so calls_ lists the
  // closed popups in order.
  void Message(const std::string& text) {
    controller_->ShowMessage("", text, "Ok", [this, text] { calls_.push_back(text + " ok"); });
  }
  // A failed ASSERT leaves just this helper, not the test that called it.
  void Press(std::size_t button = 0) { ASSERT_EQ(Screen().PressButton(button), DesktopNativePopups::CloseResult::Closed); }
  // Checks that the next popup appears exactly when TIME_DELAY has passed since the close.
  void ExpectShownAfterDelay(const std::string& expected) {
    // Call this directly after the close, with no frames in between, or the count is off.
    StepFrames(FRAMES_BEFORE_DELAY);
    EXPECT_EQ(OnScreen(), "(none)");
    // The flag covers the pause between two popups as well as the time one is open.
    EXPECT_TRUE(Controller::isShowingNow());
    StepFrames(1);
    EXPECT_EQ(OnScreen(), expected);
  }

  Controller* controller_ = nullptr;
  std::vector<std::string> calls_;
};

TEST_F(MobileNativePopupsControllerTest, TwoRequestsInOneFrame) {
  Message("first");
  Message("second");
  EXPECT_EQ(OnScreen(), "first");
  EXPECT_TRUE(Controller::isShowingNow());
  // Far longer than the delay, yet the first popup stays: the wait runs from the close, not from
  // the showing.
  StepSeconds(5);
  EXPECT_EQ(OnScreen(), "first");
  EXPECT_EQ(Screen().Showing().size(), 1u);
  Press();
  EXPECT_EQ(calls_, (std::vector<std::string>{"first ok"}));
  ExpectShownAfterDelay("second");
}

// At 60 frames a second the release's 0.3 s wait ends on the 18th frame, exactly on the boundary;
// the queued popup must appear then, whatever the rounding of the clock at that moment.
TEST_F(MobileNativePopupsControllerTest, AtSixtyFramesTheNextPopupFollowsAfterEighteenFrames) {
  struct Row {
    const char* name;
    double secondsBefore;  // game time run before the first popup, at a coarse step
    int framesBefore;      // then frames at 1/60 s
  };
  // Different starting times give the clock different rounding when 1/60 s is added up, and the
  // eighteenth frame has to release in all of these cases.
  const Row rows[] = {
      {"start", 0, 0},          {"one frame in", 0, 1},       {"two frames in", 0, 2},
      {"three frames in", 0, 3}, {"a second in", 1, 0},       {"a second and five frames", 1, 5},
      {"20 minutes in", 1200, 0}, {"20 minutes and 7 frames", 1200, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The coarse step reaches 1200 s in 4800 frames instead of 72000.
    SetFrameStep(0.25);
    StepSeconds(row.secondsBefore);
    SetFrameStep(1.0 / 60.0);
    StepFrames(row.framesBefore);
    Message("first");
    Message("second");
    Press();
    // Seventeen frames are about 0.283 s, and the next one makes 0.3 s.
    StepFrames(17);
    EXPECT_EQ(OnScreen(), "(none)");
    StepFrames(1);
    EXPECT_EQ(OnScreen(), "second");
    // Leaves the controller idle for the next row. If the expectation above failed there is
    // nothing to press, and the guard avoids a second, misleading failure.
    if (Screen().IsShowing()) Press();
    StepSeconds(1);
  }
}

TEST_F(MobileNativePopupsControllerTest, RequestDuringTheCoolDownWaitsForTheRelease) {
  Message("first");
  Press();
  // Five frames of 0.04 s. The late request doesn't restart the wait, so three more frames are
  // enough.
  StepSeconds(0.2);
  Message("late");
  EXPECT_EQ(OnScreen(), "(none)");
  StepFrames(3);  // 0.32 s after the close
  EXPECT_EQ(OnScreen(), "late");
}

TEST_F(MobileNativePopupsControllerTest, QueuedPopupsShowInRequestOrderOneAfterAnother) {
  Message("a");
  Message("b");
  Message("c");
  Press();
  ExpectShownAfterDelay("b");
  // A popup taken from the queue holds later requests back like one shown at once.
  Message("d");
  // "d" arrives while "b" is open and "c" still waits, so it must come after "c".
  EXPECT_EQ(OnScreen(), "b");
  Press();
  ExpectShownAfterDelay("c");
  Press();
  ExpectShownAfterDelay("d");
  Press();
  StepSeconds(1);
  EXPECT_FALSE(Controller::isShowingNow());
  EXPECT_EQ(calls_, (std::vector<std::string>{"a ok", "b ok", "c ok", "d ok"}));
}

TEST_F(MobileNativePopupsControllerTest, EmptyTitleAndNoCallbacksOnlyRelease) {
  // Both callbacks are left out, and closing has to release the queue all the same.
  controller_->ShowMessage("", "Ads are not ready. Please wait and try again.", "Ok");
  const auto view = *Screen().Top();
  EXPECT_EQ(view.title, "");
  EXPECT_EQ(view.buttons, (std::vector<std::string>{"Ok"}));
  Press();
  StepFrames(FRAMES_BEFORE_DELAY);
  EXPECT_TRUE(Controller::isShowingNow());
  StepFrames(1);
  EXPECT_FALSE(Controller::isShowingNow());
  Message("next");
  EXPECT_EQ(OnScreen(), "next") << "idle again: shown at once";
}

TEST_F(MobileNativePopupsControllerTest, EachButtonAndTheDismissalRunTheirCallbackThenRelease) {
  struct Row {
    const char* name;
    // Opens one kind of popup, with callbacks that write to the given list.
    std::function<void(Controller&, std::vector<std::string>&)> show;
    std::optional<std::size_t> button;  // nullopt: dismiss
    std::vector<std::string> expected;
  };
  // Makes a callback that appends its own name. It keeps a reference to the list, which is the
  // fixture's calls_ and so outlives the popup.
  const auto record = [](std::vector<std::string>& calls, std::string what) {
    return [&calls, what = std::move(what)] { calls.push_back(what); };
  };
  // Button numbers start at 0, in the order the texts are passed. The row "custom without action"
  // presses a button with no callback and expects an empty list but the usual release.
  const Row rows[] = {
      {"message button", [&](Controller& c, auto& calls) { c.ShowMessage("T", "M", "Ok", record(calls, "ok"), record(calls, "dismiss")); },
       0, {"ok"}},
      {"message dismissed", [&](Controller& c, auto& calls) { c.ShowMessage("T", "M", "Ok", record(calls, "ok"), record(calls, "dismiss")); },
       std::nullopt, {"dismiss"}},
      {"dialog first", [&](Controller& c, auto& calls) { c.ShowDialog("T", "M", "One", "Two", record(calls, "one"), record(calls, "two"), record(calls, "dismiss")); },
       0, {"one"}},
      {"dialog second", [&](Controller& c, auto& calls) { c.ShowDialog("T", "M", "One", "Two", record(calls, "one"), record(calls, "two"), record(calls, "dismiss")); },
       1, {"two"}},
      {"custom third", [&](Controller& c, auto& calls) { c.ShowCustom("T", "M", {{"1", record(calls, "1")}, {"2", {}}, {"3", record(calls, "3")}}, record(calls, "dismiss")); },
       2, {"3"}},
      {"custom without action", [&](Controller& c, auto& calls) { c.ShowCustom("T", "M", {{"1", record(calls, "1")}, {"2", {}}}, {}); },
       1, {}},
      {"rate", [&](Controller& c, auto& calls) { c.ShowRate("R", "M", "Rate", "No", "Later", record(calls, "rate"), record(calls, "no"), record(calls, "later")); },
       0, {"rate"}},
      {"rate declined", [&](Controller& c, auto& calls) { c.ShowRate("R", "M", "Rate", "No", "Later", record(calls, "rate"), record(calls, "no"), record(calls, "later")); },
       1, {"no"}},
      {"rate later", [&](Controller& c, auto& calls) { c.ShowRate("R", "M", "Rate", "No", "Later", record(calls, "rate"), record(calls, "no"), record(calls, "later")); },
       2, {"later"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    calls_.clear();
    row.show(*controller_, calls_);
    ASSERT_TRUE(Screen().IsShowing());
    // The callback has run by the time the close call returns, so calls_ can be compared without
    // stepping a frame. The release comes later.
    EXPECT_EQ(row.button ? Screen().PressButton(*row.button) : Screen().Dismiss(), DesktopNativePopups::CloseResult::Closed);
    EXPECT_EQ(calls_, row.expected);
    EXPECT_TRUE(Controller::isShowingNow());
    // Passes the delay so that the next row's popup shows at once.
    StepSeconds(1);
    EXPECT_FALSE(Controller::isShowingNow());
  }
}

TEST_F(MobileNativePopupsControllerTest, DismissedRateDialogReleasesTheQueue) {
  controller_->ShowRate("Rate us", "Rate us please", "Rate", "Nope", "Later");
  Message("behind");
  EXPECT_EQ(Screen().Top()->kind, DesktopNativePopups::Kind::RateDialog);
  // Cleared so that the line found below must come from the dismissal.
  ClearLog();
  ASSERT_EQ(Screen().Dismiss(), DesktopNativePopups::CloseResult::Closed);
  EXPECT_TRUE(LogContains("rate us dialog dismissed!"));
  ExpectShownAfterDelay("behind");
}

TEST_F(MobileNativePopupsControllerTest, RateButtonOpensTheGamesStorePage) {
  Application::SetIdentifier("com.example.ring");
  EXPECT_EQ(Controller::appLink(), "https://play.google.com/store/apps/details?id=com.example.ring");
  std::vector<std::string> opened;
  Screen().SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  controller_->ShowRate("R", "M", "Rate", "No", "Later", [&] { opened.push_back("onRate"); });
  Press(0);
  Screen().SetUrlOpener({});
  EXPECT_EQ(opened, (std::vector<std::string>{Controller::appLink(), "onRate"}));
  // The store the settings name, where the game's package manager has one.
  IPackageManager::Install(std::make_shared<DesktopPackageManager>(DesktopPackageManager::Options{{}, "http://127.0.0.1:9"}));
  EXPECT_EQ(Controller::appLink(), "http://127.0.0.1:9/store/apps/details?id=com.example.ring");
  IPackageManager::Install(nullptr);
}

TEST_F(MobileNativePopupsControllerTest, TimeScaleZeroHoldsTheQueue) {
  Message("first");
  Message("second");
  Press();
  // Stopped right after the close, before a frame has run, so the whole delay is still ahead when
  // time resumes. Ten seconds of stopped game add nothing to it.
  Time::SetTimeScale(0.f);
  StepSeconds(10);
  EXPECT_EQ(OnScreen(), "(none)");
  EXPECT_TRUE(Controller::isShowingNow());
  Time::SetTimeScale(1.f);
  ExpectShownAfterDelay("second");
}

TEST_F(MobileNativePopupsControllerTest, TestPopups) {
  struct Row {
    int cnt;
    DesktopNativePopups::Kind kind;
    std::size_t buttons;
  };
  // For 1 to 3 the number equals the count of buttons on a plain popup, and 4 gives the rating
  // dialog.
  const Row rows[] = {{1, DesktopNativePopups::Kind::Popup, 1},
                      {2, DesktopNativePopups::Kind::Popup, 2},
                      {3, DesktopNativePopups::Kind::Popup, 3},
                      {4, DesktopNativePopups::Kind::RateDialog, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cnt);
    controller_->Test(row.cnt);
    const auto view = Screen().Top();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->kind, row.kind);
    EXPECT_EQ(view->buttons.size(), row.buttons);
    ASSERT_EQ(Screen().Dismiss(), DesktopNativePopups::CloseResult::Closed);
    // Without this pause the next request would be queued, and Top() would find no popup.
    StepSeconds(1);
  }
  controller_->Test(4);
  EXPECT_EQ(Screen().Top()->title, "Rate us");
  EXPECT_EQ(Screen().Top()->message, "Rate us please");
  EXPECT_EQ(Screen().Top()->buttons, (std::vector<std::string>{"Rate", "Nope", "Later"}));
}

// A caller's callback that throws is logged; the popup still releases the queue and the next one shows.
TEST_F(MobileNativePopupsControllerTest, AThrowingCallbackStillReleasesTheQueue) {
  controller_->ShowMessage("", "first", "Ok", [] { throw std::runtime_error("bad remote value"); });
  Message("second");
  Press();
  // The log line names the exception's text. It is written while the press is handled, before the
  // queue moves on.
  EXPECT_TRUE(LogContains("MobileNativePopupsController.callback: exception: bad remote value"));
  ExpectShownAfterDelay("second");
}

// A plugin that fails to show a popup will never call back: the controller lets the queue go on.
TEST_F(MobileNativePopupsControllerTest, APopupThatCannotBeShownDoesNotWedgeTheQueue) {
  // Throws from both ways of showing, so no close event can follow.
  struct Failing : INativePopupPlugin {
    void Show(NativePopup) override { throw std::runtime_error("no window"); }
    void ShowRate(NativeRateDialog) override { throw std::runtime_error("no window"); }
  };
  INativePopupPlugin::Install(std::make_shared<Failing>());
  Message("lost");
  // Removing the plugin brings the desktop screen back, where "shown" is expected below.
  INativePopupPlugin::Install(nullptr);
  Message("shown");
  EXPECT_TRUE(LogContains("MobileNativePopupsController.Show: exception: no window"));
  // The failed popup costs the same delay as a closed one: "shown" is queued behind it, not
  // displayed at once.
  ExpectShownAfterDelay("shown");
}

TEST_F(MobileNativePopupsControllerTest, RuntimeResetClearsTheScreenAndTheFlag) {
  Message("left over");
  Engine::Reset();
  EXPECT_FALSE(Screen().IsShowing());
  EXPECT_FALSE(Controller::isShowingNow());
}

}  // namespace
}  // namespace sixths
