/*
 * Builds the consent panel's widgets in code and hands them to a GDPRPanel component. Build works
 * down the card with one running y, measured upwards from the card's centre, so a change to one
 * step moves everything below it. The explanation, the partner texts and the policy lines start
 * empty; the panel gets references to those widgets, to both switches and to a template for the
 * lines. The accept button does nothing itself but call the panel's Accept.
 */
#include "app/ConsentPanelView.h"

#include <string>

#include "game/GameArt.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceWidgets.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace sixths {
namespace {

using W = InterfaceWidgets;

// Canvas units, on the game interface's reference resolution.
constexpr float CARD_WIDTH = 980.f;
constexpr float CARD_HEIGHT = 2000.f;
// Leaves a margin of (980 - 880) / 2 = 50 on each side of the card.
constexpr float INNER = 880.f;
constexpr float TITLE_FONT = 64.f;
constexpr float BODY_FONT = 34.f;
constexpr float LABEL_FONT = 42.f;
constexpr float PARTNER_FONT = 30.f;
constexpr float LINE_FONT = 28.f;
constexpr float LINE_HEIGHT = 40.f;
constexpr Vector2 SWITCH_SIZE{150.f, 76.f};
constexpr float KNOB = 60.f;
constexpr Vector2 LIST_SIZE{INNER, 500.f};
constexpr Vector2 ACCEPT_SIZE{520.f, 130.f};

RectTransform* Box(const std::string& name, Transform* parent, Vector2 position, Vector2 size) {
  return W::Widget(name, parent, {0.5f, 0.5f}, position, size);
}

Text* Label(Transform* parent, const std::string& name, Vector2 position, Vector2 size, const std::string& text,
            float font, Rgba colour, FontStyle style, TextAnchor alignment) {
  Text* label = W::AddText(Box(name, parent, position, size), text, font, colour, style);
  label->alignment = alignment;
  label->resizeTextForBestFit = true;
  label->raycastTarget = false;
  return label;
}

// A switch: a track, with the accent fill and the knob shown while it is on.
Toggle* Switch(Transform* parent, const char* name, Vector2 position) {
  RectTransform* rect = Box(name, parent, position, SWITCH_SIZE);
  Image* track = W::AddImage(rect, GameArt::RoundedBox(GameArt::TRACK, 0.5f));
  RectTransform* on = W::Stretch("On", rect);
  Image* fill = W::AddImage(on, GameArt::RoundedBox(GameArt::ACCENT, 0.5f));
  fill->raycastTarget = false;
  // The knob's centre is half the track's height from the end, 76 / 2 = 38, which leaves (76 - 60)
  // / 2 = 8 units between the knob and the track's edge at the end, above and below.
  RectTransform* onKnob = W::Widget("OnKnob", rect, {1.f, 0.5f}, {-(SWITCH_SIZE.y / 2), 0.f}, {KNOB, KNOB});
  W::AddImage(onKnob, GameArt::Disc(), GameArt::TEXT)->raycastTarget = false;
  RectTransform* offKnob = W::Widget("OffKnob", rect, {0.f, 0.5f}, {SWITCH_SIZE.y / 2, 0.f}, {KNOB, KNOB});
  W::AddImage(offKnob, GameArt::Disc(), GameArt::TEXT_MUTED)->raycastTarget = false;
  auto* toggle = rect->gameObject()->AddComponent<Toggle>();
  toggle->targetGraphic = track;
  toggle->graphic = fill;
  // The knob sits at the end that matches the state.
  const auto showKnob = [onKnob = Ref<GameObject>(onKnob->gameObject()), offKnob = Ref<GameObject>(offKnob->gameObject())](bool isOn) {
    if (GameObject* object = onKnob.Get()) object->SetActive(isOn);
    if (GameObject* object = offKnob.Get()) object->SetActive(!isOn);
  };
  toggle->onValueChanged.Subscribe(showKnob);
  // The subscription reports changes only, so the starting state has to be applied by hand;
  // otherwise both knobs would stay as they were created until the first change.
  showKnob(toggle->isOn());
  return toggle;
}

// One line of the partner list, copied once per line; a click hands it to its link opener.
GdprLinkButton* LineTemplate() {
  GameObject* line = GameObject::CreateTemplate("PartnerLine");
  auto* rect = line->AddComponent<RectTransform>();
  rect->SetSizeDelta({INNER, LINE_HEIGHT});
  Text* text = W::AddText(rect, "", LINE_FONT, GameArt::TEXT_MUTED, FontStyle::Normal);
  text->alignment = TextAnchor::MiddleLeft;
  text->resizeTextForBestFit = true;
  auto* link = line->AddComponent<GdprLinkButton>();
  auto* button = line->AddComponent<Button>();
  // The text is the line's only graphic, so it must stay open to presses, unlike the texts that
  // Label makes.
  button->targetGraphic = text;
  button->onClick.Subscribe([link = Ref<GdprLinkButton>(link)] {
    if (GdprLinkButton* self = link.Get()) self->OnClick();
  });
  return link;
}

}  // namespace

