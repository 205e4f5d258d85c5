#include "platform/render/SurfaceFramePainter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/engine/Debug.h"
#include "platform/render/TextFitter.h"

namespace sixths {
namespace {

constexpr float ANGLE_EPSILON = 0.01f;
// Scaled text snaps to this many pixels of font size, so a text popping in renders a few sizes only.
constexpr int SCALED_TEXT_STEP = 2;

// Accepts angles just below a full turn as well as just above zero: 359.995 is 0.005 away from 360
// and counts as unturned.
bool IsNoRotation(float degrees) {
  const float d = std::fmod(std::abs(degrees), 360.0f);
  return d < ANGLE_EPSILON || 360.0f - d < ANGLE_EPSILON;
}

// The two formats keep red, green and blue in the same bits and differ only in the top byte, so
// the canvas can write either one directly.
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
    // SDL gives the pitch in bytes while the canvas counts 32-bit pixels, hence the division by 4.
    canvas_.SetTarget(static_cast<std::uint32_t*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch / 4);
    return true;
  }
  if (ownSurface_ == nullptr || ownSurface_->w != surface_->w || ownSurface_->h != surface_->h) {
    if (ownSurface_) SDL_FreeSurface(ownSurface_);
    ownFrame_.assign(static_cast<std::size_t>(surface_->w) * static_cast<std::size_t>(surface_->h), 0u);
    // This surface wraps the memory of ownFrame_ without copying it. The vector must therefore not
    // be resized while the surface exists, which is why the old surface is freed before the
    // assign.
    ownSurface_ = SDL_CreateRGBSurfaceWithFormatFrom(ownFrame_.data(), surface_->w, surface_->h, 32, surface_->w * 4,
                                                     SDL_PIXELFORMAT_RGB888);
  }
  canvas_.SetTarget(ownFrame_.data(), surface_->w, surface_->h, surface_->w);
  return true;
}

void SurfaceFramePainter::Begin(Rgba clear, long long frame) {
  frame_ = frame;
  sprites_.BeginFrame(frame);
  AcquireTarget();
  // The clear colour is not an operation in the list, so comparing lists would miss a change of
  // it; Begin compares it separately and asks for a full redraw.
  clear_ = Rgba{clear.r, clear.g, clear.b, 255};
  // SDL makes a new surface after a resize; anything else about it is also a reason to start over.
  if (canvas_.Pixels() != lastPixels_ || canvas_.Width() != lastWidth_ || canvas_.Height() != lastHeight_ ||
      canvas_.Pitch() != lastPitch_ || clear_ != lastClear_) {
    redrawAll_ = true;
  }
  lastPixels_ = canvas_.Pixels();
  lastWidth_ = canvas_.Width();
  lastHeight_ = canvas_.Height();
  lastPitch_ = canvas_.Pitch();
  lastClear_ = clear_;
  // After the swap lastList_ holds the frame just finished, and frameList_ holds older operations
  // that must be cleared before recording starts.
  lastList_.Swap(frameList_);
  frameList_.Clear();
  finished_ = false;
}

// Stores the clip in force now, because drawing happens later in Finish, when the canvas clip has
// moved on. Cutting the bounds to the clip keeps hidden parts of an operation from counting as
// touched area.
void SurfaceFramePainter::Record(DrawOp op) {
  op.clip = canvas_.Clip();
  op.bounds = op.bounds.Intersect(op.clip);
  frameList_.Add(op);
}

void SurfaceFramePainter::FillRect(const PixelRect& rect, Rgba color) {
  if (color.a == 0) return;
  DrawOp op;
  op.kind = DrawOp::Kind::Fill;
  op.rect = rect;
  op.first = color;
  op.bounds = PixelBox::Covering(rect);
  Record(op);
}

void SurfaceFramePainter::FillGradient(const PixelRect& rect, Rgba top, Rgba bottom) {
  DrawOp op;
  op.kind = DrawOp::Kind::Gradient;
  op.rect = rect;
  op.first = top;
  op.second = bottom;
  op.bounds = PixelBox::Covering(rect);
  Record(op);
}

