// The screen on which the player answers the consent question: the main explanation, a switch for
// analytics and one for personalised ads (each with its partners), the partners' privacy-policy lines
// and an accept button. It lies inactive in the scene until the consent flow opens it with ShowPanel;
// Accept hands (ads on, analytics on) to the flow and hides it again. There is no cancel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace sixths {

class RectTransform;
class Text;
class Toggle;

// One line of the partner list. A line with isLink opens its text as a web address when clicked.
class GdprLinkButton : public Behaviour {
 public:
  GdprLinkButton() = default;
  GdprLinkButton(const GdprLinkButton&) = default;

  bool isLink = false;
  // The line's own label, found on its object by Initilize.
  Ref<Text> t;

  // Shows `text` (without the carriage return of a CR LF line end) in the line's own label.
  void Initilize(const std::string& text);
  void OnClick();
};

class GDPRPanel : public Behaviour {
 public:
  GDPRPanel() = default;
  GDPRPanel(const GDPRPanel&) = default;

  // --- Scene settings ----------------------------------------------------------------------------
  Ref<Toggle> _toggleAnalytics;
  Ref<Toggle> _toggleAds;
  Ref<Text> _textMain;
  Ref<Text> _textAnalytics;
  Ref<Text> _textAds;
  // The parent of the link lines, and the line copied once per link line.
  Ref<RectTransform> _rectTransformParent;
  Ref<GdprLinkButton> lineTemplate;

  // Remembers the callback (ads, analytics), shows the panel and fills its texts.
  void ShowPanel(std::function<void(bool ads, bool analytics)> onConsent);
  // Hands the two switches to the callback, then hides the panel.
  void Accept();

  // The lines made so far, in order.
  [[nodiscard]] const std::vector<Ref<GdprLinkButton>>& lines() const { return lines_; }

  // The pieces the link text makes: split at every line feed only, empty pieces kept.
  [[nodiscard]] static std::vector<std::string> SplitLines(const std::string& text);

 private:
  void SetTexts();

  std::function<void(bool, bool)> _onConsent;
  std::vector<Ref<GdprLinkButton>> lines_;
};

}  // namespace sixths
