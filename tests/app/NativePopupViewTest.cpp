/*
 * Runs the popup view against a desktop popup plugin: a test shows a popup, steps a frame so that
 * the view draws it, and reads the texts back by object path. A click on a drawn button runs its
 * callback and closes the popup in the plugin; one more frame is stepped before the drawn objects
 * are expected to be gone.
 */
#include "app/NativePopupView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/sdk/DesktopNativePopups.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "support/EngineFixture.h"

namespace sixths::testing {
namespace {

class NativePopupViewTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    GameObject::Create("View")->AddComponent<NativePopupView>(popups)->BuildCanvas(1080.f, 2200.f);
  }
  [[nodiscard]] static std::string TextOf(const char* path) {
    GameObject* object = GameObject::Find(path);
    const Text* text = object ? object->GetComponent<Text>() : nullptr;
    return text ? text->text : "<none>";
  }

  DesktopNativePopups popups;
  std::vector<std::string> pressed;
};

TEST_F(NativePopupViewTest, TopPopupIsDrawnAndAButtonPressClosesItThroughThePlugin) {
  StepFrames(1);
  EXPECT_EQ(GameObject::Find("NativePopup"), nullptr);

  NativePopup popup;
  popup.title = "Connection";
  popup.message = "Please check your connection";
  popup.AddButton("Retry", [&] { pressed.push_back("Retry"); }).AddButton("Later", [&] { pressed.push_back("Later"); });
  popups.Show(std::move(popup));
  StepFrames(1);
  EXPECT_EQ(TextOf("NativePopups/NativePopup/Panel/Title"), "Connection");
  EXPECT_EQ(TextOf("NativePopups/NativePopup/Panel/Message"), "Please check your connection");
  EXPECT_EQ(TextOf("NativePopups/NativePopup/Panel/PopupButton2/Label"), "Later");

  // Buttons are numbered from 1 in the order they were added, so Later is PopupButton2.
  ASSERT_TRUE(UiInput::Click("PopupButton2").Ok());
  EXPECT_EQ(pressed, std::vector<std::string>{"Later"});
  EXPECT_FALSE(popups.IsShowing());
  StepFrames(1);
  EXPECT_EQ(GameObject::Find("NativePopup"), nullptr);
}

TEST_F(NativePopupViewTest, AnEmptyTitleLeavesTheTitleOut) {
  NativePopup popup;
  popup.message = "Ads are not ready. Please wait and try again.";
  popup.AddButton("Ok", nullptr);
  popups.Show(std::move(popup));
  StepFrames(1);
  // The title object itself must be absent, not merely hold an empty text.
  EXPECT_EQ(GameObject::Find("NativePopups/NativePopup/Panel/Title"), nullptr);
  EXPECT_EQ(TextOf("NativePopups/NativePopup/Panel/PopupButton1/Label"), "Ok");
}

}  // namespace
}  // namespace sixths::testing
