#include "platform/render/SoftwareCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace sixths {
namespace {

constexpr std::uint32_t OPAQUE = 0xFF000000u;

// All four channels of a premultiplied pixel times alpha / 256 (alpha 0..256).
inline std::uint32_t Scale(std::uint32_t p, std::uint32_t alpha) {
  const std::uint32_t rb = ((p & 0x00FF00FFu) * alpha >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = (((p >> 8) & 0x00FF00FFu) * alpha) & 0xFF00FF00u;
  return ag | rb;
}

// Premultiplied source over an opaque destination.
inline std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
  const std::uint32_t inverse = 256 - (src >> 24);
  const std::uint32_t rb = ((dst & 0x00FF00FFu) * inverse >> 8) & 0x00FF00FFu;
  const std::uint32_t g = ((dst & 0x0000FF00u) * inverse >> 8) & 0x0000FF00u;
  return ((src & 0x00FFFFFFu) + rb + g) | OPAQUE;
}

// Channel-wise a + (b - a) × t / 256 for premultiplied pixels, t in 0..256.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
  const std::uint32_t rbA = a & 0x00FF00FFu, rbB = b & 0x00FF00FFu;
  const std::uint32_t agA = (a >> 8) & 0x00FF00FFu, agB = (b >> 8) & 0x00FF00FFu;
  const std::uint32_t rb = ((rbA * (256 - t) + rbB * t) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = (agA * (256 - t) + agB * t) & 0xFF00FF00u;
  return ag | rb;
}

inline std::uint32_t Premultiplied(Rgba c) {
  const std::uint32_t a = c.a;
  return a << 24 | (c.r * a / 255) << 16 | (c.g * a / 255) << 8 | (c.b * a / 255);
}

}  // namespace

