// Draws the desktop store's review card while it is up: a light sheet at the bottom of the screen,
// over a dimmed game, with the game's name, five stars, "Not now" and "Submit" (which does nothing
// until a star is chosen), as the store's own card looks on a phone. Presses answer the card through
// DesktopInAppReview; Backspace (a phone's back key) closes it without rating. KitServices adds one;
// it rebuilds its widgets only when the card changes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace sixths {

class DesktopInAppReview;
class GameObject;

class InAppReviewView : public Behaviour {
 public:
  // The store's card is the system's own sheet: it lies over everything the game and the ads SDK
  // draw (the test ads and banners are at 40010), as on a phone.
  static constexpr int CANVAS_ORDER = 40020;
  // What the card calls the game, as the store's listing would.
  static constexpr const char* APP_TITLE = "sixths";

  explicit InAppReviewView(DesktopInAppReview& review) : review_(&review) {}
  InAppReviewView(const InAppReviewView& other) : Behaviour(other), review_(other.review_) {}

  // Builds the canvas this view draws on; call once after adding the view.
  void BuildCanvas(float referenceWidth, float referenceHeight);
  // Due only when the card changed since it was drawn (headless runs skip the frames between).
  [[nodiscard]] FrameDue UpdateDue() const override;

 protected:
  void Update() override;

 private:
  void Rebuild();

  DesktopInAppReview* review_;
  Ref<GameObject> canvas_;
  Ref<GameObject> card_;
  std::uint64_t shownRevision_ = 0;
};

}  // namespace sixths
