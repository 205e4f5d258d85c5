/*
 * Keeps the drawn review card in step with the review service by comparing revision numbers.
 * Update first turns a Backspace press into a "not now" answer, then compares the service's
 * revision with the last one drawn and has Rebuild replace the whole card when they differ. The
 * star and button handlers change no widget themselves: they call the service, and a new revision
 * brings the new look at the next Update. BuildCanvas has to run before that, because a revision
 * counts as drawn even when Rebuild finds no canvas.
 */
#include "app/InAppReviewView.h"

#include <string>

#include "game/GameArt.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/render/Input.h"
#include "platform/sdk/DesktopInAppReview.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceWidgets.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sixths {
namespace {

using W = InterfaceWidgets;

// Canvas units, on the game interface's reference resolution.
constexpr float SHEET_HEIGHT = 760.f;
constexpr float SHEET_CORNER = 0.12f;
constexpr float TITLE_FONT = 60.f;
constexpr float MESSAGE_FONT = 42.f;
constexpr float STAR_SIZE = 132.f;
constexpr float STAR_GAP = 36.f;
constexpr float BUTTON_WIDTH = 320.f;
constexpr float BUTTON_HEIGHT = 120.f;
constexpr float BUTTON_FONT = 46.f;

// The store's own colours, not the game's: a white sheet with dark text.
constexpr Rgba SHEET = Rgba::FromHex(0xFFFFFF);
constexpr Rgba INK = Rgba::FromHex(0x202124);
constexpr Rgba INK_MUTED = Rgba::FromHex(0x5F6368);
constexpr Rgba STAR_OFF = Rgba::FromHex(0xDADCE0);
constexpr Rgba STAR_ON = Rgba::FromHex(0xF4B400);
constexpr Rgba ACTION = Rgba::FromHex(0x01875F);
constexpr Rgba ACTION_OFF = Rgba::FromHex(0xBDC1C6);


}  // namespace

void InAppReviewView::BuildCanvas(float referenceWidth, float referenceHeight) {
  GameObject* root = GameObject::Create("InAppReview");
  W::MakeCanvas(root, CANVAS_ORDER, {referenceWidth, referenceHeight});
  canvas_ = root;
}

// Makes the same comparison as Update, so a frame is asked for exactly while a redraw is
// outstanding.
FrameDue InAppReviewView::UpdateDue() const {
  return review_->Revision() == shownRevision_ ? FrameDue::Never() : FrameDue::Now();
}

void InAppReviewView::Update() {
  // Backspace is the phone's back key: it closes the store's sheet without rating.
  if (review_->Shown() && Input::GetKeyDown(KeyCode::Backspace)) (void)review_->NotNow();
  // Compared after the key check, so that if NotNow moves the revision, the card is redrawn in
  // this same frame. The test is for inequality, so several changes between two frames cost one
  // rebuild.
  if (review_->Revision() == shownRevision_) return;
  shownRevision_ = review_->Revision();
  Rebuild();
}

// Runs from Update and not from a button's handler, so a press never destroys the button whose
// handler is still running. With nothing shown, it only removes the old card.
void InAppReviewView::Rebuild() {
  if (GameObject* old = card_.Get()) Object::DestroyImmediate(old);
  card_ = nullptr;
  GameObject* canvas = canvas_.Get();
  const auto shown = review_->Shown();
  if (canvas == nullptr || !shown) return;

  RectTransform* backdrop = W::Stretch("ReviewCard", canvas->transform());
  // The dimmed game takes every press: the card is modal, as the store's sheet is.
  W::AddImage(backdrop, GameArt::Plain(), GameArt::BACKDROP);
  // The backdrop is the parent of everything on the card, so destroying this one object clears the
  // sheet, stars and buttons together.
  card_ = backdrop->gameObject();

  // Anchored to the middle of the bottom edge and raised by half its height, 380 of 760, so the
  // sheet rests on the bottom of the screen.
  RectTransform* sheet = W::Widget("Sheet", backdrop, {0.5f, 0.f}, {0.f, SHEET_HEIGHT / 2},
                                   {1000.f, SHEET_HEIGHT});
  W::AddImage(sheet, GameArt::RoundedBox(SHEET, SHEET_CORNER));

  W::AddFittedText(W::Widget("Title", sheet, {0.5f, 1.f}, {0.f, -100.f}, {880.f, 90.f}), APP_TITLE, TITLE_FONT, INK,
        FontStyle::Bold);
  W::AddFittedText(W::Widget("Message", sheet, {0.5f, 1.f}, {0.f, -190.f}, {880.f, 70.f}),
        shown->stars == 0 ? "Rate this game" : "Tell others what you think", MESSAGE_FONT, INK_MUTED,
        FontStyle::Normal);

  // The handlers capture the service pointer and not this view, so it is the service that must
  // outlive the buttons.
  DesktopInAppReview* review = review_;
  // With five stars the row is 5 * 132 + 4 * 36 = 804 wide.
  const float rowWidth = DesktopInAppReview::MAX_STARS * STAR_SIZE + (DesktopInAppReview::MAX_STARS - 1) * STAR_GAP;
  for (int star = 1; star <= DesktopInAppReview::MAX_STARS; ++star) {
    // Centres the row on the sheet: star 1 lies at -402 + 66 = -336, each next one 168 further
    // right, so star 3 is at 0 and star 5 at 336.
    const float x = -rowWidth / 2 + STAR_SIZE / 2 + static_cast<float>(star - 1) * (STAR_SIZE + STAR_GAP);
    RectTransform* rect =
        W::Widget("ReviewStar" + std::to_string(star), sheet, {0.5f, 1.f}, {x, -340.f}, {STAR_SIZE, STAR_SIZE});
    // Lights the chosen star and those before it: a choice of 3 lights stars 1 to 3, and 0 lights
    // none.
    Image* image = W::AddImage(rect, GameArt::Icon(IconKind::Star), star <= shown->stars ? STAR_ON : STAR_OFF);
    W::AddButton(rect, image, [review, star] { (void)review->SelectStars(star); });
  }

  RectTransform* notNow = W::Widget("ReviewNotNowButton", sheet, {0.5f, 0.f}, {-190.f, 130.f},
                                    {BUTTON_WIDTH, BUTTON_HEIGHT});
  Image* notNowImage = W::AddImage(notNow, GameArt::RoundedBox(SHEET, 0.5f));
  W::AddFittedText(W::Widget("Label", notNow, {0.5f, 0.5f}, {0.f, 0.f}, {BUTTON_WIDTH, BUTTON_HEIGHT}), "Not now",
        BUTTON_FONT, ACTION, FontStyle::Bold);
  W::AddButton(notNow, notNowImage, [review] { (void)review->NotNow(); });

  RectTransform* submit = W::Widget("ReviewSubmitButton", sheet, {0.5f, 0.f}, {190.f, 130.f},
                                    {BUTTON_WIDTH, BUTTON_HEIGHT});
  // The grey fill is only a look. The handler below is attached whatever the star count, so it is
  // the service's Submit that decides what a press does.
  Image* submitImage = W::AddImage(submit, GameArt::RoundedBox(shown->stars > 0 ? ACTION : ACTION_OFF, 0.5f));
  W::AddFittedText(W::Widget("Label", submit, {0.5f, 0.5f}, {0.f, 0.f}, {BUTTON_WIDTH, BUTTON_HEIGHT}), "Submit",
        BUTTON_FONT, SHEET, FontStyle::Bold);
  W::AddButton(submit, submitImage, [review] { (void)review->Submit(); });
}

}  // namespace sixths
