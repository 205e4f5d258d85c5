// Draws the desktop popup plugin's top popup as a modal dialog on its own canvas, above the game:
// a dimmed backdrop that takes every press, a panel with the title, the message and one button per
// choice. A button press closes the popup through the plugin, which runs that button's callback.
// GameScene adds one to the scene; it rebuilds its widgets only when the plugin's revision changes.
#pragma once

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace sixths {

class DesktopNativePopups;
class GameObject;

class NativePopupView : public Behaviour {
 public:
  // The system's dialogs lie over everything the game draws, the VPN gate's overlay (32767) included,
  // so that its popups can be answered.
  static constexpr int CANVAS_ORDER = 40000;

  explicit NativePopupView(DesktopNativePopups& popups) : popups_(&popups) {}
  NativePopupView(const NativePopupView& other) : Behaviour(other), popups_(other.popups_) {}

  // Builds the canvas this view draws on; call once after adding the view.
  void BuildCanvas(float referenceWidth, float referenceHeight);

 protected:
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;

 private:
  void Rebuild();

  DesktopNativePopups* popups_;
  Ref<GameObject> canvas_;
  Ref<GameObject> dialog_;
  std::uint64_t shownRevision_ = 0;
};

}  // namespace sixths
