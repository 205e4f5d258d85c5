#include "app/NativePopupView.h"

#include <string>
#include <utility>

#include "game/GameArt.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/sdk/DesktopNativePopups.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sixths {
namespace {

// Canvas units, on the same reference resolution as the game's interface.
constexpr float PANEL_WIDTH = 860.f;
constexpr float PADDING = 56.f;
constexpr float TITLE_FONT = 64.f;
constexpr float MESSAGE_FONT = 46.f;
constexpr float MESSAGE_HEIGHT = 260.f;
constexpr float BUTTON_HEIGHT = 130.f;
constexpr float BUTTON_GAP = 28.f;
constexpr float BUTTON_FONT = 52.f;

RectTransform* Box(const std::string& name, Transform* parent, Vector2 position, Vector2 size) {
  auto* rect = GameObject::Create(name, parent)->AddComponent<RectTransform>();
  rect->SetAnchorMin({0.5f, 0.5f});
  rect->SetAnchorMax({0.5f, 0.5f});
  rect->SetSizeDelta(size);
  rect->SetAnchoredPosition(position);
  return rect;
}

Text* Label(RectTransform* rect, const std::string& text, float fontSize, Rgba colour, FontStyle style) {
  auto* label = rect->gameObject()->AddComponent<Text>();
  label->text = text;
  label->fontSize = static_cast<int>(fontSize);
  label->fontStyle = style;
  label->alignment = TextAnchor::MiddleCenter;
  label->color = colour.ToColor();
  label->resizeTextForBestFit = true;
  label->raycastTarget = false;
  return label;
}

}  // namespace

void NativePopupView::BuildCanvas(float referenceWidth, float referenceHeight) {
  GameObject* root = GameObject::Create("NativePopups");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>()->sortingOrder = CANVAS_ORDER;
  auto* scaler = root->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({referenceWidth, referenceHeight});
  scaler->SetMatchWidthOrHeight(1.f);
  canvas_ = root;
}

void NativePopupView::Update() {
  if (popups_->Revision() == shownRevision_) return;
  shownRevision_ = popups_->Revision();
  Rebuild();
}

void NativePopupView::Rebuild() {
  if (GameObject* old = dialog_.Get()) Object::DestroyImmediate(old);
  dialog_ = nullptr;
  GameObject* canvas = canvas_.Get();
  const auto top = popups_->Top();
  if (canvas == nullptr || !top) return;

  auto* dialog = GameObject::Create("NativePopup", canvas->transform())->AddComponent<RectTransform>();
  dialog->SetAnchorMin({0.f, 0.f});
  dialog->SetAnchorMax({1.f, 1.f});
  dialog->SetSizeDelta({0.f, 0.f});
  // The backdrop takes every press: a native alert is modal.
  auto* backdrop = dialog->gameObject()->AddComponent<Image>();
  backdrop->sprite = GameArt::Plain();
  backdrop->color = GameArt::BACKDROP.ToColor();
  dialog_ = dialog->gameObject();

  const bool hasTitle = !top->title.empty();
  const float buttons = static_cast<float>(top->buttons.size());
  const float titleHeight = hasTitle ? TITLE_FONT * 1.6f : 0.f;
  const float buttonsHeight = buttons * BUTTON_HEIGHT + (buttons > 0 ? (buttons - 1) * BUTTON_GAP : 0.f);
  const float height = PADDING + titleHeight + MESSAGE_HEIGHT + PADDING + buttonsHeight + PADDING;
  RectTransform* panel = Box("Panel", dialog, {0.f, 0.f}, {PANEL_WIDTH, height});
  panel->gameObject()->AddComponent<Image>()->sprite = GameArt::Panel();

  const float inner = PANEL_WIDTH - 2 * PADDING;
  float y = height / 2 - PADDING;
  if (hasTitle) {
    Label(Box("Title", panel, {0.f, y - titleHeight / 2}, {inner, titleHeight}), top->title, TITLE_FONT, GameArt::TEXT,
          FontStyle::Bold);
    y -= titleHeight;
  }
  Label(Box("Message", panel, {0.f, y - MESSAGE_HEIGHT / 2}, {inner, MESSAGE_HEIGHT}), top->message, MESSAGE_FONT,
        GameArt::TEXT, FontStyle::Normal);
  y -= MESSAGE_HEIGHT + PADDING;

  DesktopNativePopups* popups = popups_;
  for (std::size_t i = 0; i < top->buttons.size(); ++i) {
    RectTransform* rect = Box("PopupButton" + std::to_string(i + 1), panel, {0.f, y - BUTTON_HEIGHT / 2},
                              {inner, BUTTON_HEIGHT});
    auto* image = rect->gameObject()->AddComponent<Image>();
    image->sprite = i == 0 ? GameArt::Pill(GameArt::ACCENT, GameArt::ACCENT_DEEP)
                           : GameArt::Pill(GameArt::BUTTON_PRESSED, GameArt::BUTTON);
    Label(Box("Label", rect, {0.f, 0.f}, {inner, BUTTON_HEIGHT}), top->buttons[i], BUTTON_FONT,
          i == 0 ? GameArt::TEXT_ON_ACCENT : GameArt::TEXT, FontStyle::Bold);
    auto* button = rect->gameObject()->AddComponent<Button>();
    button->targetGraphic = image;
    button->onClick.Subscribe([popups, i] { (void)popups->PressButton(i); });
    y -= BUTTON_HEIGHT + BUTTON_GAP;
  }
}

}  // namespace sixths
