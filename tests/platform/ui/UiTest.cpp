#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Tween.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiOrder.h"
#include "support/EngineFixture.h"

namespace sixths::testing {
namespace {

using ::testing::ElementsAre;

class UiTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Screen::SetSize(1080, 1920);
    GameObject* root = GameObject::Create("Canvas");
    canvas = root->AddComponent<Canvas>();
    scaler = root->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({540.f, 960.f});  // scale 2: canvas units are 2 pixels
  }
  void TearDown() override {
    Screen::Reset();
    EngineFixture::TearDown();
  }

  // A widget with its own rect under `parent`, centred anchors, the given size and position.
  RectTransform* Widget(const std::string& name, Transform* parent, Vector2 size, Vector2 position) {
    GameObject* object = GameObject::Create(name, parent);
    auto* rect = object->AddComponent<RectTransform>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
  }
  Button* MakeButton(const std::string& name, Vector2 size, Vector2 position) {
    RectTransform* rect = Widget(name, canvas->transform(), size, position);
    rect->gameObject()->AddComponent<Image>();
    auto* button = rect->gameObject()->AddComponent<Button>();
    button->onClick.Subscribe([this, name] { clicks.push_back(name); });
    return button;
  }

  Canvas* canvas = nullptr;
  CanvasScaler* scaler = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(UiTest, CanvasCoversTheScreenInCanvasUnits) {
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.f);
  EXPECT_EQ(canvas->rectTransform()->WorldRect(), Rect(0.f, 0.f, 540.f, 960.f));
  // Matching height on a wider screen: the height decides the scale.
  Screen::SetSize(2160, 1920);
  scaler->SetMatchWidthOrHeight(1.f);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.f);
  EXPECT_EQ(canvas->rectTransform()->rect().size(), Vector2(1080.f, 960.f));
  scaler->SetMatchWidthOrHeight(0.5f);
  EXPECT_NEAR(canvas->scaleFactor(), 2.f * std::sqrt(2.f), 1e-4f);
}

