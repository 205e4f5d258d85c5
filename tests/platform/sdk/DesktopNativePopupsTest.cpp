/*
 * Checks the desktop replacement for native popups, which keeps popups on a stack until the test
 * presses a button or dismisses the top one. Callbacks built by Record append their name to
 * calls_, so one list shows both which callbacks ran and in what order. Rate dialogs share the
 * same stack but also open a store page. What the user would see is read through Top() and the
 * log.
 */
#include "platform/sdk/DesktopNativePopups.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"

namespace sixths {
namespace {

using CloseResult = DesktopNativePopups::CloseResult;

class DesktopNativePopupsTest : public ::testing::Test {
 protected:
  void SetUp() override { Debug::AddSink(log_); }
  void TearDown() override { Debug::RemoveSink(log_); }

  // The callback refers to the fixture, so it must not run after the fixture is gone. Its name is
  // moved into the lambda and stays valid after this function returns.
  std::function<void()> Record(std::string what) {
    return [this, what = std::move(what)] { calls_.push_back(what); };
  }

  std::shared_ptr<MemoryLogSink> log_ = std::make_shared<MemoryLogSink>();
  DesktopNativePopups popups_;
  std::vector<std::string> calls_;
};

TEST_F(DesktopNativePopupsTest, PopupStaysOnScreenUntilAButtonRunsItsCallback) {
  // The last field is the dismissal callback. Buttons are numbered from 0 in the order they are
  // added.
  NativePopup popup{"Title", "Message", {}, Record("dismiss")};
  popup.AddButton("One", Record("one")).AddButton("Two", Record("two"));
  popups_.Show(std::move(popup));

  ASSERT_TRUE(popups_.IsShowing());
  const auto view = *popups_.Top();
  EXPECT_EQ(view.kind, DesktopNativePopups::Kind::Popup);
  EXPECT_EQ(view.title, "Title");
  EXPECT_EQ(view.message, "Message");
  EXPECT_EQ(view.buttons, (std::vector<std::string>{"One", "Two"}));
  EXPECT_TRUE(log_->Contains("[NativePopup] show: title \"Title\", message \"Message\", buttons \"One\" \"Two\""));

  // Two buttons have the indexes 0 and 1, so 2 is refused without closing the popup or running a
  // callback.
  EXPECT_EQ(popups_.PressButton(2), CloseResult::NoSuchButton);
  EXPECT_TRUE(popups_.IsShowing());
  EXPECT_EQ(popups_.PressButton(1), CloseResult::Closed);
  EXPECT_FALSE(popups_.IsShowing());
  // Exactly one callback per popup: a second press or a dismissal finds nothing.
  EXPECT_EQ(popups_.PressButton(0), CloseResult::NoPopup);
  EXPECT_EQ(popups_.Dismiss(), CloseResult::NoPopup);
  EXPECT_EQ(calls_, (std::vector<std::string>{"two"}));
}

TEST_F(DesktopNativePopupsTest, DismissRunsOnlyTheDismissalCallback) {
  NativePopup popup{"", "Ads are not ready.", {}, Record("dismiss")};
  popup.AddButton("Ok", Record("ok"));
  popups_.Show(std::move(popup));
  EXPECT_EQ(popups_.Dismiss(), CloseResult::Closed);
  EXPECT_EQ(calls_, (std::vector<std::string>{"dismiss"}));
}

TEST_F(DesktopNativePopupsTest, MissingCallbacksAreSkipped) {
  // Calling an empty std::function throws, so an absent callback has to be checked for. The popup
  // closes all the same.
  NativePopup popup{"", "No callbacks", {}, {}};
  popup.AddButton("Ok", {});
  popups_.Show(std::move(popup));
  EXPECT_EQ(popups_.PressButton(0), CloseResult::Closed);
  popups_.Show(NativePopup{"", "Again", {}, {}});
  EXPECT_EQ(popups_.Dismiss(), CloseResult::Closed);
  EXPECT_FALSE(popups_.IsShowing());
}

TEST_F(DesktopNativePopupsTest, LaterPopupIsOnTopAndACallbackMayShowAnother) {
  popups_.Show(NativePopup{"Bottom", "", {{"B", Record("bottom")}}, {}});
  NativePopup top{"Top", "", {}, {}};
  top.AddButton("T", [this] {
    calls_.push_back("top");
    // This shows a popup while PressButton is still at work. The press must close the popup that
    // owned the button, not the one that is on top once the callback has run.
    popups_.Show(NativePopup{"Next", "", {}, Record("next dismissed")});
  });
  popups_.Show(std::move(top));
  ASSERT_EQ(popups_.Showing().size(), 2u);
  EXPECT_EQ(popups_.Top()->title, "Top");

  EXPECT_EQ(popups_.PressButton(0), CloseResult::Closed);
  EXPECT_EQ(popups_.Top()->title, "Next");
  EXPECT_EQ(popups_.Dismiss(), CloseResult::Closed);
  EXPECT_EQ(popups_.PressButton(0), CloseResult::Closed);
  // The button of "Top" runs first and opens "Next", whose dismissal uncovers "Bottom" with its
  // button.
  EXPECT_EQ(calls_, (std::vector<std::string>{"top", "next dismissed", "bottom"}));
}

TEST_F(DesktopNativePopupsTest, RateDialogButtonsAndStorePage) {
  std::vector<std::string> opened;
  // The address goes into its own list, while the "open" entry in calls_ shows that the page opens
  // before the rate callback runs.
  popups_.SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    calls_.push_back("open");
  });
  const auto rate = [&] {
    return NativeRateDialog{"Rate us", "Rate us please", "Rate", "Nope", "Later",
                            "apple", "https://store.test/store/apps/details?id=x",
                            Record("rate"), Record("decline"), Record("remind"), Record("dismiss")};
  };
  struct Row {
    const char* name;
    std::optional<std::size_t> button;  // nullopt: dismiss
    std::vector<std::string> expected;
  };
  // Only the first button opens the store page. Declining, postponing and dismissing run just
  // their own callback.
  const Row rows[] = {
      {"rate", 0, {"open", "rate"}},
      {"decline", 1, {"decline"}},
      {"remind", 2, {"remind"}},
      {"dismiss", std::nullopt, {"dismiss"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared for each row, unlike opened, which gathers over all four rows and so proves that the
    // page was opened exactly once.
    calls_.clear();
    popups_.ShowRate(rate());
    EXPECT_EQ(popups_.Top()->kind, DesktopNativePopups::Kind::RateDialog);
    EXPECT_EQ(popups_.Top()->buttons, (std::vector<std::string>{"Rate", "Nope", "Later"}));
    EXPECT_EQ(row.button ? popups_.PressButton(*row.button) : popups_.Dismiss(), CloseResult::Closed);
    EXPECT_EQ(calls_, row.expected);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://store.test/store/apps/details?id=x"}));
}

TEST_F(DesktopNativePopupsTest, StorePageIsLoggedWithoutAnOpener) {
  // No opener is set and all four callbacks are empty, so the log line is the only trace of the
  // press.
  popups_.ShowRate(NativeRateDialog{"R", "M", "Rate", "No", "Later", "", "https://s.test/p", {}, {}, {}, {}});
  EXPECT_EQ(popups_.PressButton(0), CloseResult::Closed);
  EXPECT_TRUE(log_->Contains("[NativePopup] open store page: https://s.test/p"));
}

TEST_F(DesktopNativePopupsTest, RevisionMarksEveryChangeAndClearDropsWithoutCallbacks) {
  // Only growth of the counter is checked, not its step, so a change may raise it by more than
  // one.
  const auto start = popups_.Revision();
  popups_.Show(NativePopup{"A", "", {}, Record("dismiss")});
  EXPECT_GT(popups_.Revision(), start);
  const auto shown = popups_.Revision();
  // The popup has a dismissal callback, but clearing is not an answer by the user and must not run
  // it.
  popups_.Clear();
  EXPECT_GT(popups_.Revision(), shown);
  EXPECT_FALSE(popups_.IsShowing());
  EXPECT_TRUE(calls_.empty());
}

}  // namespace
}  // namespace sixths

namespace sixths {
namespace {

TEST(DesktopNativePopupsResetTest, RuntimeResetClearsTheSharedScreen) {
  // The shared instance belongs to the whole process, so a popup left on it would still be showing
  // in the next test.
  DesktopNativePopups::Shared().Show(NativePopup{"Left over", "", {}, {}});
  Engine::Reset();
  EXPECT_FALSE(DesktopNativePopups::Shared().IsShowing());
}

}  // namespace
}  // namespace sixths
