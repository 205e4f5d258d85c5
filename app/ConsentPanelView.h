// The consent panel as the window shows it: a modal card with the main explanation, the analytics and
// personalised-ads switches ("AnalyticsToggle", "AdsToggle") with their partners, a scrolling list of
// the partners' privacy-policy lines and "AcceptButton". Built inactive under the consent component's
// object, which is the panel's canvas; the consent flow opens it once the texts are in.
#pragma once

#include "kit/consent/GDPRPanel.h"

namespace sixths {

class GameObject;

class ConsentPanelView {
 public:
  // Above the game, below the native popups and the test ads.
  static constexpr int CANVAS_ORDER = 90;
  static constexpr const char* ACCEPT_BUTTON = "AcceptButton";
  static constexpr const char* ANALYTICS_TOGGLE = "AnalyticsToggle";
  static constexpr const char* ADS_TOGGLE = "AdsToggle";
  static constexpr const char* PARTNER_LIST = "PartnerList";

  // Makes `host` a canvas on the reference resolution and builds the inactive panel under it.
  static GDPRPanel* Build(GameObject* host, float referenceWidth, float referenceHeight);
};

}  // namespace sixths
