#include "platform/render/SdlRenderBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/engine/Debug.h"
#include "platform/render/ScreenshotWriter.h"
#include "platform/render/SpriteTextureCache.h"
#include "platform/render/TextTextureCache.h"

namespace sixths {
namespace {

// Frames between two sweeps of the texture caches.
constexpr long long TRIM_INTERVAL_FRAMES = 60;
constexpr unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
// Below this, an angle is no rotation at all.
constexpr float ANGLE_EPSILON = 0.01f;

bool IsNoRotation(float degrees) {
  const float d = std::fmod(std::abs(degrees), 360.0f);
  return d < ANGLE_EPSILON || 360.0f - d < ANGLE_EPSILON;
}

SDL_Color ToSdl(Rgba c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

// An OpenGL renderer can still be a CPU rasteriser (Mesa's llvmpipe under Xvfb); it is slower than
// SDL's own software renderer, so it counts as no GPU.
std::string CpuRasteriserName(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).find("opengl") == std::string_view::npos) {
    return {};
  }
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return {};
  const unsigned char* name = getString(GL_RENDERER_NAME);
  if (name == nullptr) return {};
  const std::string text(reinterpret_cast<const char*>(name));
  for (std::string_view cpu : {"llvmpipe", "softpipe", "swrast", "Software"}) {
    if (text.find(cpu) != std::string::npos) return text;
  }
  return {};
}

KeyCode MapKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (key - SDLK_0));
  }
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Enter;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_LEFT:
      return KeyCode::Left;
    case SDLK_RIGHT:
      return KeyCode::Right;
    case SDLK_UP:
      return KeyCode::Up;
    case SDLK_DOWN:
      return KeyCode::Down;
    default:
      return KeyCode::Unknown;
  }
}

}  // namespace

SdlRenderBackend::SdlRenderBackend() = default;

SdlRenderBackend::~SdlRenderBackend() {
  // Pending PNGs are finished before the window goes; textures go before their renderer.
  screenshots_.reset();
  sprites_.reset();
  texts_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (ttfInitialised_) TTF_Quit();
  if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelSize SdlRenderBackend::PortraitWindowSize(int usableWidth, int usableHeight) {
  double height = usableHeight * SCREEN_SHARE;
  double width = height * PORTRAIT_ASPECT;
  if (width > usableWidth * SCREEN_SHARE) {
    width = usableWidth * SCREEN_SHARE;
    height = width / PORTRAIT_ASPECT;
  }
  return PixelSize{std::max(MIN_WINDOW_WIDTH, static_cast<int>(width)),
                   std::max(MIN_WINDOW_HEIGHT, static_cast<int>(height))};
}

bool SdlRenderBackend::HasGpuDevice() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

std::string SdlRenderBackend::Open(const WindowOptions& options) {
  // Touch makes its own events; the mouse events SDL would synthesise from it are dropped below.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("cannot start the video system: ") + SDL_GetError();
  videoInitialised_ = true;
  if (TTF_Init() != 0) return std::string("cannot start the font renderer: ") + TTF_GetError();
  ttfInitialised_ = true;
  IMG_Init(IMG_INIT_PNG);

  int width = options.width;
  int height = options.height;
  if (width <= 0 || height <= 0) {
    SDL_Rect usable{0, 0, 1280, 1024};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const PixelSize fitted = PortraitWindowSize(usable.w, usable.h);
    width = fitted.width;
    height = fitted.height;
  }
  std::string reason;
  bool software = options.renderer == RendererChoice::Software;
  if (options.renderer == RendererChoice::Automatic && !HasGpuDevice()) {
    software = true;
    reason = "no GPU device";
  }
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (window_ == nullptr) return std::string("cannot open the window: ") + SDL_GetError();
  SDL_SetWindowMinimumSize(window_, MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);

  SDL_SetHint(SDL_HINT_RENDER_VSYNC, options.vsync ? "1" : "0");
  const Uint32 vsync = options.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u;
  if (!software) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (renderer_ == nullptr) {
      reason = std::string("accelerated renderer failed: ") + SDL_GetError();
      software = true;
    } else if (const std::string cpu = CpuRasteriserName(renderer_);
               !cpu.empty() && options.renderer == RendererChoice::Automatic) {
      reason = "OpenGL is a CPU rasteriser (" + cpu + ")";
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      software = true;
    }
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (software) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | vsync);
    if (renderer_ == nullptr) return std::string("cannot create a renderer: ") + SDL_GetError();
  }
  software_ = software;
  if (options.vsync && SDL_RenderSetVSync(renderer_, 1) != 0 && !software_) {
    Debug::Log(std::string("Renderer: vsync refused (") + SDL_GetError() + "); frames are paced by timer");
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  rendererName_ = info.name ? info.name : "unknown";
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  RefreshOutputSize();

  sprites_ = std::make_unique<SpriteTextureCache>(renderer_);
  texts_ = std::make_unique<TextTextureCache>(renderer_, options.fontDirectory);
  if (std::string fonts = texts_->CheckFonts(); !fonts.empty()) return fonts;
  screenshots_ = std::make_unique<ScreenshotWriter>();

  Debug::Log(fmt::format("Renderer: {}{}, window {}x{}, output {}x{} pixels", rendererName_,
                         reason.empty() ? std::string() : " (" + reason + ")", width, height, output_.width,
                         output_.height));
  return {};
}

