/*
 * Checks the UI layer on a 1080 x 1920 screen: layout, clicks, toggles, alpha, scrolling, the
 * wheel and draw order. The fixture builds a canvas at scale 2, and its helpers hang buttons and a
 * scroll list on it. Layout is given in canvas units and pointer positions in screen pixels, so
 * the tests convert by a factor of 2. Input goes in through UiInput, and buttons made by the
 * fixture report back by adding their name to one shared list, whose order and length the tests
 * compare.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Tween.h"
#include "platform/graphics/Screen.h"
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
  // The base fixture goes first, since the objects made here live in the engine it sets up. The
  // screen size comes before the canvas, so the scale is worked out from 1080 x 1920.
  void SetUp() override {
    EngineFixture::SetUp();
    Screen::SetSize(1080, 1920);
    GameObject* root = GameObject::Create("Canvas");
    canvas = root->AddComponent<Canvas>();
    scaler = root->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({540.f, 960.f});  // scale 2: canvas units are 2 pixels
  }
  void TearDown() override {
    // The screen size is set through static calls, so it would otherwise carry over into whichever
    // test runs next.
    Screen::Reset();
    EngineFixture::TearDown();
  }

  // A widget with its own rect under `parent`, centred anchors, the given size and position.
  RectTransform* Widget(const std::string& name, Transform* parent, Vector2 size, Vector2 position) {
    GameObject* object = GameObject::Create(name, parent);
    // The RectTransform becomes the object's transform, which is why other code here can cast
    // transform() back to RectTransform.
    auto* rect = object->AddComponent<RectTransform>();
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
  }
  Button* MakeButton(const std::string& name, Vector2 size, Vector2 position, Transform* parent = nullptr) {
    // A default argument cannot read the member canvas, so null stands for "directly under the
    // canvas".
    RectTransform* rect = Widget(name, parent != nullptr ? parent : canvas->transform(), size, position);
    // The image gives the button an area that pointer hits can find. A click by name does not go
    // through a hit test.
    rect->gameObject()->AddComponent<Image>();
    auto* button = rect->gameObject()->AddComponent<Button>();
    // The name is captured by value because the handler runs long after this call has returned.
    // Each click adds one entry, so a double report would show up in the tests.
    button->onClick.Subscribe([this, name] { clicks.push_back(name); });
    return button;
  }

  // A vertical list in the canvas centre: a 200 x 300 viewport (pixels x 340-740, y 660-1260) with
  // a backdrop, and content of nine 100-unit rows, each a button "Row<i>" 90 units tall.
  struct List {
    ScrollRect* scroll = nullptr;
    RectTransform* view = nullptr;
    // Positive when the content's top edge is above the viewport's. With 900 units of content in a
    // 300-unit viewport it runs from 0 at the top to 600 at the bottom.
    RectTransform* content = nullptr;
    // How far the content has moved up from the top, in canvas units.
    [[nodiscard]] float offset() const { return content->WorldRect().yMax() - view->WorldRect().yMax(); }
  };
  static constexpr int LIST_ROWS = 9;
  static constexpr float ROW_UNITS = 100.f;
  List MakeList() {
    List list;
    list.view = Widget("List", canvas->transform(), {200.f, 300.f}, {0.f, 0.f});
    list.view->gameObject()->AddComponent<Image>();
    list.scroll = list.view->gameObject()->AddComponent<ScrollRect>();
    list.content = Widget("Content", list.view, {200.f, LIST_ROWS * ROW_UNITS}, {0.f, 0.f});
    // Anchors and pivot move from the centre to the top edge, so an anchored position of zero puts
    // the content's top on the viewport's top, at canvas y 480 + 150 = 630.
    list.content->SetAnchorMin({0.5f, 1.f});
    list.content->SetAnchorMax({0.5f, 1.f});
    list.content->SetPivot({0.5f, 1.f});
    list.content->SetAnchoredPosition({0.f, 0.f});
    list.scroll->content = list.content;
    for (int i = 0; i < LIST_ROWS; ++i) {
      Button* row = MakeButton("Row" + std::to_string(i), {180.f, 90.f}, {0.f, 0.f}, list.content);
      auto* rect = static_cast<RectTransform*>(row->transform());
      rect->SetAnchorMin({0.5f, 1.f});
      rect->SetAnchorMax({0.5f, 1.f});
      rect->SetPivot({0.5f, 1.f});
      // The position is set last, once the anchors and pivot it is measured from are final. Row i
      // starts 100 * i units below the content's top and is 90 tall, leaving a gap of 10. Row 0
      // therefore has its centre at 630 - 45 = 585, the figure RowPixels starts from.
      rect->SetAnchoredPosition({0.f, -ROW_UNITS * static_cast<float>(i)});
    }
    return list;
  }
  // The centre of row i in screen pixels while the list shows its top.
  static Vector2 RowPixels(int i) { return {540.f, 2.f * (585.f - ROW_UNITS * static_cast<float>(i))}; }

  Canvas* canvas = nullptr;
  CanvasScaler* scaler = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(UiTest, CanvasCoversTheScreenInCanvasUnits) {
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.f);
  EXPECT_EQ(canvas->rectTransform()->WorldRect(), Rect(0.f, 0.f, 540.f, 960.f));
  // Matching height on a wider screen: the height decides the scale.
  Screen::SetSize(2160, 1920);
  // The width alone would give 2160 / 540 = 4. The height gives 1920 / 960 = 2, so the canvas
  // becomes 2160 / 2 = 1080 units wide.
  scaler->SetMatchWidthOrHeight(1.f);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.f);
  EXPECT_EQ(canvas->rectTransform()->rect().size(), Vector2(1080.f, 960.f));
  scaler->SetMatchWidthOrHeight(0.5f);
  // Halfway between 4 and 2 is the geometric mean, sqrt(4 * 2) = 2.83, and not the plain average
  // of 3.
  EXPECT_NEAR(canvas->scaleFactor(), 2.f * std::sqrt(2.f), 1e-4f);
}

TEST_F(UiTest, RectsFollowAnchorsPivotAndSize) {
  struct Row {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect expected;
  };
  // The rect's size is the anchor span plus sizeDelta, and its pivot sits at the anchor plus the
  // anchored position. Centred: 270 - 50 = 220 and 480 - 25 = 455. Stretched: 540 - 40 = 500 wide,
  // starting at 270 - 250 = 20. Top strip: 960 - 10 - 80 = 870.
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
    // The position must also read back exactly as it was set, whatever the anchors and pivot are.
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
  // With anchors and pivot both in the top-right corner, the offset runs from the canvas corner to
  // the rect's own corner: 540 - 5 - 50 = 485 and 960 - 5 - 50 = 905.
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
  // Anchors and pivot at the lower left make the anchored position equal to the rect's corner in
  // the canvas, so a shift during reparenting would show directly.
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
  // The order matters because the obstacles pile up. The "inactive" row still has the forbidding
  // group on the button, yet it reports the missing name, so the lookup by name comes before the
  // interactable check.
  const Row rows[] = {
      {"unknown name", [] {}, "Nowhere", "click Nowhere: no active object has this name"},
      {"not interactable", [play] { play->interactable = false; }, "Play", "click Play: the button is not interactable"},
      {"group forbids",
       [play] {
         // Switched back on so that the refusal in this row can only come from the group.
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
  // Still the one click from before the table: a refused click must not reach the handlers.
  EXPECT_THAT(clicks, ElementsAre("Play"));
}

TEST_F(UiTest, HitTestFindsTheTopmostWidgetAndBlockersStopClicks) {
  MakeButton("Back", {200.f, 200.f}, {0.f, 0.f});
  MakeButton("Front", {100.f, 100.f}, {50.f, 0.f});  // later sibling: drawn on top
  const Vector2 centre{540.f, 960.f};                     // the canvas centre, in pixels
  // 70 units right of the centre is x = 340. Back spans 170 to 370 and Front 270 to 370, so both
  // contain it and the later sibling has to win.
  const Vector2 frontOnly{540.f + 2.f * 70.f, 960.f};     // inside both; Front is on top
  const Vector2 backOnly{540.f - 2.f * 80.f, 960.f};      // inside Back only
  EXPECT_TRUE(UiInput::ClickAt(frontOnly).Ok());
  EXPECT_TRUE(UiInput::ClickAt(backOnly).Ok());
  EXPECT_THAT(clicks, ElementsAre("Front", "Back"));

  // A full-screen panel above everything catches the press: nothing below is clicked.
  RectTransform* panel = Widget("Panel", canvas->transform(), {0.f, 0.f}, {0.f, 0.f});
  // Anchors at opposite corners with a zero size delta stretch the panel over the whole canvas.
  panel->SetAnchorMin({0.f, 0.f});
  panel->SetAnchorMax({1.f, 1.f});
  Image* shade = panel->gameObject()->AddComponent<Image>();
  EXPECT_EQ(UiInput::RaycastTop(centre), shade);
  // The panel has no button, and the click does not fall through to the buttons beneath it.
  EXPECT_FALSE(UiInput::ClickAt(centre).Ok());
  // Unless it lets hits through.
  panel->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_TRUE(UiInput::ClickAt(backOnly).Ok());
  shade->raycastTarget = false;
  EXPECT_THAT(clicks, ElementsAre("Front", "Back", "Back"));
  // Of the widgets here only the panel covers this corner pixel, and it no longer takes hits, so
  // nothing is found.
  EXPECT_EQ(UiInput::RaycastTop({1.f, 1.f}), nullptr);
}

TEST_F(UiTest, PressedStateAndReleaseOutsideDoesNotClick) {
  Button* button = MakeButton("Play", {100.f, 100.f}, {0.f, 0.f});
  const Vector2 inside{540.f, 960.f};
  const Vector2 outside{10.f, 10.f};
  UiInput::PointerDown(inside);
  EXPECT_TRUE(button->isPressed());
  // The release returns whether it clicked. The pressed state ends either way, so a release
  // outside leaves no button stuck down.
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
  // The click turned it off, so a new toggle starts switched on.
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(check->enabled());
  // Updates the checkmark but skips the event, which is why the reported values hold only the
  // click's false.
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
  // Linear easing makes half the time mean half the value. Nine frames are half of the 0.3
  // seconds, so the group stands at 0.5 and the image shows 0.5 * 0.5 = 0.25. Nine more bring the
  // group to 1, leaving the image's own 0.5.
  Tween::Fade(group, [group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, 1.f, 0.3f)
      .SetEase(Ease::Linear);
  StepFrames(9);
  EXPECT_NEAR(image->EffectiveAlpha(), 0.25f, 1e-3f);
  StepFrames(9);
  EXPECT_FLOAT_EQ(image->EffectiveAlpha(), 0.5f);
  // Out-of-range fill amounts are clamped to 1 instead of being stored as given.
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
  // A negative y moves the content down, back towards its top. From the bottom, 300 of the 600
  // units of travel gives 0.5, and the larger step after it is clamped at the top.
  scroll->ScrollBy({0.f, -300.f});
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-5f);
  scroll->ScrollBy({0.f, -5000.f});
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.f);
}

TEST_F(UiTest, DraggingAScrollListMovesItsContentAndDoesNotClick) {
  const List list = MakeList();
  auto* first = GameObject::Find("Row0")->GetComponent<Button>();
  // Pointer moves relative to the press on Row0, in screen pixels (2 per canvas unit).
  struct Row {
    const char* name;
    std::vector<Vector2> moves;
    bool clicks;
    float offset;
  };
  // Offsets are pixels divided by 2, measured from the press and not from where the drag began: 60
  // pixels up gives 30 units, even after a first move of 6 that was too short to start a drag. The
  // sideways row does start a drag, and so loses its click, although the content stays put. 5000
  // pixels would be 2500 units and is cut to 600.
  const Row rows[] = {
      {"press and release in place", {}, true, 0.f},
      {"a wobble under the threshold", {{4.f, 6.f}, {0.f, 0.f}}, true, 0.f},
      {"drag up: the content follows from the press", {{0.f, 6.f}, {0.f, 60.f}}, false, 30.f},
      {"drag up then back", {{0.f, 60.f}, {0.f, 20.f}}, false, 10.f},
      {"drag down at the top stays in range", {{0.f, -80.f}}, false, 0.f},
      {"sideways on a vertical list moves nothing", {{40.f, 0.f}}, false, 0.f},
      {"far past the end stops at the bottom", {{0.f, 5000.f}}, false, 600.f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Back to the top before each row, because RowPixels only holds there and the expected offsets
    // count from zero.
    list.scroll->SetVerticalNormalizedPosition(1.f);
    clicks.clear();
    const Vector2 press = RowPixels(0);
    UiInput::PointerDown(press);
    ASSERT_TRUE(first->isPressed());
    Vector2 at = press;
    for (Vector2 move : row.moves) {
      at = press + move;
      UiInput::PointerMove(at);
    }
    EXPECT_EQ(UiInput::dragging(), !row.clicks);
    EXPECT_EQ(first->isPressed(), row.clicks);  // a drag lets go of the button at once
    EXPECT_NEAR(list.offset(), row.offset, 1e-3f);
    // Releasing over the button clicks it only when the press did not become a drag.
    EXPECT_EQ(UiInput::PointerUp(press), row.clicks);
    // The release is made at the press point even after a drag, so a missing click comes from the
    // drag and not from letting go elsewhere.
    EXPECT_EQ(clicks.size(), row.clicks ? 1u : 0u);
    EXPECT_FALSE(UiInput::dragging());
  }
  // Moves without a press, or after a press outside any list, drag nothing.
  list.scroll->SetVerticalNormalizedPosition(1.f);
  EXPECT_FALSE(UiInput::PointerMove({540.f, 1200.f}));
  // Centred at canvas y 480 - 400 = 80, pixel 160, well below the list's lower edge at 660. The
  // 240-pixel move that follows is long enough for a drag, but no list holds this button, so the
  // release still clicks.
  MakeButton("Outside", {50.f, 50.f}, {0.f, -400.f});
  UiInput::PointerDown({540.f, 160.f});
  EXPECT_FALSE(UiInput::PointerMove({540.f, 400.f}));
  EXPECT_TRUE(UiInput::PointerUp({540.f, 160.f}));
  EXPECT_FLOAT_EQ(list.offset(), 0.f);
}

TEST_F(UiTest, WheelScrollsTheListUnderThePointerWithinRange) {
  const List list = MakeList();
  const Vector2 over = RowPixels(1);
  // Each row turns the wheel from where the rows before it left the list.
  struct Row {
    const char* name;
    Vector2 at;
    Vector2 notches;
    bool reached;
    float offset;
  };
  // Negative notches move the content up. Both ends clamp, so the half notch back is counted from
  // exactly 600.
  const Row rows[] = {
      {"one notch towards the user shows what lies below", over, {0.f, -1.f}, true, ScrollRect::WHEEL_NOTCH_UNITS},
      {"away at the top stops at the top", over, {0.f, 3.f}, true, 0.f},
      {"a long turn stops at the bottom", over, {0.f, -100.f}, true, 600.f},
      {"a trackpad's fraction", over, {0.f, 0.5f}, true, 600.f - 0.5f * ScrollRect::WHEEL_NOTCH_UNITS},
      {"sideways on a vertical list", over, {2.f, 0.f}, true, 600.f - 0.5f * ScrollRect::WHEEL_NOTCH_UNITS},
      {"beside the list", {100.f, 1000.f}, {0.f, 5.f}, false, 600.f - 0.5f * ScrollRect::WHEEL_NOTCH_UNITS},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The result says whether a list took the wheel, not whether it moved: a turn at the limit or
    // along the wrong axis still returns true.
    EXPECT_EQ(UiInput::Wheel(row.at, row.notches), row.reached);
    EXPECT_NEAR(list.offset(), row.offset, 1e-3f);
  }
  // A panel drawn over the list takes the wheel.
  MakeButton("Cover", {300.f, 400.f}, {0.f, 0.f});
  EXPECT_FALSE(UiInput::Wheel(over, {0.f, 5.f}));
  // Unchanged from the table's last row. As 600 minus half a notch, the 580 also pins a notch to
  // 40 units.
  EXPECT_NEAR(list.offset(), 580.f, 1e-3f);
}

TEST_F(UiTest, SidewaysListTakesThePlainWheel) {
  RectTransform* view = Widget("Strip", canvas->transform(), {200.f, 100.f}, {0.f, 0.f});
  view->gameObject()->AddComponent<Image>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->vertical = false;
  scroll->horizontal = true;
  RectTransform* content = Widget("Cards", view, {800.f, 100.f}, {0.f, 0.f});
  // Anchored and pivoted at the left edge, so the list starts at its left end with 800 - 200 = 600
  // units of travel.
  content->SetAnchorMin({0.f, 0.5f});
  content->SetAnchorMax({0.f, 0.5f});
  content->SetPivot({0.f, 0.5f});
  content->SetAnchoredPosition({0.f, 0.f});
  scroll->content = content;
  const Vector2 centre{540.f, 960.f};
  ASSERT_TRUE(UiInput::Wheel(centre, {0.f, -1.f}));  // towards the user: onwards to the right
  // The content moves left as the list goes on, so the viewport's left edge minus the content's
  // gives a positive distance.
  EXPECT_FLOAT_EQ(view->WorldRect().xMin() - content->WorldRect().xMin(), ScrollRect::WHEEL_NOTCH_UNITS);
  ASSERT_TRUE(UiInput::Wheel(centre, {-1.f, 0.f}));  // a sideways turn to the left goes back
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.f);
}

TEST_F(UiTest, RowsScrolledOutOfTheViewportTakeNoPresses) {
  // Made before the list so that it lies underneath and can only be hit where the list lets the
  // press through.
  MakeButton("Behind", {540.f, 960.f}, {0.f, 0.f});  // the whole canvas, under the list
  const List list = MakeList();
  // Row3 hangs below the viewport: a press there reaches what lies behind the list.
  EXPECT_TRUE(UiInput::ClickAt(RowPixels(3)).Ok());
  // Row3's centre is at pixel y 2 * (585 - 300) = 570, below the viewport's edge at 660. The row
  // has a rect there, but the viewport cuts it off from hits.
  EXPECT_EQ(clicks, std::vector<std::string>{"Behind"});
  // Two rows up puts Row3's centre at 285 + 200 = 485, the height Row1 had before.
  list.scroll->ScrollBy({0.f, 2.f * ROW_UNITS});
  EXPECT_TRUE(UiInput::ClickAt(RowPixels(1)).Ok());  // where Row1 was, Row3 is now
  EXPECT_EQ(clicks, (std::vector<std::string>{"Behind", "Row3"}));
}

TEST_F(UiTest, DrawOrderFollowsSortingOrderThenTheTree) {
  auto* low = Widget("low", canvas->transform(), {10.f, 10.f}, {0.f, 0.f})->gameObject()->AddComponent<Image>();
  GameObject* overlayRoot = GameObject::Create("Overlay");
  overlayRoot->AddComponent<Canvas>()->sortingOrder = 10;
  auto* top = Widget("top", overlayRoot->transform(), {10.f, 10.f}, {0.f, 0.f})->gameObject()->AddComponent<Text>();
  // Created after the overlay's text but expected before it: the canvas sorting order counts
  // first, and the order in the tree only decides within one canvas. The list runs from back to
  // front.
  auto* second = Widget("second", canvas->transform(), {10.f, 10.f}, {0.f, 0.f})->gameObject()->AddComponent<Image>();
  EXPECT_THAT(UiOrder::Graphics(), ElementsAre(low, second, top));
}

}  // namespace
}  // namespace sixths::testing
