/*
 * Stands in for a window with a stored size and an event queue. Polling drains the queue in
 * arrival order and applies resizes on the way, text is measured by arithmetic, and a screenshot
 * request is answered at once with an error.
 */
#include "platform/render/NullRenderBackend.h"

namespace sixths {
namespace {
constexpr float GLYPH_WIDTH_EM = 0.6f;
constexpr float LINE_HEIGHT_EM = 1.2f;
}  // namespace

Result<void> NullRenderBackend::Open(const WindowOptions& options) {
  if (options.headlessWidth <= 0 || options.headlessHeight <= 0) {
    return Error{"the headless screen size must be positive"};
  }
  size_ = PixelSize{options.headlessWidth, options.headlessHeight};
  return {};
}

void NullRenderBackend::PollEvents(std::vector<PlatformEvent>& out) {
  while (!queued_.empty()) {
    const PlatformEvent event = queued_.front();
    queued_.pop_front();
    // The size changes on delivery, so OutputSize keeps the old value while a resize is still
    // queued.
    if (event.type == PlatformEventType::Resized) size_ = event.size;
    out.push_back(event);
  }
}

PixelSize NullRenderBackend::MeasureText(std::string_view text, float pixelSize, FontWeight) {
  int glyphs = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++glyphs;  // count code points, not UTF-8 continuation bytes
  }
  // Adding 0.5 rounds to the nearest pixel: five characters at size 20 measure 60 by 24.
  return PixelSize{static_cast<int>(static_cast<float>(glyphs) * pixelSize * GLYPH_WIDTH_EM + 0.5f),
                   static_cast<int>(pixelSize * LINE_HEIGHT_EM + 0.5f)};
}

ScreenshotResult NullRenderBackend::RequestScreenshot(const std::string&) {
  std::promise<Result<void>> failed;
  // The promise is fulfilled before its future is shared, so a caller waiting on the result does
  // not block.
  failed.set_value(Error{std::string(SCREENSHOT_ERROR)});
  return failed.get_future().share();
}

void NullRenderBackend::QueueEvent(const PlatformEvent& event) { queued_.push_back(event); }

}  // namespace sixths