void SdlRenderBackend::RefreshOutputSize() {
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) output_ = PixelSize{w, h};
}

PixelPoint SdlRenderBackend::ToOutput(float windowX, float windowY) const {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const float sx = w > 0 ? static_cast<float>(output_.width) / static_cast<float>(w) : 1.0f;
  const float sy = h > 0 ? static_cast<float>(output_.height) / static_cast<float>(h) : 1.0f;
  return PixelPoint{windowX * sx, windowY * sy};
}

void SdlRenderBackend::PollEvents(std::vector<PlatformEvent>& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    PlatformEvent event;
    switch (e.type) {
      case SDL_QUIT:
        event.type = PlatformEventType::Quit;
        out.push_back(event);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            const PixelSize before = output_;
            RefreshOutputSize();
            if (output_ != before) {
              event.type = PlatformEventType::Resized;
              event.size = output_;
              out.push_back(event);
            }
            break;
          }
          case SDL_WINDOWEVENT_EXPOSED:
            event.type = PlatformEventType::Exposed;
            out.push_back(event);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            if (!minimized_) {
              minimized_ = true;
              event.type = PlatformEventType::Minimized;
              out.push_back(event);
            }
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED:
            if (minimized_) {
              minimized_ = false;
              event.type = PlatformEventType::Restored;
              out.push_back(event);
            }
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            event.type = PlatformEventType::FocusGained;
            out.push_back(event);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            event.type = PlatformEventType::FocusLost;
            out.push_back(event);
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        event.type = e.type == SDL_MOUSEBUTTONDOWN ? PlatformEventType::PointerDown : PlatformEventType::PointerUp;
        event.position = ToOutput(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        out.push_back(event);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        event.type = PlatformEventType::PointerMove;
        event.position = ToOutput(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        out.push_back(event);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        event.type = e.type == SDL_FINGERDOWN ? PlatformEventType::PointerDown
                     : e.type == SDL_FINGERUP ? PlatformEventType::PointerUp
                                              : PlatformEventType::PointerMove;
        event.position = PixelPoint{e.tfinger.x * static_cast<float>(output_.width),
                                    e.tfinger.y * static_cast<float>(output_.height)};
        event.pointerId = static_cast<long long>(e.tfinger.fingerId) + 1;
        out.push_back(event);
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat != 0) break;
        event.type = PlatformEventType::KeyDown;
        event.key = MapKey(e.key.keysym.sym);
        if (event.key != KeyCode::Unknown) out.push_back(event);
        break;
      default:
        break;
    }
  }
}

void SdlRenderBackend::BeginFrame(Rgba clear) {
  clips_.clear();
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  inFrame_ = true;
}

void SdlRenderBackend::FillRect(const PixelRect& rect, Rgba color) {
  if (!inFrame_ || color.a == 0) return;
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  const SDL_FRect r{rect.x + offset_.x, rect.y + offset_.y, rect.width, rect.height};
  SDL_RenderFillRectF(renderer_, &r);
}

void SdlRenderBackend::FillGradient(const PixelRect& rect, Rgba top, Rgba bottom) {
  if (!inFrame_) return;
  const float x0 = rect.x + offset_.x, y0 = rect.y + offset_.y;
  const float x1 = x0 + rect.width, y1 = y0 + rect.height;
  const SDL_Vertex vertices[4] = {
      {{x0, y0}, ToSdl(top), {0, 0}},
      {{x1, y0}, ToSdl(top), {0, 0}},
      {{x0, y1}, ToSdl(bottom), {0, 0}},
      {{x1, y1}, ToSdl(bottom), {0, 0}},
  };
  const int indices[6] = {0, 1, 2, 2, 1, 3};
  SDL_RenderGeometry(renderer_, nullptr, vertices, 4, indices, 6);
}