void SurfaceFramePainter::DrawSprite(const Sprite& sprite, const SpriteDraw& draw) {
  const ShapeDesc& shape = sprite.shape;
  const bool turned = !shape.IsRotationInvariant() && !IsNoRotation(draw.rotationDegrees);
  if (shape.kind == ShapeKind::Rect && draw.fill.method == FillMethod::None && !turned) {
    FillRect(PixelRect{draw.center.x - draw.width / 2, draw.center.y - draw.height / 2, draw.width, draw.height},
             shape.fill.Times(draw.tint));
    return;
  }
  SpriteTextureKey key;
  key.shape = shape;
  key.width = std::max(1, static_cast<int>(std::lround(draw.width)));
  key.height = std::max(1, static_cast<int>(std::lround(draw.height)));
  key.fill = draw.fill;
  key.tint = Rgba{draw.tint.r, draw.tint.g, draw.tint.b, 255};
  DrawOp op;
  op.alpha = draw.tint.a;
  if (turned) {
    const int angle = SpriteTextureCache::QuantizeAngleTenths(draw.rotationDegrees);
    if (!IsRestingAngle(key, angle)) {
      const SpriteBitmapCache::Found upright = sprites_.Get(key, IsMovingSize(key));
      if (upright.bitmap == nullptr || upright.bitmap->IsEmpty()) return;
      op.kind = DrawOp::Kind::BlitRotated;
      op.bitmap = upright.bitmap;
      op.bitmapSerial = upright.bitmap->Serial();
      op.pivot = PixelPoint{static_cast<float>(upright.boxWidth) / 2 - static_cast<float>(upright.bitmap->Left()),
                            static_cast<float>(upright.boxHeight) / 2 - static_cast<float>(upright.bitmap->Top())};
      op.centre = draw.center;
      op.degrees = draw.rotationDegrees;
      if (upright.stretched) op.scale = draw.width / static_cast<float>(upright.boxWidth);
      op.bounds = SoftwareCanvas::RotatedBounds(*op.bitmap, op.pivot, op.centre, op.degrees, op.scale);
      Record(op);
      return;
    }
    key.angleTenths = angle;
  }
  const SpriteBitmapCache::Found found = sprites_.Get(key, IsMovingSize(key));
  if (found.bitmap == nullptr || found.bitmap->IsEmpty()) return;
  const SpanBitmap& bitmap = *found.bitmap;
  op.bitmap = &bitmap;
  op.bitmapSerial = bitmap.Serial();
  if (!found.stretched) {
    const int boxX = static_cast<int>(std::lround(draw.center.x - static_cast<float>(key.width) / 2));
    const int boxY = static_cast<int>(std::lround(draw.center.y - static_cast<float>(key.height) / 2));
    op.kind = DrawOp::Kind::Blit;
    op.x = boxX + bitmap.Left();
    op.y = boxY + bitmap.Top();
    op.bounds = PixelBox{op.x, op.y, op.x + bitmap.Width(), op.y + bitmap.Height()};
    Record(op);
    return;
  }
  const float sx = draw.width / static_cast<float>(found.boxWidth);
  const float sy = draw.height / static_cast<float>(found.boxHeight);
  op.kind = DrawOp::Kind::BlitScaled;
  op.rect = PixelRect{draw.center.x - draw.width / 2 + static_cast<float>(bitmap.Left()) * sx,
                      draw.center.y - draw.height / 2 + static_cast<float>(bitmap.Top()) * sy,
                      static_cast<float>(bitmap.Width()) * sx, static_cast<float>(bitmap.Height()) * sy};
  op.bounds = PixelBox::Covering(op.rect);
  Record(op);
}

bool SurfaceFramePainter::IsRestingAngle(const SpriteTextureKey& unturned, int angleTenths) {
  Angles& seen = angles_[unturned];
  seen.StartFrame(frame_);
  long long since = frame_;
  for (const auto& [angle, from] : seen.before) {
    if (angle == angleTenths) since = from;
  }
  seen.now.emplace_back(angleTenths, since);
  const bool lattice = angleTenths % BAKED_ANGLE_STEP_TENTHS == 0;
  return frame_ - since >= (lattice ? LATTICE_RESTING_FRAMES : RESTING_FRAMES);
}

bool SurfaceFramePainter::IsMovingSize(const SpriteTextureKey& key) {
  SpriteTextureKey look = key;
  look.width = 0;
  look.height = 0;
  Sizes& seen = sizes_[look];
  seen.StartFrame(frame_);
  // A look that was not on screen the frame before is appearing, not changing size: its sizes count
  // as rested from the start.
  long long since = seen.before.empty() ? frame_ - SIZE_RESTING_FRAMES : frame_;
  for (const SizeSeen& size : seen.before) {
    if (size.width == key.width && size.height == key.height) since = size.since;
  }
  seen.now.push_back(SizeSeen{key.width, key.height, since});
  return frame_ - since < SIZE_RESTING_FRAMES;
}

