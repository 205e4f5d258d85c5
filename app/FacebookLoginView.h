// Draws the social SDK stand-in's sign-in dialog while a login waits for the player: a light sheet
// over everything the game draws, saying what the game asks for, with Continue and Cancel. A press
// answers the login through the SDK, which ends it on the next frame. KitServices adds one to the
// scene; it rebuilds its widgets only when the SDK's login revision changes.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ServiceSlot.h"

namespace sixths {

class DesktopFacebookSdk;
class GameObject;

class FacebookLoginView : public Behaviour {
 public:
  // Above the game and the native popups (40000), below the test ads (40010): the SDK's own screen
  // covers the game the way a sign-in activity does.
  static constexpr int CANVAS_ORDER = 40005;
  static constexpr const char* CONTINUE_BUTTON = "FacebookContinueButton";
  static constexpr const char* CANCEL_BUTTON = "FacebookCancelButton";

  FacebookLoginView() = default;
  FacebookLoginView(const FacebookLoginView& other) = default;

  // Builds the canvas this view draws on; call once after adding the view.
  void BuildCanvas(float referenceWidth, float referenceHeight);

 protected:
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;

 private:
  void Rebuild(DesktopFacebookSdk* sdk);

  Ref<GameObject> canvas_;
  Ref<GameObject> dialog_;
  // The SDK shown, weakly, and its address: comparing with the one now needs no lock, only whether
  // the shown one still lives.
  std::weak_ptr<DesktopFacebookSdk> shownSdk_;
  const DesktopFacebookSdk* shownSdkAddress_ = nullptr;
  [[nodiscard]] bool Shown(const DesktopFacebookSdk* sdk, std::uint64_t revision) const;
  std::uint64_t shownRevision_ = 0;
  CachedService<DesktopFacebookSdk> sdk_;
};

}  // namespace sixths