void SdlRenderBackend::DrawSprite(const Sprite& sprite, const SpriteDraw& draw) {
  if (!inFrame_ || draw.tint.a == 0 || draw.width < 0.5f || draw.height < 0.5f) return;
  FillMask fill = draw.fill;
  if (fill.method != FillMethod::None) {
    if (fill.amount <= 0.0f) return;
    if (fill.amount >= 1.0f) fill = FillMask{};
    else fill.amount = SpriteTextureCache::QuantizeFillAmount(fill.amount);
  }
  const ShapeDesc& shape = sprite.shape;
  const float cx = draw.center.x + offset_.x;
  const float cy = draw.center.y + offset_.y;
  const bool turned = !shape.IsRotationInvariant() && !IsNoRotation(draw.rotationDegrees);
  if (shape.kind == ShapeKind::Rect && fill.method == FillMethod::None && !turned) {
    const Rgba c = shape.fill.Times(draw.tint);
    FillRect(PixelRect{draw.center.x - draw.width / 2, draw.center.y - draw.height / 2, draw.width, draw.height}, c);
    return;
  }
  SpriteTextureKey key;
  key.shape = shape;
  key.width = SpriteTextureCache::QuantizeSize(draw.width);
  key.height = SpriteTextureCache::QuantizeSize(draw.height);
  key.fill = fill;
  // The software renderer turns textures by building a rotated copy on every call, so it gets the
  // angle baked into a texture of its own; a GPU turns the one texture for free.
  float residual = 0.0f;
  if (turned) {
    if (software_) key.angleTenths = SpriteTextureCache::QuantizeAngleTenths(draw.rotationDegrees);
    else residual = draw.rotationDegrees;
  }
  const SpriteTextureCache::Texture* texture = sprites_->Get(key, frame_);
  if (texture == nullptr) return;
  const float sx = draw.width / static_cast<float>(key.width);
  const float sy = draw.height / static_cast<float>(key.height);
  const float boxX = cx - draw.width / 2;
  const float boxY = cy - draw.height / 2;
  const SDL_FRect dst{boxX + static_cast<float>(texture->left) * sx, boxY + static_cast<float>(texture->top) * sy,
                      static_cast<float>(texture->width) * sx, static_cast<float>(texture->height) * sy};
  SDL_SetTextureColorMod(texture->texture, draw.tint.r, draw.tint.g, draw.tint.b);
  SDL_SetTextureAlphaMod(texture->texture, draw.tint.a);
  if (residual == 0.0f) {
    SDL_RenderCopyF(renderer_, texture->texture, nullptr, &dst);
  } else {
    const SDL_FPoint pivot{cx - dst.x, cy - dst.y};
    SDL_RenderCopyExF(renderer_, texture->texture, nullptr, &dst, -residual, &pivot, SDL_FLIP_NONE);
  }
}

