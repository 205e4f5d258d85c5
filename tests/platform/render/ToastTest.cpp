/*
 * Drives a toast's message queue through simulated seconds and checks what is shown, how wide the
 * background is and when the next message may start. Show puts a message up at once when nothing
 * is in the way and queues it otherwise. The animator flag then fades the canvas group, so the
 * toast's own state changes before the visible alpha does.
 */
#include "platform/render/Toast.h"

#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/render/Animator.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"

namespace sixths {
namespace {

class ToastTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    GameObject* object = GameObject::Create("Toast");
    object->AddComponent<RectTransform>();
    group_ = object->AddComponent<CanvasGroup>();
    // Starting at zero means the alpha of 1 seen later has to come from the fade.
    group_->SetAlpha(0.f);
    animator_ = object->AddComponent<Animator>();
    // The fade takes 0.2 s, so the 0.25 s steps in the test are long enough to see it finished.
    animator_->SetFlagFade(Toast::SHOW_FLAG, 0.2f);
    GameObject* back = GameObject::Create("Background", object->transform());
    background_ = back->AddComponent<RectTransform>();
    // The toast sets the width from its text, while this height of 100 must stay as it is.
    background_->SetSizeDelta({0.f, 100.f});
    label_ = back->AddComponent<Text>();
    label_->fontSize = 40;
    toast_ = object->AddComponent<Toast>();
    toast_->animator = animator_;
    toast_->background = background_;
    toast_->label = label_;
  }

  CanvasGroup* group_ = nullptr;
  Animator* animator_ = nullptr;
  RectTransform* background_ = nullptr;
  Text* label_ = nullptr;
  Toast* toast_ = nullptr;
};

TEST_F(ToastTest, MessagesShowOneAtATimeForTheirTimeWithASecondBetween) {
  toast_->Show("first", 1.5f);
  toast_->Show("second message", 0.5f);
  EXPECT_EQ(toast_->current(), "first");
  EXPECT_EQ(label_->text, "first");
  EXPECT_TRUE(animator_->GetBool(Toast::SHOW_FLAG));
  EXPECT_FLOAT_EQ(background_->sizeDelta().x, Toast::TextWidth("first", 40) + Toast::BACKGROUND_PADDING);
  EXPECT_FLOAT_EQ(background_->sizeDelta().y, 100.f);
  // The message on screen no longer counts as queued.
  EXPECT_EQ(toast_->queued(), 1u);
  StepSeconds(0.25);
  EXPECT_FLOAT_EQ(group_->alpha(), 1.f);  // faded in by the flag

  StepSeconds(1.3);  // 1.55 s in: taken down
  EXPECT_FALSE(toast_->IsShowing());
  EXPECT_FALSE(animator_->GetBool(Toast::SHOW_FLAG));
  StepSeconds(0.25);
  EXPECT_FLOAT_EQ(group_->alpha(), 0.f);
  StepSeconds(0.6);  // 2.4 s: still the pause between messages
  EXPECT_FALSE(toast_->IsShowing());
  StepSeconds(0.2);  // 2.6 s: the second is up, sized to its own text
  EXPECT_EQ(toast_->current(), "second message");
  EXPECT_TRUE(animator_->GetBool(Toast::SHOW_FLAG));
  EXPECT_GT(background_->sizeDelta().x, Toast::TextWidth("first", 40) + Toast::BACKGROUND_PADDING);
  // The second message started at about 2.5 s and lasts 0.5 s, so at 3.15 s it is down and the
  // next pause runs until about 4 s. The third is queued at 3.65 s and is up by 4.2 s.
  StepSeconds(0.55);
  EXPECT_FALSE(toast_->IsShowing());
  EXPECT_EQ(toast_->queued(), 0u);

  // Queued during the pause that follows: it waits the pause out.
  StepSeconds(0.5);
  toast_->Show("third", 1.f);
  EXPECT_FALSE(toast_->IsShowing());
  StepSeconds(0.55);
  EXPECT_EQ(toast_->current(), "third");
}

TEST_F(ToastTest, TextWidthCountsCharactersNotBytes) {
  // In UTF-8 the é takes two bytes, so the first text has six bytes but five characters.
  EXPECT_FLOAT_EQ(Toast::TextWidth("héllo", 10), Toast::TextWidth("hello", 10));
  EXPECT_FLOAT_EQ(Toast::TextWidth("", 10), 0.f);
}

}  // namespace
}  // namespace sixths
