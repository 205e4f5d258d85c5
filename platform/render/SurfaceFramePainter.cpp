#include "platform/render/SurfaceFramePainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Debug.h"
#include "platform/render/TextFitter.h"

namespace sixths {
namespace {

constexpr float ANGLE_EPSILON = 0.01f;
// Scaled text snaps to this many pixels of font size, so a text popping in renders a few sizes only.
constexpr int SCALED_TEXT_STEP = 2;

bool IsNoRotation(float degrees) {
  const float d = std::fmod(std::abs(degrees), 360.0f);
  return d < ANGLE_EPSILON || 360.0f - d < ANGLE_EPSILON;
}

bool IsXrgb(const SDL_Surface* surface) {
  const Uint32 f = surface->format->format;
  return f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

SurfaceFramePainter::SurfaceFramePainter(SDL_Window* window, FontLibrary& fonts) : window_(window), texts_(fonts) {}

SurfaceFramePainter::~SurfaceFramePainter() {
  if (ownSurface_) SDL_FreeSurface(ownSurface_);
}

bool SurfaceFramePainter::AcquireTarget() {
  // The surface is remade by SDL after a resize; asking each frame picks up the new one.
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) {
    canvas_.SetTarget(nullptr, 0, 0, 0);
    return false;
  }
  if (IsXrgb(surface_)) {
    if (SDL_MUSTLOCK(surface_)) locked_ = SDL_LockSurface(surface_) == 0;
    canvas_.SetTarget(static_cast<std::uint32_t*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch / 4);
    return true;
  }
  if (ownSurface_ == nullptr || ownSurface_->w != surface_->w || ownSurface_->h != surface_->h) {
    if (ownSurface_) SDL_FreeSurface(ownSurface_);
    ownFrame_.assign(static_cast<std::size_t>(surface_->w) * static_cast<std::size_t>(surface_->h), 0u);
    ownSurface_ = SDL_CreateRGBSurfaceWithFormatFrom(ownFrame_.data(), surface_->w, surface_->h, 32, surface_->w * 4,
                                                     SDL_PIXELFORMAT_RGB888);
  }
  canvas_.SetTarget(ownFrame_.data(), surface_->w, surface_->h, surface_->w);
  return true;
}

void SurfaceFramePainter::Begin(Rgba clear, long long frame) {
  frame_ = frame;
  sprites_.BeginFrame(frame);
  clearPending_ = AcquireTarget();
  clear_ = Rgba{clear.r, clear.g, clear.b, 255};
}

void SurfaceFramePainter::ClearIfPending(const PixelRect* opaqueCover) {
  if (!clearPending_) return;
  clearPending_ = false;
  const PixelBox all{0, 0, canvas_.Width(), canvas_.Height()};
  if (opaqueCover && canvas_.Clip().left == 0 && canvas_.Clip().top == 0 && canvas_.Clip().right == all.right &&
      canvas_.Clip().bottom == all.bottom) {
    const PixelBox covered = PixelBox::Covering(*opaqueCover);
    if (covered.left <= 0 && covered.top <= 0 && covered.right >= all.right && covered.bottom >= all.bottom) return;
  }
  const PixelBox clip = canvas_.Clip();
  canvas_.ClearClip();
  canvas_.FillRect(PixelRect{0, 0, static_cast<float>(all.right), static_cast<float>(all.bottom)}, clear_);
  canvas_.SetClip(clip);
}

void SurfaceFramePainter::FillRect(const PixelRect& rect, Rgba color) {
  ClearIfPending(color.a == 255 ? &rect : nullptr);
  canvas_.FillRect(rect, color);
}

void SurfaceFramePainter::FillGradient(const PixelRect& rect, Rgba top, Rgba bottom) {
  ClearIfPending(top.a == 255 && bottom.a == 255 ? &rect : nullptr);
  canvas_.FillGradient(rect, top, bottom);
}

void SurfaceFramePainter::DrawSprite(const Sprite& sprite, const SpriteDraw& draw) {
  ClearIfPending(nullptr);
  const ShapeDesc& shape = sprite.shape;
  const bool turned = !shape.IsRotationInvariant() && !IsNoRotation(draw.rotationDegrees);
  if (shape.kind == ShapeKind::Rect && draw.fill.method == FillMethod::None && !turned) {
    canvas_.FillRect(PixelRect{draw.center.x - draw.width / 2, draw.center.y - draw.height / 2, draw.width, draw.height},
                     shape.fill.Times(draw.tint));
    return;
  }
  SpriteTextureKey key;
  key.shape = shape;
  key.width = std::max(1, static_cast<int>(std::lround(draw.width)));
  key.height = std::max(1, static_cast<int>(std::lround(draw.height)));
  key.fill = draw.fill;
  key.tint = Rgba{draw.tint.r, draw.tint.g, draw.tint.b, 255};
  if (turned) {
    const int angle = SpriteTextureCache::QuantizeAngleTenths(draw.rotationDegrees);
    if (!IsRestingAngle(key, angle)) {
      const SpriteBitmapCache::Found upright = sprites_.Get(key);
      if (upright.bitmap == nullptr || upright.bitmap->IsEmpty()) return;
      const PixelPoint pivot{static_cast<float>(upright.boxWidth) / 2 - static_cast<float>(upright.bitmap->Left()),
                             static_cast<float>(upright.boxHeight) / 2 - static_cast<float>(upright.bitmap->Top())};
      canvas_.BlitRotated(*upright.bitmap, pivot, draw.center, draw.rotationDegrees, draw.tint.a);
      return;
    }
    key.angleTenths = angle;
  }
  const SpriteBitmapCache::Found found = sprites_.Get(key);
  if (found.bitmap == nullptr || found.bitmap->IsEmpty()) return;
  const SpanBitmap& bitmap = *found.bitmap;
  if (!found.stretched) {
    const int boxX = static_cast<int>(std::lround(draw.center.x - static_cast<float>(key.width) / 2));
    const int boxY = static_cast<int>(std::lround(draw.center.y - static_cast<float>(key.height) / 2));
    canvas_.Blit(bitmap, boxX + bitmap.Left(), boxY + bitmap.Top(), draw.tint.a);
    return;
  }
  const float sx = draw.width / static_cast<float>(found.boxWidth);
  const float sy = draw.height / static_cast<float>(found.boxHeight);
  const PixelRect destination{draw.center.x - draw.width / 2 + static_cast<float>(bitmap.Left()) * sx,
                              draw.center.y - draw.height / 2 + static_cast<float>(bitmap.Top()) * sy,
                              static_cast<float>(bitmap.Width()) * sx, static_cast<float>(bitmap.Height()) * sy};
  canvas_.BlitScaled(bitmap, destination, draw.tint.a);
}

bool SurfaceFramePainter::IsRestingAngle(const SpriteTextureKey& unturned, int angleTenths) {
  Angles& seen = angles_[unturned];
  if (seen.frame != frame_) {
    seen.before = seen.frame == frame_ - 1 ? std::move(seen.now) : std::vector<int>{};
    seen.now.clear();
    seen.frame = frame_;
  }
  seen.now.push_back(angleTenths);
  return std::find(seen.before.begin(), seen.before.end(), angleTenths) != seen.before.end();
}

void SurfaceFramePainter::DrawText(const TextDraw& text) {
  ClearIfPending(nullptr);
  // Scaled text is laid out in the scaled box at the scaled font size: crisp at every size.
  TextDraw scaled = text;
  if (text.scale != 1.0f) {
    const PixelPoint c = text.box.Center();
    scaled.box = PixelRect{c.x - text.box.width * text.scale / 2, c.y - text.box.height * text.scale / 2,
                           text.box.width * text.scale, text.box.height * text.scale};
    const float size = text.pixelSize * text.scale;
    scaled.pixelSize = std::max(1.0f, std::round(size / SCALED_TEXT_STEP) * SCALED_TEXT_STEP);
    scaled.scale = 1.0f;
  }
  const int wrap = scaled.wrap ? std::max(1, static_cast<int>(scaled.box.width)) : 0;
  const Rgba colour{text.color.r, text.color.g, text.color.b, 255};
  const int size = TextFitter::FitSize(scaled, [&](int s) {
    const SpanBitmap* b = texts_.Get(scaled.text, s, scaled.weight, wrap, colour, frame_);
    return b ? PixelSize{b->Width(), b->Height()} : PixelSize{};
  });
  const SpanBitmap* bitmap = texts_.Get(scaled.text, size, scaled.weight, wrap, colour, frame_);
  if (bitmap == nullptr) return;
  const PixelRect placed = TextFitter::Place(scaled, PixelSize{bitmap->Width(), bitmap->Height()});
  canvas_.Blit(*bitmap, static_cast<int>(std::lround(placed.x)), static_cast<int>(std::lround(placed.y)), text.color.a);
}

void SurfaceFramePainter::SetClip(const PixelRect* clip) {
  if (clip == nullptr) {
    canvas_.ClearClip();
    return;
  }
  const int left = static_cast<int>(std::floor(clip->x));
  const int top = static_cast<int>(std::floor(clip->y));
  canvas_.SetClip(PixelBox{left, top, static_cast<int>(std::ceil(clip->x + clip->width)),
                           static_cast<int>(std::ceil(clip->y + clip->height))});
}

bool SurfaceFramePainter::ReadPixels(std::vector<std::uint32_t>& pixels, PixelSize size) {
  ClearIfPending(nullptr);
  if (canvas_.Pixels() == nullptr || size.width != canvas_.Width() || size.height != canvas_.Height()) return false;
  pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  for (int y = 0; y < size.height; ++y) {
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width),
                canvas_.Pixels() + static_cast<std::ptrdiff_t>(y) * canvas_.Pitch(), static_cast<std::size_t>(size.width) * 4);
  }
  return true;
}

void SurfaceFramePainter::Present() {
  ClearIfPending(nullptr);
  if (surface_ == nullptr) return;
  if (locked_) {
    SDL_UnlockSurface(surface_);
    locked_ = false;
  }
  if (!IsXrgb(surface_) && ownSurface_) SDL_BlitSurface(ownSurface_, nullptr, surface_, nullptr);
  SDL_UpdateWindowSurface(window_);
}

PixelSize SurfaceFramePainter::OutputSize() {
  int w = 0;
  int h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return {w, h};
}

void SurfaceFramePainter::Trim(long long frame) {
  std::erase_if(angles_, [frame](const auto& entry) { return frame - entry.second.frame > SpriteBitmapCache::UNUSED_FRAMES; });
  sprites_.Trim(frame);
  texts_.Trim(frame);
}

}  // namespace sixths
