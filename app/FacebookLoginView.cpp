#include "app/FacebookLoginView.h"

#include <string>

#include "game/GameArt.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/sdk/DesktopFacebookSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceWidgets.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sixths {
namespace {

using W = InterfaceWidgets;

// Canvas units, on the game interface's reference resolution.
constexpr float SHEET_WIDTH = 920.f;
constexpr float SHEET_HEIGHT = 820.f;
constexpr float HEADER_HEIGHT = 170.f;
constexpr float PADDING = 60.f;
constexpr float BUTTON_HEIGHT = 130.f;
// The sign-in page is the SDK's, not the game's: light, with a blue header and blue action.
constexpr Rgba SHEET = Rgba::FromHex(0xF5F6F8);
constexpr Rgba SHEET_TEXT = Rgba::FromHex(0x1C1E21);
constexpr Rgba SHEET_MUTED = Rgba::FromHex(0x606770);
constexpr Rgba BLUE = Rgba::FromHex(0x2D6CDF);
constexpr Rgba BLUE_DEEP = Rgba::FromHex(0x1F55B8);
constexpr Rgba CANCEL = Rgba::FromHex(0xE4E6EB);
constexpr Rgba CANCEL_DEEP = Rgba::FromHex(0xCDD0D6);

std::string Readable(const std::string& permission) {
  if (permission == IFacebookSdk::PUBLIC_PROFILE) return "your public profile (name and profile picture)";
  if (permission == "email") return "your email address";
  return permission;
}


void Action(Transform* parent, const char* name, float y, const std::string& label, Rgba top, Rgba deep, Rgba text,
            std::function<void()> onClick) {
  RectTransform* rect = W::Widget(name, parent, {0.5f, 0.5f}, {0.f, y}, {SHEET_WIDTH - 2 * PADDING, BUTTON_HEIGHT});
  Image* image = W::AddImage(rect, GameArt::Pill(top, deep));
  W::AddLabel(rect, "Label", label, 52.f, text)->raycastTarget = false;
  W::AddButton(rect, image, std::move(onClick));
}

}  // namespace

void FacebookLoginView::BuildCanvas(float referenceWidth, float referenceHeight) {
  GameObject* root = GameObject::Create("FacebookLogin");
  InterfaceWidgets::MakeCanvas(root, CANVAS_ORDER, {referenceWidth, referenceHeight});
  canvas_ = root;
}

bool FacebookLoginView::Shown(const DesktopFacebookSdk* sdk, std::uint64_t revision) const {
  const DesktopFacebookSdk* shown = shownSdk_.expired() ? nullptr : shownSdkAddress_;
  return sdk == shown && revision == shownRevision_;
}

FrameDue FacebookLoginView::UpdateDue() const {
  const auto sdk = sdk_.Get(IFacebookSdk::Generation(), [] { return IFacebookSdk::Current(); });
  const std::uint64_t revision = sdk ? sdk->Revision() : 0;
  return Shown(sdk.get(), revision) ? FrameDue::Never() : FrameDue::Now();
}

void FacebookLoginView::Update() {
  const auto sdk = sdk_.Get(IFacebookSdk::Generation(), [] { return IFacebookSdk::Current(); });
  const std::uint64_t revision = sdk ? sdk->Revision() : 0;
  if (Shown(sdk.get(), revision)) return;
  shownSdk_ = sdk;
  shownSdkAddress_ = sdk.get();
  shownRevision_ = revision;
  Rebuild(sdk.get());
}

void FacebookLoginView::Rebuild(DesktopFacebookSdk* sdk) {
  // The old dialog goes at once, before another of the same name is made. dialog_ is cleared
  // because the early return below puts nothing in its place.
  if (GameObject* old = dialog_.Get()) Object::DestroyImmediate(old);
  dialog_ = nullptr;
  GameObject* canvas = canvas_.Get();
  const auto permissions = sdk ? sdk->PendingLogin() : std::nullopt;
  if (canvas == nullptr || !permissions) return;

  RectTransform* dialog = W::Stretch("FacebookLoginDialog", canvas->transform());
  // Modal: the backdrop takes every press.
  W::AddImage(dialog, GameArt::Plain(), GameArt::BACKDROP);
  dialog_ = dialog->gameObject();
  RectTransform* sheet = W::Widget("Sheet", dialog, {0.5f, 0.5f}, {0.f, 0.f}, {SHEET_WIDTH, SHEET_HEIGHT});
  W::AddImage(sheet, GameArt::RoundedBox(SHEET, 0.06f));
  RectTransform* header = W::Widget("Header", sheet, {0.5f, 1.f}, {0.f, -HEADER_HEIGHT / 2}, {SHEET_WIDTH, HEADER_HEIGHT});
  W::AddImage(header, GameArt::RoundedBox(BLUE, 0.3f))->raycastTarget = false;
  W::AddFittedLine(header, "Title", {0.f, 0.f}, {SHEET_WIDTH - 2 * PADDING, 90.f}, "Log in with Facebook", 60.f, GameArt::TEXT, FontStyle::Bold);

  const float inner = SHEET_WIDTH - 2 * PADDING;
  W::AddFittedLine(sheet, "Asks", {0.f, 160.f}, {inner, 70.f}, "sixths would like to use", 48.f, SHEET_TEXT, FontStyle::Bold);
  // The public profile comes first whether or not it was asked for, and the loop skips it so that
  // it isn't listed twice: "email", "public_profile" becomes the profile, then the email address.
  std::vector<std::string> asked = {IFacebookSdk::PUBLIC_PROFILE};
  for (const auto& permission : *permissions) {
    if (permission != IFacebookSdk::PUBLIC_PROFILE) asked.push_back(permission);
  }
  float y = 80.f;
  // The lines sit at 80, 16 and -48. A fourth at -112 would cover -82 to -142 and run into the
  // Continue button, whose top edge is at -150 + 65 = -85, hence the limit of 3.
  for (std::size_t i = 0; i < asked.size() && i < 3; ++i, y -= 64.f) {
    W::AddFittedLine(sheet, "Permission" + std::to_string(i), {0.f, y}, {inner, 60.f}, Readable(asked[i]), 40.f, SHEET_MUTED);
  }
  // Weak, so that the dialog's handlers don't keep the SDK alive; a press after it has gone does
  // nothing.
  const std::weak_ptr<DesktopFacebookSdk> weak = shownSdk_;
  Action(sheet, CONTINUE_BUTTON, -150.f, "Continue", BLUE, BLUE_DEEP, GameArt::TEXT, [weak] {
    if (auto live = weak.lock()) live->AnswerLogin(DesktopFacebookSdk::LoginOutcome::Accept);
  });
  Action(sheet, CANCEL_BUTTON, -310.f, "Cancel", CANCEL, CANCEL_DEEP, SHEET_TEXT, [weak] {
    if (auto live = weak.lock()) live->AnswerLogin(DesktopFacebookSdk::LoginOutcome::Cancel);
  });
}

}  // namespace sixths
