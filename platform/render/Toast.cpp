/*
 * A message moves through showing and pausing back to idle, with remaining_ as the countdown for
 * both timed states. Show puts a message up directly only when idle; otherwise it waits in the
 * queue until Update ends the pause. The pause also runs when the queue is empty, so a message
 * that arrives during it still waits.
 */
#include "platform/render/Toast.h"

#include <utility>

#include "platform/engine/Time.h"
#include "platform/render/Animator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sixths {

void Toast::Show(std::string message, float seconds) {
  queue_.push_back(Message{std::move(message), seconds});
  if (!showing_ && !pausing_) {
    // When idle the queue was empty before the push, so the front is the message just added.
    Message next = std::move(queue_.front());
    queue_.pop_front();
    PutUp(std::move(next));
  }
}

float Toast::TextWidth(const std::string& text, int fontSize) {
  int glyphs = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++glyphs;  // code points, not UTF-8 continuation bytes
  }
  // Five characters at font size 20 give 5 × 20 × 0.6 = 60 units, and PutUp then makes the
  // background 90 wide.
  return static_cast<float>(glyphs) * static_cast<float>(fontSize) * GLYPH_WIDTH_EM;
}

FrameDue Toast::UpdateDue() const { return showing_ || pausing_ ? FrameDue::Now() : FrameDue::Never(); }

void Toast::Update() {
  if (!showing_ && !pausing_) return;
  remaining_ -= Time::deltaTime();
  if (remaining_ > 0.f) return;
  if (showing_) {
    TakeDown();
    return;
  }
  pausing_ = false;
  if (queue_.empty()) return;
  Message next = std::move(queue_.front());
  queue_.pop_front();
  PutUp(std::move(next));
}

void Toast::PutUp(Message message) {
  current_ = std::move(message.text);
  showing_ = true;
  remaining_ = message.seconds;
  if (Text* text = label.Get()) {
    text->text = current_;
    if (RectTransform* rect = background.Get()) {
      const Vector2 size = rect->sizeDelta();
      rect->SetSizeDelta({TextWidth(current_, text->fontSize) + BACKGROUND_PADDING, size.y});
    }
  }
  if (Animator* anim = animator.Get()) anim->SetBool(SHOW_FLAG, true);
}

void Toast::TakeDown() {
  showing_ = false;
  current_.clear();
  if (Animator* anim = animator.Get()) anim->SetBool(SHOW_FLAG, false);
  pausing_ = true;
  remaining_ = NEXT_DELAY;
}

}  // namespace sixths