TEST_F(UiTest, RectsFollowAnchorsPivotAndSize) {
  struct Row {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect expected;
  };
  const Row rows[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100.f, 50.f}, {0.f, 0.f}, {220.f, 455.f, 100.f, 50.f}},
      {"lower-left corner", {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {100.f, 50.f}, {10.f, 20.f}, {10.f, 20.f, 100.f, 50.f}},
      {"stretched with margins", {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {-40.f, -60.f}, {0.f, 0.f},
       {20.f, 30.f, 500.f, 900.f}},
      {"top strip", {0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, 80.f}, {0.f, -10.f}, {0.f, 870.f, 540.f, 80.f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RectTransform* rect = Widget(row.name, canvas->transform(), {0.f, 0.f}, {0.f, 0.f});
    rect->SetAnchorMin(row.anchorMin);
    rect->SetAnchorMax(row.anchorMax);
    rect->SetPivot(row.pivot);
    rect->SetSizeDelta(row.sizeDelta);
    rect->SetAnchoredPosition(row.anchoredPosition);
    EXPECT_EQ(rect->WorldRect(), row.expected);
    EXPECT_EQ(rect->anchoredPosition(), row.anchoredPosition);
  }
}

TEST_F(UiTest, ResizingTheCanvasKeepsAnchoredPositions) {
  RectTransform* corner = Widget("corner", canvas->transform(), {50.f, 50.f}, {0.f, 0.f});
  corner->SetAnchorMin({1.f, 1.f});
  corner->SetAnchorMax({1.f, 1.f});
  corner->SetPivot({1.f, 1.f});
  corner->SetAnchoredPosition({-5.f, -5.f});
  scaler->SetReferenceResolution({540.f, 1080.f});  // a taller canvas (height follows width)
  EXPECT_EQ(corner->anchoredPosition(), Vector2(-5.f, -5.f));
  EXPECT_EQ(corner->WorldRect(), Rect(485.f, 905.f, 50.f, 50.f));
}

TEST_F(UiTest, InstantiatedWidgetKeepsItsAnchoredPositionUnderItsNewParent) {
  GameObject* templateObject = GameObject::CreateTemplate("Line");
  auto* rect = templateObject->AddComponent<RectTransform>();
  rect->SetAnchorMin({0.f, 0.f});
  rect->SetAnchorMax({0.f, 0.f});
  rect->SetPivot({0.f, 0.f});
  rect->SetAnchoredPosition({10.f, 10.f});
  GameObject* copy = Object::Instantiate(*templateObject, canvas->transform());
  EXPECT_EQ(static_cast<RectTransform*>(copy->transform())->WorldRect().position(), Vector2(10.f, 10.f));
}

TEST_F(UiTest, ClickByNameNeedsAnActiveInteractableButton) {
  Button* play = MakeButton("Play", {100.f, 50.f}, {0.f, 0.f});
  EXPECT_TRUE(UiInput::Click("Play").Ok());
  EXPECT_THAT(clicks, ElementsAre("Play"));

  // Each row adds its obstacle to what the rows before it left.
  struct Row {
    const char* name;
    std::function<void()> arrange;
    const char* target;
    std::string error;
  };
  const Row rows[] = {
      {"unknown name", [] {}, "Nowhere", "click Nowhere: no active object has this name"},
      {"not interactable", [play] { play->interactable = false; }, "Play", "click Play: the button is not interactable"},
      {"group forbids",
       [play] {
         play->interactable = true;
         play->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
       },
       "Play", "click Play: the button is not interactable"},
      {"inactive", [play] { play->gameObject()->SetActive(false); }, "Play", "click Play: no active object has this name"},
      {"no button", [] { GameObject::Create("Label")->AddComponent<Text>(); }, "Label",
       "click Label: the object has no enabled button"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.arrange();
    Result<void> result = UiInput::Click(row.target);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.ErrorMessage(), row.error);
  }
  EXPECT_THAT(clicks, ElementsAre("Play"));
}

TEST_F(UiTest, HitTestFindsTheTopmostWidgetAndBlockersStopClicks) {
  MakeButton("Back", {200.f, 200.f}, {0.f, 0.f});
  MakeButton("Front", {100.f, 100.f}, {50.f, 0.f});  // later sibling: drawn on top
  const Vector2 centre{540.f, 960.f};                     // the canvas centre, in pixels
  const Vector2 frontOnly{540.f + 2.f * 70.f, 960.f};     // inside both; Front is on top
  const Vector2 backOnly{540.f - 2.f * 80.f, 960.f};      // inside Back only
  EXPECT_TRUE(UiInput::ClickAt(frontOnly).Ok());
  EXPECT_TRUE(UiInput::ClickAt(backOnly).Ok());
  EXPECT_THAT(clicks, ElementsAre("Front", "Back"));

  // A full-screen panel above everything catches the press: nothing below is clicked.
  RectTransform* panel = Widget("Panel", canvas->transform(), {0.f, 0.f}, {0.f, 0.f});
  panel->SetAnchorMin({0.f, 0.f});
  panel->SetAnchorMax({1.f, 1.f});
  Image* shade = panel->gameObject()->AddComponent<Image>();
  EXPECT_EQ(UiInput::RaycastTop(centre), shade);
  EXPECT_FALSE(UiInput::ClickAt(centre).Ok());
  // Unless it lets hits through.
  panel->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_TRUE(UiInput::ClickAt(backOnly).Ok());
  shade->raycastTarget = false;
  EXPECT_THAT(clicks, ElementsAre("Front", "Back", "Back"));
  EXPECT_EQ(UiInput::RaycastTop({1.f, 1.f}), nullptr);
}

TEST_F(UiTest, PressedStateAndReleaseOutsideDoesNotClick) {
  Button* button = MakeButton("Play", {100.f, 100.f}, {0.f, 0.f});
  const Vector2 inside{540.f, 960.f};
  const Vector2 outside{10.f, 10.f};
  UiInput::PointerDown(inside);
  EXPECT_TRUE(button->isPressed());
  EXPECT_FALSE(UiInput::PointerUp(outside));
  EXPECT_FALSE(button->isPressed());
  UiInput::PointerDown(inside);
  EXPECT_TRUE(UiInput::PointerUp(inside));
  EXPECT_THAT(clicks, ElementsAre("Play"));
}

TEST_F(UiTest, ToggleFlipsAndReportsAndShowsItsCheckmark) {
  RectTransform* rect = Widget("Sound", canvas->transform(), {50.f, 50.f}, {0.f, 0.f});
  auto* toggle = rect->gameObject()->AddComponent<Toggle>();
  auto* check = Widget("Check", rect, {40.f, 40.f}, {0.f, 0.f})->gameObject()->AddComponent<Image>();
  toggle->graphic = check;
  std::vector<bool> values;
  toggle->onValueChanged.Subscribe([&](bool on) { values.push_back(on); });
  EXPECT_TRUE(UiInput::Click("Sound").Ok());
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(check->enabled());
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(check->enabled());
  toggle->SetIsOn(true);  // no change, no report
  EXPECT_THAT(values, ElementsAre(false));
}

TEST_F(UiTest, CanvasGroupAlphaMultipliesAndFadesByTween) {
  RectTransform* screen = Widget("Screen", canvas->transform(), {100.f, 100.f}, {0.f, 0.f});
  auto* group = screen->gameObject()->AddComponent<CanvasGroup>();
  auto* image = Widget("Icon", screen, {10.f, 10.f}, {0.f, 0.f})->gameObject()->AddComponent<Image>();
  image->color.a = 0.5f;
  group->SetAlpha(0.f);
  Tween::Fade(group, [group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, 1.f, 0.3f)
      .SetEase(Ease::Linear);
  StepFrames(9);
  EXPECT_NEAR(image->EffectiveAlpha(), 0.25f, 1e-3f);
  StepFrames(9);
  EXPECT_FLOAT_EQ(image->EffectiveAlpha(), 0.5f);
  image->SetFillAmount(1.5f);
  EXPECT_EQ(image->fillAmount(), 1.f);
}

TEST_F(UiTest, ScrollListMovesItsContentWithinRange) {
  RectTransform* view = Widget("List", canvas->transform(), {200.f, 300.f}, {0.f, 0.f});
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  RectTransform* content = Widget("Content", view, {200.f, 900.f}, {0.f, 0.f});
  content->SetAnchorMin({0.5f, 1.f});
  content->SetAnchorMax({0.5f, 1.f});
  content->SetPivot({0.5f, 1.f});
  content->SetAnchoredPosition({0.f, 0.f});
  scroll->content = content;
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.f);  // the top shows
  scroll->SetVerticalNormalizedPosition(0.f);
  EXPECT_FLOAT_EQ(content->WorldRect().yMin(), view->WorldRect().yMin());  // the bottom shows
  scroll->ScrollBy({0.f, -300.f});
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-5f);
  scroll->ScrollBy({0.f, -5000.f});
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.f);
}

TEST_F(UiTest, DrawOrderFollowsSortingOrderThenTheTree) {
  auto* low = Widget("low", canvas->transform(), {10.f, 10.f}, {0.f, 0.f})->gameObject()->AddComponent<Image>();
  GameObject* overlayRoot = GameObject::Create("Overlay");
  overlayRoot->AddComponent<Canvas>()->sortingOrder = 10;
  auto* top = Widget("top", overlayRoot->transform(), {10.f, 10.f}, {0.f, 0.f})->gameObject()->AddComponent<Text>();
  auto* second = Widget("second", canvas->transform(), {10.f, 10.f}, {0.f, 0.f})->gameObject()->AddComponent<Image>();
  EXPECT_THAT(UiOrder::Graphics(), ElementsAre(low, second, top));
}

}  // namespace
}  // namespace sixths::testing
