/*
 * Paints a frame with SDL draw calls into an offscreen texture, which Present copies to the
 * window. Begin must come first, because it binds that texture, clears it and stores the frame
 * number that the sprite and text caches receive with each lookup. ReadPixels belongs after the
 * drawing and before Present, which unbinds the texture. Sprites and texts come from the caches as
 * textures and are tinted, scaled and turned when copied.
 */
#include "platform/render/RendererFramePainter.h"

#include <SDL.h>

#include <cmath>

#include "platform/render/TextFitter.h"

namespace sixths {
namespace {

// Below this, an angle is no rotation at all.
constexpr float ANGLE_EPSILON = 0.01f;

// Whole turns count as no rotation from either side: 359.995 leaves 0.005 to 360, which is under
// the epsilon. The sign is dropped first, so -360 counts too.
bool IsNoRotation(float degrees) {
  const float d = std::fmod(std::abs(degrees), 360.0f);
  return d < ANGLE_EPSILON || 360.0f - d < ANGLE_EPSILON;
}

SDL_Color ToSdl(Rgba c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

}  // namespace

RendererFramePainter::RendererFramePainter(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer), sprites_(renderer), texts_(renderer, fonts) {}

// The renderer is not owned and has to outlive the painter, whose target texture belongs to it.
RendererFramePainter::~RendererFramePainter() {
  if (target_) SDL_DestroyTexture(target_);
}

void RendererFramePainter::Begin(Rgba clear, long long frame) {
  frame_ = frame;
  SDL_SetRenderTarget(renderer_, nullptr);
  const PixelSize size = OutputSize();
  // The target is kept from frame to frame and recreated when the window size differs, so drawing
  // stays at one texture pixel per output pixel.
  if (target_ == nullptr || size != targetSize_) {
    if (target_) SDL_DestroyTexture(target_);
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, size.width, size.height);
    targetSize_ = size;
  }
  // Without a target texture (a renderer that has none) frames go straight to the window.
  if (target_) SDL_SetRenderTarget(renderer_, target_);
  // A clip left over from earlier drawing would cut the new frame's first draws.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
  SDL_RenderClear(renderer_);
}

void RendererFramePainter::FillRect(const PixelRect& rect, Rgba color) {
  if (color.a == 0) return;
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  const SDL_FRect r{rect.x, rect.y, rect.width, rect.height};
  SDL_RenderFillRectF(renderer_, &r);
}

void RendererFramePainter::FillGradient(const PixelRect& rect, Rgba top, Rgba bottom) {
  const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
  const SDL_Vertex vertices[4] = {
      {{x0, y0}, ToSdl(top), {0, 0}},
      {{x1, y0}, ToSdl(top), {0, 0}},
      {{x0, y1}, ToSdl(bottom), {0, 0}},
      {{x1, y1}, ToSdl(bottom), {0, 0}},
  };
  // Two triangles share the diagonal from top right to bottom left; the renderer interpolates the
  // vertex colours between the top and bottom edges.
  const int indices[6] = {0, 1, 2, 2, 1, 3};
  SDL_RenderGeometry(renderer_, nullptr, vertices, 4, indices, 6);
}

void RendererFramePainter::DrawSprite(const Sprite& sprite, const SpriteDraw& draw) {
  const ShapeDesc& shape = sprite.shape;
  const bool turned = !shape.IsRotationInvariant() && !IsNoRotation(draw.rotationDegrees);
  // An unturned, fully shown rectangle needs no texture, so it is filled directly at its exact
  // size. Its tint is multiplied in here, because no texture modulation takes place.
  if (shape.kind == ShapeKind::Rect && draw.fill.method == FillMethod::None && !turned) {
    FillRect(PixelRect{draw.center.x - draw.width / 2, draw.center.y - draw.height / 2, draw.width, draw.height},
             shape.fill.Times(draw.tint));
    return;
  }
  SpriteTextureKey key;
  // Tint and rotation stay out of the key, so sprites that differ in those alone share a texture.
  key.shape = shape;
  key.width = SpriteTextureCache::QuantizeSize(draw.width);
  key.height = SpriteTextureCache::QuantizeSize(draw.height);
  key.fill = draw.fill;
  const SpriteTextureCache::Texture* texture = sprites_.Get(key, frame_);
  if (texture == nullptr) return;
  // The texture was made for the quantized size, and these factors stretch it to the requested
  // one. If the key width is 64 and the sprite is 60 wide, sx is 0.9375, and a texture offset of
  // -2 becomes -1.875.
  const float sx = draw.width / static_cast<float>(key.width);
  const float sy = draw.height / static_cast<float>(key.height);
  const float boxX = draw.center.x - draw.width / 2;
  const float boxY = draw.center.y - draw.height / 2;
  const SDL_FRect dst{boxX + static_cast<float>(texture->left) * sx, boxY + static_cast<float>(texture->top) * sy,
                      static_cast<float>(texture->width) * sx, static_cast<float>(texture->height) * sy};
  // SDL keeps colour and alpha modulation on the texture, so a shared one must have them set
  // before each copy or it would show the previous user's tint.
  SDL_SetTextureColorMod(texture->texture, draw.tint.r, draw.tint.g, draw.tint.b);
  SDL_SetTextureAlphaMod(texture->texture, draw.tint.a);
  if (!turned) {
    SDL_RenderCopyF(renderer_, texture->texture, nullptr, &dst);
  } else {
    // SDL measures the pivot from the corner of dst, which need not be centred on the sprite. The
    // angle is negated because SDL turns clockwise for positive values.
    const SDL_FPoint pivot{draw.center.x - dst.x, draw.center.y - dst.y};
    SDL_RenderCopyExF(renderer_, texture->texture, nullptr, &dst, -draw.rotationDegrees, &pivot, SDL_FLIP_NONE);
  }
}

void RendererFramePainter::DrawText(const TextDraw& text) {
  // Zero stands for no wrapping, so a box narrower than one pixel is raised to 1 to keep its
  // wrapping on.
  const int wrap = text.wrap ? std::max(1, static_cast<int>(text.box.width)) : 0;
  // Candidate sizes are measured from their cached textures, so fitting uses the same dimensions
  // as drawing. A missing texture measures as zero.
  const int size = TextFitter::FitSize(text, [&](int s) {
    const TextTextureCache::Texture* t = texts_.Get(text.text, s, text.weight, wrap, frame_);
    return t ? PixelSize{t->width, t->height} : PixelSize{};
  });
  const TextTextureCache::Texture* texture = texts_.Get(text.text, size, text.weight, wrap, frame_);
  if (texture == nullptr) return;
  const PixelRect placed = TextFitter::Place(text, PixelSize{texture->width, texture->height});
  const SDL_FRect dst{placed.x, placed.y, placed.width, placed.height};
  SDL_SetTextureColorMod(texture->texture, text.color.r, text.color.g, text.color.b);
  SDL_SetTextureAlphaMod(texture->texture, text.color.a);
  if (IsNoRotation(text.rotationDegrees)) {
    SDL_RenderCopyF(renderer_, texture->texture, nullptr, &dst);
  } else {
    // Turning about the centre of the box, not of the placed text, keeps aligned text in its
    // position relative to the box.
    const PixelPoint c = text.box.Center();
    const SDL_FPoint pivot{c.x - dst.x, c.y - dst.y};
    SDL_RenderCopyExF(renderer_, texture->texture, nullptr, &dst, -text.rotationDegrees, &pivot, SDL_FLIP_NONE);
  }
}

void RendererFramePainter::SetClip(const PixelRect* clip) {
  if (clip == nullptr) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  // Rounding outwards keeps partly covered edge pixels: x 10.4 with width 5.2 gives left 10 and
  // width 6.
  const int left = static_cast<int>(std::floor(clip->x));
  const int top = static_cast<int>(std::floor(clip->y));
  SDL_Rect r{left, top, static_cast<int>(std::ceil(clip->x + clip->width)) - left,
             static_cast<int>(std::ceil(clip->y + clip->height)) - top};
  // SDL reads an empty clip rectangle as "no clip"; a one-pixel clip off screen hides everything.
  if (r.w <= 0 || r.h <= 0) r = SDL_Rect{-2, -2, 1, 1};
  SDL_RenderSetClipRect(renderer_, &r);
}

// Reads whichever target is bound. The size has to match it, since SDL is given no rectangle and
// the buffer and row pitch are computed from size. The clip stays cleared afterwards.
bool RendererFramePainter::ReadPixels(std::vector<std::uint32_t>& pixels, PixelSize size) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), size.width * 4) == 0;
}

void RendererFramePainter::Present() {
  if (target_) {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // With blending off the copy replaces the window's pixels, whatever alpha the target has
    // gathered.
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer_);
}

PixelSize RendererFramePainter::OutputSize() {
  // The window's size, whichever target is bound now.
  SDL_Texture* bound = SDL_GetRenderTarget(renderer_);
  // SDL reports the size of a bound target texture instead of the window, so the target is unbound
  // for the query and then put back.
  if (bound) SDL_SetRenderTarget(renderer_, nullptr);
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (bound) SDL_SetRenderTarget(renderer_, bound);
  return {w, h};
}

void RendererFramePainter::Trim(long long frame) {
  sprites_.Trim(frame);
  texts_.Trim(frame);
}

}  // namespace sixths