GDPRPanel* ConsentPanelView::Build(GameObject* host, float referenceWidth, float referenceHeight) {
  W::MakeCanvas(host, CANVAS_ORDER, {referenceWidth, referenceHeight});

  RectTransform* screen = W::Stretch("ConsentPanel", host->transform());
  // The backdrop takes every press: the game waits for the answer.
  W::AddImage(screen, GameArt::Plain(), GameArt::BACKDROP);
  auto* panel = screen->gameObject()->AddComponent<GDPRPanel>();
  RectTransform* card = Box("Card", screen, {0.f, 0.f}, {CARD_WIDTH, CARD_HEIGHT});
  W::AddImage(card, GameArt::Panel());

  // With these sizes y runs 900 for the title, 580 for the main text, 210 and -10 for the two
  // rows, -400 for the list and -775 for the button. The button's lower edge is then at -840,
  // above the card's edge at -1000.
  float y = CARD_HEIGHT / 2 - 100.f;
  Label(card, "Title", {0.f, y}, {INNER, 90.f}, "Your data, your choice", TITLE_FONT, GameArt::TEXT, FontStyle::Bold,
        TextAnchor::MiddleCenter);
  y -= 60.f + 260.f;
  panel->_textMain = Label(card, "MainText", {0.f, y}, {INNER, 520.f}, "", BODY_FONT, GameArt::TEXT, FontStyle::Normal,
                           TextAnchor::UpperLeft);

  // Makes one switch row and fills the panel's two members through the reference parameters. The
  // texts are 700 wide and centred at -90, so they run from -440 to 260; the switch runs from 290
  // to 440, which leaves a gap of 30.
  const auto row = [&](const char* toggleName, const char* title, float rowY, Ref<Toggle>& toggle, Ref<Text>& partners) {
    Label(card, std::string(toggleName) + "Label", {-90.f, rowY + 40.f}, {INNER - 180.f, 60.f}, title, LABEL_FONT,
          GameArt::TEXT, FontStyle::Bold, TextAnchor::MiddleLeft);
    partners = Label(card, std::string(toggleName) + "Partners", {-90.f, rowY - 50.f}, {INNER - 180.f, 110.f}, "",
                     PARTNER_FONT, GameArt::TEXT_MUTED, FontStyle::Normal, TextAnchor::UpperLeft);
    toggle = Switch(card, toggleName, {INNER / 2 - SWITCH_SIZE.x / 2, rowY + 10.f});
  };
  y -= 260.f + 110.f;
  row(ANALYTICS_TOGGLE, "Analytics", y, panel->_toggleAnalytics, panel->_textAnalytics);
  y -= 220.f;
  row(ADS_TOGGLE, "Personalised ads", y, panel->_toggleAds, panel->_textAds);

  // The privacy-policy lines scroll inside their viewport.
  y -= 140.f + LIST_SIZE.y / 2;
  RectTransform* list = Box(PARTNER_LIST, card, {0.f, y}, LIST_SIZE);
  W::AddImage(list, GameArt::RoundedBox(GameArt::SLOT_FACE, 0.05f));
  RectTransform* content = W::Widget("Content", list, {0.5f, 1.f}, {0.f, 0.f}, {0.f, 0.f});
  // The content spans the list's width and hangs from its top edge; with the pivot at the top,
  // added height extends it downwards. The position is set again at the end because it is measured
  // from the anchors and pivot changed here.
  content->SetAnchorMin({0.f, 1.f});
  content->SetAnchorMax({1.f, 1.f});
  content->SetPivot({0.5f, 1.f});
  content->SetAnchoredPosition({0.f, 0.f});
  auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
  // The cell is narrower than the list by the padding on both sides, 880 - 2 * 20 = 840, so the 40
  // has to follow any change of padding.
  grid->cellSize = {LIST_SIZE.x - 40.f, LINE_HEIGHT};
  grid->padding = 20.f;
  grid->columns = 1;
  auto* scroll = list->gameObject()->AddComponent<ScrollRect>();
  scroll->content = content;
  panel->_rectTransformParent = content;
  panel->lineTemplate = LineTemplate();

  y -= LIST_SIZE.y / 2 + 60.f + ACCEPT_SIZE.y / 2;
  RectTransform* accept = Box(ACCEPT_BUTTON, card, {0.f, y}, ACCEPT_SIZE);
  Image* pill = W::AddImage(accept, GameArt::Pill(GameArt::ACCENT, GameArt::ACCENT_DEEP));
  W::AddLabel(accept, "Label", "ACCEPT", 52.f, GameArt::TEXT_ON_ACCENT);
  W::AddButton(accept, pill, [panel = Ref<GDPRPanel>(panel)] {
    if (GDPRPanel* self = panel.Get()) self->Accept();
  });

  // The panel component sits on this same object, so activating it shows the backdrop and card
  // together. It is switched off last, once every widget is in place; the host canvas is left as
  // it is.
  screen->gameObject()->SetActive(false);
  return panel;
}

}  // namespace sixths