void SdlRenderBackend::DrawText(const TextDraw& text) {
  if (!inFrame_ || text.text.empty() || text.color.a == 0 || text.scale <= 0.0f) return;
  int size = std::max(1, static_cast<int>(std::lround(text.pixelSize)));
  const int wrap = text.wrap ? std::max(1, static_cast<int>(text.box.width)) : 0;
  const TextTextureCache::Texture* texture = texts_->Get(text.text, size, text.weight, wrap, frame_);
  // Text that does not fit its box is drawn smaller rather than cut, down to a readable minimum.
  for (int attempt = 0; texture && attempt < 8 && size > TextTextureCache::MIN_PIXEL_SIZE; ++attempt) {
    const bool tooWide = !text.wrap && text.box.width > 0 && static_cast<float>(texture->width) > text.box.width + 1;
    const bool tooTall = text.wrap && text.box.height > 0 && static_cast<float>(texture->height) > text.box.height + 1;
    if (!tooWide && !tooTall) break;
    const float ratio = tooWide ? text.box.width / static_cast<float>(texture->width)
                                : std::sqrt(text.box.height / static_cast<float>(texture->height));
    size = std::max(TextTextureCache::MIN_PIXEL_SIZE, std::min(size - 1, static_cast<int>(static_cast<float>(size) * ratio)));
    texture = texts_->Get(text.text, size, text.weight, wrap, frame_);
  }
  if (texture == nullptr) return;
  const PixelRect& box = text.box;
  const float w = static_cast<float>(texture->width);
  const float h = static_cast<float>(texture->height);
  float x = box.x;
  if (text.align == TextAlign::Center) x = box.x + (box.width - w) / 2;
  if (text.align == TextAlign::Right) x = box.x + box.width - w;
  float y = box.y;
  if (text.verticalAlign == TextVerticalAlign::Middle) y = box.y + (box.height - h) / 2;
  if (text.verticalAlign == TextVerticalAlign::Bottom) y = box.y + box.height - h;
  const float cx = box.x + box.width / 2 + offset_.x;
  const float cy = box.y + box.height / 2 + offset_.y;
  x += offset_.x;
  y += offset_.y;
  const SDL_FRect dst{cx + (x - cx) * text.scale, cy + (y - cy) * text.scale, w * text.scale, h * text.scale};
  SDL_SetTextureColorMod(texture->texture, text.color.r, text.color.g, text.color.b);
  SDL_SetTextureAlphaMod(texture->texture, text.color.a);
  if (IsNoRotation(text.rotationDegrees)) {
    SDL_RenderCopyF(renderer_, texture->texture, nullptr, &dst);
  } else {
    const SDL_FPoint pivot{cx - dst.x, cy - dst.y};
    SDL_RenderCopyExF(renderer_, texture->texture, nullptr, &dst, -text.rotationDegrees, &pivot, SDL_FLIP_NONE);
  }
}

PixelSize SdlRenderBackend::MeasureText(std::string_view text, float pixelSize, FontWeight weight) {
  return texts_->Measure(text, std::max(1, static_cast<int>(std::lround(pixelSize))), weight);
}

void SdlRenderBackend::PushClip(const PixelRect& rect) {
  const PixelRect moved{rect.x + offset_.x, rect.y + offset_.y, rect.width, rect.height};
  clips_.push_back(clips_.empty() ? moved : clips_.back().Intersect(moved));
  ApplyClip();
}

void SdlRenderBackend::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
  ApplyClip();
}

void SdlRenderBackend::ApplyClip() {
  if (clips_.empty()) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const PixelRect& c = clips_.back();
  const int left = static_cast<int>(std::floor(c.x));
  const int top = static_cast<int>(std::floor(c.y));
  // SDL reads an empty clip rectangle as "no clip"; a one-pixel clip off screen hides everything.
  SDL_Rect r{left, top, static_cast<int>(std::ceil(c.x + c.width)) - left, static_cast<int>(std::ceil(c.y + c.height)) - top};
  if (r.w <= 0 || r.h <= 0) r = SDL_Rect{-2, -2, 1, 1};
  SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderBackend::EndFrame() {
  if (!inFrame_) return;
  CaptureScreenshots();
  SDL_RenderPresent(renderer_);
  inFrame_ = false;
  ++frame_;
  if (frame_ % TRIM_INTERVAL_FRAMES == 0) {
    sprites_->Trim(frame_);
    texts_->Trim(frame_);
  }
}

void SdlRenderBackend::CaptureScreenshots() {
  if (pendingScreenshots_.empty()) return;
  SDL_RenderSetClipRect(renderer_, nullptr);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(output_.width) * static_cast<std::size_t>(output_.height));
  const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), output_.width * 4) == 0;
  const std::string readError = read ? std::string() : std::string("cannot read the frame back: ") + SDL_GetError();
  // The frame is opaque; some back buffers leave the alpha channel undefined.
  for (std::uint32_t& p : pixels) p |= 0xFF000000u;
  for (std::size_t i = 0; i < pendingScreenshots_.size(); ++i) {
    auto& [path, promise] = pendingScreenshots_[i];
    if (!read) {
      promise.set_value("cannot write screenshot " + path + ": " + readError);
      continue;
    }
    const bool last = i + 1 == pendingScreenshots_.size();
    screenshots_->Submit(last ? std::move(pixels) : pixels, output_.width, output_.height, path, std::move(promise));
  }
  pendingScreenshots_.clear();
}

ScreenshotResult SdlRenderBackend::RequestScreenshot(const std::string& path) {
  std::promise<std::string> promise;
  ScreenshotResult result = promise.get_future().share();
  pendingScreenshots_.emplace_back(path, std::move(promise));
  return result;
}

std::size_t SdlRenderBackend::SpriteTextureBytes() const { return sprites_ ? sprites_->Bytes() : 0; }

}  // namespace sixths