void SurfaceFramePainter::DrawText(const TextDraw& text) {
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
    const CoverageBitmap* b = texts_.Get(scaled.text, s, scaled.weight, wrap, colour, frame_);
    return b ? PixelSize{b->Width(), b->Height()} : PixelSize{};
  });
  const CoverageBitmap* bitmap = texts_.Get(scaled.text, size, scaled.weight, wrap, colour, frame_);
  if (bitmap == nullptr) return;
  const PixelRect placed = TextFitter::Place(scaled, PixelSize{bitmap->Width(), bitmap->Height()});
  DrawOp op;
  op.kind = DrawOp::Kind::BlitCoverage;
  op.alpha = text.color.a;
  op.coverage = bitmap;
  op.bitmapSerial = bitmap->Serial();
  op.x = static_cast<int>(std::lround(placed.x));
  op.y = static_cast<int>(std::lround(placed.y));
  op.bounds = PixelBox{op.x, op.y, op.x + bitmap->Width(), op.y + bitmap->Height()};
  Record(op);
}

void SurfaceFramePainter::Finish() {
  if (finished_) return;
  finished_ = true;
  dirty_.Clear();
  if (canvas_.Pixels() == nullptr) return;
  const PixelBox all{0, 0, canvas_.Width(), canvas_.Height()};
  if (!redrawAll_) {
    frameList_.Differences(lastList_, dirty_);
    dirty_.Simplify();
    const long long frameArea = static_cast<long long>(all.right) * static_cast<long long>(all.bottom);
    // For a frame of 1000 by 500 pixels, changed boxes covering more than 300000 pixels turn into
    // one full redraw.
    if (static_cast<double>(dirty_.Area()) > FULL_REDRAW_SHARE * static_cast<double>(frameArea)) redrawAll_ = true;
  }
  if (redrawAll_) {
    dirty_.Clear();
    dirty_.Add(all);
    redrawAll_ = false;
    // redrawAll_ is used up here, so showAll_ carries the request on to Present, which then
    // updates the whole window.
    showAll_ = true;
  }
  // Redraw changes the canvas clip for each box, so the caller's clip is kept and put back.
  const PixelBox clip = canvas_.Clip();
  for (const PixelBox& box : dirty_.Boxes()) Redraw(box.Intersect(all));
  canvas_.SetClip(clip);
}

void SurfaceFramePainter::Redraw(const PixelBox& box) { frameList_.Replay(canvas_, box, clear_); }

// Rounds outwards so that partly covered pixels stay inside: x = 10.4 with width 5.2 gives columns
// 10 up to, but not including, 16. Nothing is drawn here; the clip applies to operations recorded
// afterwards.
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
  Finish();
  if (canvas_.Pixels() == nullptr || size.width != canvas_.Width() || size.height != canvas_.Height()) return false;
  pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  // Goes row by row because the pitch of the target may be larger than its width, while the output
  // is tightly packed.
  for (int y = 0; y < size.height; ++y) {
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width),
                canvas_.Pixels() + static_cast<std::ptrdiff_t>(y) * canvas_.Pitch(), static_cast<std::size_t>(size.width) * 4);
  }
  return true;
}

void SurfaceFramePainter::Present() {
  Finish();
  if (surface_ == nullptr) return;
  // SDL needs the surface unlocked before it is blitted to or shown.
  if (locked_) {
    SDL_UnlockSurface(surface_);
    locked_ = false;
  }
  const bool converted = !IsXrgb(surface_) && ownSurface_ != nullptr;
  if (showAll_) {
    if (converted) SDL_BlitSurface(ownSurface_, nullptr, surface_, nullptr);
    SDL_UpdateWindowSurface(window_);
    showAll_ = false;
    return;
  }
  if (dirty_.IsEmpty()) return;
  std::array<SDL_Rect, DirtyRegion::MAX_BOXES> rects{};
  int count = 0;
  for (const PixelBox& box : dirty_.Boxes()) {
    SDL_Rect rect{box.left, box.top, box.right - box.left, box.bottom - box.top};
    if (converted) {
      // SDL_BlitSurface writes the clipped result back into the destination rectangle, so it gets
      // a copy and rect stays intact for the window update.
      SDL_Rect target = rect;
      SDL_BlitSurface(ownSurface_, &rect, surface_, &target);
    }
    if (count < static_cast<int>(rects.size())) rects[static_cast<std::size_t>(count++)] = rect;
  }
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), count);
}

PixelSize SurfaceFramePainter::OutputSize() {
  int w = 0;
  int h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return {w, h};
}

void SurfaceFramePainter::Trim(long long frame) {
  std::erase_if(angles_, [frame](const auto& entry) { return frame - entry.second.frame > SpriteBitmapCache::UNUSED_FRAMES; });
  std::erase_if(sizes_, [frame](const auto& entry) { return frame - entry.second.frame > SpriteBitmapCache::UNUSED_FRAMES; });
  sprites_.Trim(frame);
  texts_.Trim(frame);
}

}  // namespace sixths
