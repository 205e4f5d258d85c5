/*
 * Shows the consent question and passes the two choices back through a callback. ShowPanel stores
 * the callback and activates the object, then the labels and partner lines are filled from the
 * record that GDPRConsent holds, so that record has to be applied beforehand. Accept reads the
 * switches, calls back and hides the panel.
 */
#include "kit/consent/GDPRPanel.h"

#include "kit/consent/GDPRConsent.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace sixths {

namespace {

const TypeRegistration<GdprLinkButton, Behaviour> lineRegistration{"GdprLinkButton"};
const TypeRegistration<GDPRPanel, Behaviour> panelRegistration{"GDPRPanel"};

}  // namespace

void GdprLinkButton::Initilize(const std::string& text) {
  t = gameObject()->GetComponent<Text>();
  // The carriage return of a CR LF line end is no part of the line: it would show as a box, and an
  // address opened with it would not be found.
  const bool crEnd = !text.empty() && text.back() == '\r';
  if (Text* label = t.Get()) label->text = crEnd ? text.substr(0, text.size() - 1) : text;
}

void GdprLinkButton::OnClick() {
  if (!isLink) return;
  if (const Text* label = t.Get()) Application::OpenURL(label->text);
}

void GDPRPanel::ShowPanel(std::function<void(bool, bool)> onConsent) {
  _onConsent = std::move(onConsent);
  gameObject()->SetActive(true);
  SetTexts();
}

void GDPRPanel::Accept() {
  const Toggle* ads = _toggleAds.Get();
  const Toggle* analytics = _toggleAnalytics.Get();
  // A switch that is not set in the scene counts as a refusal. The callback runs while the panel
  // is still active.
  if (_onConsent) _onConsent(ads != nullptr && ads->isOn(), analytics != nullptr && analytics->isOn());
  gameObject()->SetActive(false);
}

std::vector<std::string> GDPRPanel::SplitLines(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      // The rest after the last line feed is always a piece, even when empty: "a\n\nb" gives "a",
      // "", "b", "a\n" gives "a", "", and an empty text gives one empty piece.
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

void GDPRPanel::SetTexts() {
  const auto fill = [](const Ref<Text>& label, const char* name) {
    // If the record lacks the item, the label keeps the text it already has.
    if (auto text = GDPRConsent::GetString(name); text && label) label.Get()->text = *text;
  };
  fill(_textMain, "main_text");
  fill(_textAnalytics, "analytics_text");
  fill(_textAds, "ads_text");

  const auto links = GDPRConsent::GetString("links_to_partners");
  const GdprLinkButton* source = lineTemplate.Get();
  if (!links || source == nullptr) return;
  RectTransform* parent = _rectTransformParent.Get();
  for (const std::string& piece : SplitLines(*links)) {
    GdprLinkButton* line = Object::Instantiate(*source, parent);
    if (line == nullptr) continue;
    line->Initilize(piece);
    // The copy is activated explicitly, so the template itself can stay inactive in the scene.
    line->gameObject()->SetActive(true);
    lines_.push_back(line);
  }
}

}  // namespace sixths
