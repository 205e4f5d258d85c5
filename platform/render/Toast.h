// Short messages over the screen, one at a time: each is queued with its display time; when none is
// showing, the oldest is put up (its background as wide as the text plus BACKGROUND_PADDING, the
// animator's SHOW_FLAG set), taken down after its time (the flag cleared) and NEXT_DELAY later the
// next one goes up. Times are game seconds.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace sixths {

class Animator;
class RectTransform;
class Text;

class Toast : public Behaviour {
 public:
  static constexpr const char* SHOW_FLAG = "show";
  static constexpr float BACKGROUND_PADDING = 30.f;
  static constexpr float NEXT_DELAY = 1.f;
  // The average advance of a glyph of the interface faces, in ems: the width the background is
  // sized to without asking the window for a measurement.
  static constexpr float GLYPH_WIDTH_EM = 0.6f;

  Toast() = default;
  Toast(const Toast&) = default;

  Ref<Animator> animator;
  Ref<RectTransform> background;
  Ref<Text> label;

  void Show(std::string message, float seconds);
  // The message up now, or empty.
  [[nodiscard]] const std::string& current() const { return current_; }
  [[nodiscard]] bool IsShowing() const { return showing_; }
  [[nodiscard]] std::size_t queued() const { return queue_.size(); }
  // Canvas units a single line of `text` takes at `fontSize`.
  [[nodiscard]] static float TextWidth(const std::string& text, int fontSize);

 protected:
  void Update() override;
  [[nodiscard]] FrameDue UpdateDue() const override;

 private:
  struct Message {
    std::string text;
    float seconds = 0.f;
  };
  void PutUp(Message message);
  void TakeDown();

  std::deque<Message> queue_;
  std::string current_;
  bool showing_ = false;
  // Seconds left on the message up now, or of the pause before the next one.
  float remaining_ = 0.f;
  bool pausing_ = false;
};

}  // namespace sixths