PixelBox PixelBox::Intersect(const PixelBox& o) const {
  return PixelBox{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
}

PixelBox PixelBox::Covering(const PixelRect& r) {
  return PixelBox{static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                  static_cast<int>(std::lround(r.x + r.width)), static_cast<int>(std::lround(r.y + r.height))};
}

void SoftwareCanvas::SetTarget(std::uint32_t* pixels, int width, int height, int pitchPixels) {
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  pitch_ = pitchPixels;
  ClearClip();
}

void SoftwareCanvas::SetClip(const PixelBox& clip) { clip_ = clip.Intersect(PixelBox{0, 0, width_, height_}); }

void SoftwareCanvas::ClearClip() { clip_ = PixelBox{0, 0, width_, height_}; }

void SoftwareCanvas::FillRow(std::uint32_t* row, int from, int to, Rgba color) {
  if (color.a == 255) {
    // wchar_t is 32 bits here, and the C library's wmemset is vectorised.
    static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
    const std::uint32_t value = OPAQUE | static_cast<std::uint32_t>(color.r) << 16 | static_cast<std::uint32_t>(color.g) << 8 | color.b;
    wchar_t fill;
    std::memcpy(&fill, &value, sizeof fill);
    std::wmemset(reinterpret_cast<wchar_t*>(row + from), fill, static_cast<std::size_t>(to - from));
    return;
  }
  const std::uint32_t src = Premultiplied(color);
  for (int x = from; x < to; ++x) row[x] = Over(src, row[x]);
}

void SoftwareCanvas::FillRect(const PixelRect& rect, Rgba color) {
  if (pixels_ == nullptr || color.a == 0) return;
  const PixelBox box = PixelBox::Covering(rect).Intersect(clip_);
  for (int y = box.top; y < box.bottom; ++y) FillRow(pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_, box.left, box.right, color);
}

void SoftwareCanvas::FillGradient(const PixelRect& rect, Rgba top, Rgba bottom) {
  if (pixels_ == nullptr) return;
  const PixelBox covered = PixelBox::Covering(rect);
  const PixelBox box = covered.Intersect(clip_);
  const float span = static_cast<float>(std::max(covered.bottom - covered.top - 1, 1));
  for (int y = box.top; y < box.bottom; ++y) {
    const Rgba c = top.Lerp(bottom, static_cast<float>(y - covered.top) / span);
    FillRow(pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_, box.left, box.right, c);
  }
}

void SoftwareCanvas::Blit(const SpanBitmap& bitmap, int x, int y, std::uint8_t alpha) {
  if (pixels_ == nullptr || alpha == 0 || bitmap.IsEmpty()) return;
  const int firstRow = std::max(0, clip_.top - y);
  const int lastRow = std::min(bitmap.Height(), clip_.bottom - y);
  const std::uint32_t scale = static_cast<std::uint32_t>(alpha) + 1;
  for (int row = firstRow; row < lastRow; ++row) {
    std::uint32_t* dst = pixels_ + static_cast<std::ptrdiff_t>(y + row) * pitch_;
    const std::uint32_t* src = bitmap.Row(row);
    for (const SpanBitmap::Run* run = bitmap.RunsBegin(row); run != bitmap.RunsEnd(row); ++run) {
      const int from = std::max(x + static_cast<int>(run->x), clip_.left);
      const int to = std::min(x + static_cast<int>(run->x + run->length), clip_.right);
      if (from >= to) continue;
      const std::uint32_t* s = src + (from - x);
      if (run->opaque && alpha == 255) {
        std::memcpy(dst + from, s, static_cast<std::size_t>(to - from) * 4);
      } else if (alpha == 255) {
        for (int i = from; i < to; ++i) dst[i] = Over(*s++, dst[i]);
      } else {
        for (int i = from; i < to; ++i) dst[i] = Over(Scale(*s++, scale), dst[i]);
      }
    }
  }
}

void SoftwareCanvas::BlitScaled(const SpanBitmap& bitmap, const PixelRect& destination, std::uint8_t alpha) {
  if (pixels_ == nullptr || alpha == 0 || bitmap.IsEmpty() || destination.width <= 0 || destination.height <= 0) return;
  const PixelBox box = PixelBox::Covering(destination).Intersect(clip_);
  const float sx = static_cast<float>(bitmap.Width()) / destination.width;
  const float sy = static_cast<float>(bitmap.Height()) / destination.height;
  const std::uint32_t scale = static_cast<std::uint32_t>(alpha) + 1;
  for (int y = box.top; y < box.bottom; ++y) {
    const int row = std::clamp(static_cast<int>((static_cast<float>(y) + 0.5f - destination.y) * sy), 0, bitmap.Height() - 1);
    const std::uint32_t* src = bitmap.Row(row);
    std::uint32_t* dst = pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_;
    for (int x = box.left; x < box.right; ++x) {
      const int col = std::clamp(static_cast<int>((static_cast<float>(x) + 0.5f - destination.x) * sx), 0, bitmap.Width() - 1);
      const std::uint32_t p = alpha == 255 ? src[col] : Scale(src[col], scale);
      if ((p >> 24) != 0) dst[x] = Over(p, dst[x]);
    }
  }
}

void SoftwareCanvas::BlitRotated(const SpanBitmap& bitmap, PixelPoint pivot, PixelPoint centre, float degrees,
                                 std::uint8_t alpha) {
  if (pixels_ == nullptr || alpha == 0 || bitmap.IsEmpty()) return;
  const float radians = degrees * 3.14159265358979f / 180.f;
  // Screen y points down, so a counter-clockwise turn on screen is clockwise in these coordinates.
  const float c = std::cos(radians), s = std::sin(radians);
  const float w = static_cast<float>(bitmap.Width()), h = static_cast<float>(bitmap.Height());
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const PixelPoint corner : {PixelPoint{0, 0}, PixelPoint{w, 0}, PixelPoint{0, h}, PixelPoint{w, h}}) {
    const float dx = corner.x - pivot.x, dy = corner.y - pivot.y;
    const float x = centre.x + dx * c + dy * s;
    const float y = centre.y - dx * s + dy * c;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  const PixelBox box = PixelBox{static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)),
                                static_cast<int>(std::ceil(maxX)), static_cast<int>(std::ceil(maxY))}
                           .Intersect(clip_);
  const std::uint32_t scale = static_cast<std::uint32_t>(alpha) + 1;
  const int bw = bitmap.Width(), bh = bitmap.Height();
  auto texel = [&](int x, int y) -> std::uint32_t {
    return (x < 0 || y < 0 || x >= bw || y >= bh) ? 0u : bitmap.Row(y)[x];
  };
  for (int y = box.top; y < box.bottom; ++y) {
    std::uint32_t* dst = pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_;
    for (int x = box.left; x < box.right; ++x) {
      // The frame pixel's centre taken back into the bitmap.
      const float dx = static_cast<float>(x) + 0.5f - centre.x, dy = static_cast<float>(y) + 0.5f - centre.y;
      const float u = pivot.x + dx * c - dy * s - 0.5f;
      const float v = pivot.y + dx * s + dy * c - 0.5f;
      const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
      if (x0 < -1 || y0 < -1 || x0 >= bw || y0 >= bh) continue;
      const std::uint32_t fx = static_cast<std::uint32_t>((u - static_cast<float>(x0)) * 256.f);
      const std::uint32_t fy = static_cast<std::uint32_t>((v - static_cast<float>(y0)) * 256.f);
      const std::uint32_t top = Lerp(texel(x0, y0), texel(x0 + 1, y0), fx);
      const std::uint32_t bottom = Lerp(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), fx);
      std::uint32_t p = Lerp(top, bottom, fy);
      if (alpha != 255) p = Scale(p, scale);
      if ((p >> 24) != 0) dst[x] = Over(p, dst[x]);
    }
  }
}

}  // namespace sixths
