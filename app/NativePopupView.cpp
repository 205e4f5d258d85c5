/*
 * Rebuilds a modal dialog from the popup service's top entry whenever the service's revision
 * differs from the last one drawn. Rebuild first adds up the panel's height from the title,
 * message and buttons, then places them from the top down with a running y. A button only reports
 * its index to the service; the dialog itself changes at a later Update, through the new revision.
 */
#include "app/NativePopupView.h"

#include <string>
#include <utility>

#include "game/GameArt.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/sdk/DesktopNativePopups.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceWidgets.h"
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

using W = InterfaceWidgets;

// Dialog texts shrink to fit and let presses through to the button below.
Text* Fit(Text* label) {
  label->resizeTextForBestFit = true;
  label->raycastTarget = false;
  return label;
}

// Places a widget by its centre, measured from the middle of its parent with y pointing up, which
// is why the layout below keeps subtracting half heights.
RectTransform* Box(const std::string& name, Transform* parent, Vector2 position, Vector2 size) {
  return W::Widget(name, parent, {0.5f, 0.5f}, position, size);
}

}  // namespace

void NativePopupView::BuildCanvas(float referenceWidth, float referenceHeight) {
  GameObject* root = GameObject::Create("NativePopups");
  InterfaceWidgets::MakeCanvas(root, CANVAS_ORDER, {referenceWidth, referenceHeight});
  canvas_ = root;
}

FrameDue NativePopupView::UpdateDue() const {
  return popups_->Revision() == shownRevision_ ? FrameDue::Never() : FrameDue::Now();
}

void NativePopupView::Update() {
  if (popups_->Revision() == shownRevision_) return;
  // Recorded before the rebuild, even if no dialog gets drawn, so a popup that meets a missing
  // canvas is not tried again until the revision moves.
  shownRevision_ = popups_->Revision();
  Rebuild();
}

void NativePopupView::Rebuild() {
  // The old dialog goes first in every case, so when the service has no popup left, this is all
  // that happens.
  if (GameObject* old = dialog_.Get()) Object::DestroyImmediate(old);
  dialog_ = nullptr;
  GameObject* canvas = canvas_.Get();
  const auto top = popups_->Top();
  if (canvas == nullptr || !top) return;

  RectTransform* dialog = W::Stretch("NativePopup", canvas->transform());
  // The backdrop takes every press: a native alert is modal.
  W::AddImage(dialog, GameArt::Plain(), GameArt::BACKDROP);
  dialog_ = dialog->gameObject();

  const bool hasTitle = !top->title.empty();
  const float buttons = static_cast<float>(top->buttons.size());
  // An untitled popup gives the title no room at all, so its message starts right at the top
  // padding.
  const float titleHeight = hasTitle ? TITLE_FONT * 1.6f : 0.f;
  // Gaps lie only between buttons, and the guard keeps zero buttons from giving -28. Two buttons
  // take 2 * 130 + 28 = 288.
  const float buttonsHeight = buttons * BUTTON_HEIGHT + (buttons > 0 ? (buttons - 1) * BUTTON_GAP : 0.f);
  // With a title and two buttons: 56 + 102.4 + 260 + 56 + 288 + 56 = 818.4. A row added to the
  // layout below must be added here too, or the last button runs past the panel's edge.
  const float height = PADDING + titleHeight + MESSAGE_HEIGHT + PADDING + buttonsHeight + PADDING;
  RectTransform* panel = Box("Panel", dialog, {0.f, 0.f}, {PANEL_WIDTH, height});
  W::AddImage(panel, GameArt::Panel());

  const float inner = PANEL_WIDTH - 2 * PADDING;
  // The running y is the top edge of the next item. In the 818.4 example it starts at 353.2, is
  // -65.2 at the first button, and the second button ends at -353.2, one padding above the panel's
  // bottom.
  float y = height / 2 - PADDING;
  if (hasTitle) {
    Fit(W::AddText(Box("Title", panel, {0.f, y - titleHeight / 2}, {inner, titleHeight}), top->title, TITLE_FONT,
                   GameArt::TEXT));
    y -= titleHeight;
  }
  Fit(W::AddText(Box("Message", panel, {0.f, y - MESSAGE_HEIGHT / 2}, {inner, MESSAGE_HEIGHT}), top->message,
                 MESSAGE_FONT, GameArt::TEXT, FontStyle::Normal));
  y -= MESSAGE_HEIGHT + PADDING;

  DesktopNativePopups* popups = popups_;
  for (std::size_t i = 0; i < top->buttons.size(); ++i) {
    // Widget names count from 1, while PressButton below takes the index from 0.
    RectTransform* rect = Box("PopupButton" + std::to_string(i + 1), panel, {0.f, y - BUTTON_HEIGHT / 2},
                              {inner, BUTTON_HEIGHT});
    Image* image = W::AddImage(rect, i == 0 ? GameArt::Pill(GameArt::ACCENT, GameArt::ACCENT_DEEP)
                                            : GameArt::Pill(GameArt::BUTTON_PRESSED, GameArt::BUTTON));
    Fit(W::AddLabel(rect, "Label", top->buttons[i], BUTTON_FONT, i == 0 ? GameArt::TEXT_ON_ACCENT : GameArt::TEXT));
    // The index is captured by value, so each button keeps its own number after the loop has moved
    // on.
    W::AddButton(rect, image, [popups, i] { (void)popups->PressButton(i); });
    y -= BUTTON_HEIGHT + BUTTON_GAP;
  }
}

}  // namespace sixths
