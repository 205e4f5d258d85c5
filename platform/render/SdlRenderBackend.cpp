/*
 * Owns the SDL window, turns SDL events into PlatformEvents and passes drawing on to the painter
 * that Open chose. Open must succeed before events are polled or a frame begins; each frame then
 * runs BeginFrame, drawing calls, EndFrame, and fills, sprites and text outside that pair are
 * dropped. Drawing positions get offset_ added on the way to the painter, and pointer positions
 * are converted to output pixels, the unit of output_. Requested screenshots wait in
 * pendingScreenshots_ until EndFrame reads the finished frame back and hands it to the writer
 * thread.
 */
#include "platform/render/SdlRenderBackend.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/engine/Debug.h"
#include "platform/engine/StartupTrace.h"
#include "platform/graphics/Screen.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/RendererFramePainter.h"
#include "platform/render/ScreenshotWriter.h"
#include "platform/render/SurfaceFramePainter.h"

namespace sixths {
namespace {

// Frames between two sweeps of the texture caches.
constexpr long long TRIM_INTERVAL_FRAMES = 60;
constexpr unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
// An OpenGL renderer can still be a CPU rasteriser (Mesa's llvmpipe under Xvfb); it is slower than
// SDL's own software renderer, so it counts as no GPU.
std::string CpuRasteriserName(SDL_Renderer* renderer) {
  // The driver is asked for its name only when SDL draws through OpenGL, because glGetString needs
  // a current GL context. An empty result means that no CPU rasteriser was recognised, including
  // when the question could not be asked.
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

// Letters and digits are mapped by their distance from the first one, so KeyCode must keep A to Z
// and Digit0 to Digit9 consecutive: SDLK_c is 2 past SDLK_a and becomes KeyCode::A + 2.
KeyCode MapKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (key - SDLK_0));
  }
  switch (key) {
    case SDLK_ESCAPE:
    // The Back button of a phone acts as Escape.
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

// The header only forward-declares the types its unique_ptr members hold, so constructor and
// destructor are defined here, where those types are complete.
SdlRenderBackend::SdlRenderBackend() = default;

SdlRenderBackend::~SdlRenderBackend() {
  // Pending PNGs are finished before the window goes; textures go before their renderer.
  screenshots_.reset();
  // The painter was given a reference to the font library, so it goes first; the fonts in turn go
  // before TTF_Quit.
  painter_.reset();
  fonts_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  // The flags and null checks undo just the steps that succeeded, so an Open that failed halfway
  // is cleaned up as well.
  if (ttfInitialised_) TTF_Quit();
  if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Starts from the height and falls back to the width when the result would be too wide. A
// 1920×1080 area gives height 972 and width 448. A 400×1000 area would need width 415, over the
// limit of 360, so the width becomes 360 and the height about 780. The minimums are applied to
// each side separately and may break the aspect ratio on a tiny screen.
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
  // Render nodes have names such as renderD128. With the error code passed in, a missing directory
  // yields an empty range and so false, not an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

// Each step relies on the ones before it: video, fonts engine, window, font library, painter,
// output size, screenshot thread. On failure it returns at once and leaves what was already made
// to the destructor.
Result<void> SdlRenderBackend::Open(const WindowOptions& options) {
  // Touch makes its own events; the mouse events SDL would synthesise from it are dropped below.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error{std::string("cannot start the video system: ") + SDL_GetError(), OPEN_ERROR_NO_DISPLAY};
  videoInitialised_ = true;
  StartupTrace::Mark("video system started");
  // Without a display SDL falls back to drivers that show nothing; a player would see no window at
  // all. Only someone who asks for such a driver by name gets it.
  const char* driver = SDL_GetCurrentVideoDriver();
  // A string_view must not be built from a null pointer, which SDL returns when no driver is
  // active.
  const std::string_view driverName = driver ? driver : "";
  if ((driverName == "offscreen" || driverName == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    // DISPLAY set and still no X driver: the server refused or is not there.
    if (const char* display = SDL_getenv("DISPLAY"); display != nullptr && *display != '\0') {
      return Error{std::string("cannot connect to the display ") + display, OPEN_ERROR_NO_DISPLAY};
    }
    return Error{"no display to open a window on (DISPLAY is not set)", OPEN_ERROR_NO_DISPLAY};
  }
  if (TTF_Init() != 0) return Error{std::string("cannot start the font renderer: ") + TTF_GetError()};
  ttfInitialised_ = true;

  int width = options.width;
  int height = options.height;
  if (width <= 0 || height <= 0) {
    // These values stand if both display queries fail; they lead to a window of 425×921.
    SDL_Rect usable{0, 0, 1280, 1024};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const PixelSize fitted = PortraitWindowSize(usable.w, usable.h);
    width = fitted.width;
    height = fitted.height;
  }
  if (options.renderer == RendererChoice::Software ||
      (options.renderer == RendererChoice::Automatic && !HasGpuDevice())) {
    // The software path draws into the window surface; without this hint SDL would emulate that
    // surface through OpenGL, which on a CPU rasteriser costs more than the whole frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // With high density allowed, the drawable can have more pixels than the window has points, which
  // is why pointer positions go through ToOutput.
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (window_ == nullptr) return Error{std::string("cannot open the window: ") + SDL_GetError()};
  SDL_SetWindowMinimumSize(window_, MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);
  StartupTrace::Mark("window created");

  fonts_ = std::make_unique<FontLibrary>(options.fontDirectory);
  if (std::string fonts = fonts_->Check(); !fonts.empty()) return Error{fonts};
  StartupTrace::Mark("fonts opened");
  std::string reason;
  // An empty error means success; reason may still be filled then, and tells the log why the
  // software path was taken.
  if (std::string error = CreatePainter(options, reason); !error.empty()) return Error{error};
  RefreshOutputSize();
  screenshots_ = std::make_unique<ScreenshotWriter>();
  Debug::Log(fmt::format("Renderer: {}{}, window {}x{}, output {}x{} pixels", rendererName_,
                         reason.empty() ? std::string() : " (" + reason + ")", width, height, output_.width,
                         output_.height));
  return {};
}

// Automatic avoids the SDL renderer without a GPU and also gives it up if it turns out to be a CPU
// rasteriser. An explicit request for acceleration keeps even such a renderer, but still falls
// back to software when none can be created.
std::string SdlRenderBackend::CreatePainter(const WindowOptions& options, std::string& reason) {
  bool software = options.renderer == RendererChoice::Software;
  if (options.renderer == RendererChoice::Automatic && !HasGpuDevice()) {
    software = true;
    reason = "no GPU device";
  }
  if (!software) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, options.vsync ? "1" : "0");
    const Uint32 vsync = options.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (renderer_ == nullptr) {
      reason = std::string("accelerated renderer failed: ") + SDL_GetError();
      software = true;
    } else if (const std::string cpu = CpuRasteriserName(renderer_);
               !cpu.empty() && options.renderer == RendererChoice::Automatic) {
      reason = "OpenGL is a CPU rasteriser (" + cpu + ")";
      // SDL does not allow a window surface on a window that has a renderer, so the renderer must
      // go before SurfaceFramePainter is made. The null keeps the destructor from destroying it
      // again.
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      software = true;
    }
  }
  software_ = software;
  if (software_) {
    // The window surface has no vsync; FramePacer keeps the frame rate instead.
    rendererName_ = "software";
    // Repeated from Open for the fallback cases, where the software path was not yet expected when
    // the window was created.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    painter_ = std::make_unique<SurfaceFramePainter>(window_, *fonts_);
    // A width of zero or less is how the painter shows that it got no surface to draw into.
    if (painter_->OutputSize().width <= 0) return std::string("cannot draw into the window: ") + SDL_GetError();
    return {};
  }
  // A refusal is only logged; the renderer stays in use.
  if (options.vsync && SDL_RenderSetVSync(renderer_, 1) != 0) {
    Debug::Log(std::string("Renderer: vsync refused (") + SDL_GetError() + "); frames are paced by timer");
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  rendererName_ = info.name ? info.name : "unknown";
  painter_ = std::make_unique<RendererFramePainter>(renderer_, *fonts_);
  return {};
}

void SdlRenderBackend::RefreshOutputSize() { output_ = painter_->OutputSize(); }

// Gives pixels per inch of the drawable. A display of 96 dpi with a window 448 points wide and an
// output of 896 pixels yields 192. Before the window exists, or when the display gives no usable
// figure, the default is returned; the negated comparison also catches NaN.
float SdlRenderBackend::OutputDpi() const {
  float diagonal = 0.f;
  const int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : -1;
  if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, nullptr, nullptr) != 0 || !(diagonal > 0.f)) {
    return Screen::DEFAULT_DPI;
  }
  // The display's figure is per window point; a high-density drawable has more pixels per point.
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w > 0 && output_.width > 0 ? diagonal * static_cast<float>(output_.width) / static_cast<float>(w) : diagonal;
}

// Scales window points to output pixels, each axis by itself: with 400 points on 800 pixels, x =
// 100 becomes 200. A window side of zero leaves the coordinate unscaled instead of dividing by it.
PixelPoint SdlRenderBackend::ToOutput(float windowX, float windowY) const {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const float sx = w > 0 ? static_cast<float>(output_.width) / static_cast<float>(w) : 1.0f;
  const float sy = h > 0 ? static_cast<float>(output_.height) / static_cast<float>(h) : 1.0f;
  return PixelPoint{windowX * sx, windowY * sy};
}

// Drains SDL's queue and appends to out without clearing it. Events that change nothing for the
// caller are swallowed here, but the painter is told of lost content even when no event is passed
// on.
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
            // Reported before the size is compared, because the surface may have been replaced
            // although its pixel size is the same.
            painter_->ContentLost();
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
            // The window system may have lost what was shown; frames normally show only changes.
            painter_->ContentLost();
            event.type = PlatformEventType::Exposed;
            out.push_back(event);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            // Minimising can arrive as both MINIMIZED and HIDDEN; the flag turns them into one
            // event, and likewise for the several ways of coming back below.
            if (!minimized_) {
              minimized_ = true;
              event.type = PlatformEventType::Minimized;
              out.push_back(event);
            }
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED:
            painter_->ContentLost();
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
        // Mouse events that SDL made from a touch are skipped, as the finger events already report
        // it and a tap would count twice.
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
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // Trackpads report fractions of a notch; the whole-notch fields stand in when none is given.
        float x = e.wheel.preciseX != 0.f ? e.wheel.preciseX : static_cast<float>(e.wheel.x);
        float y = e.wheel.preciseY != 0.f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
        // Flipped (natural) scrolling reports the opposite sign; negating it gives callers one
        // meaning of direction.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
          x = -x;
          y = -y;
        }
        if (x == 0.f && y == 0.f) break;
        event.type = PlatformEventType::Wheel;
        event.wheelX = x;
        event.wheelY = y;
#if SDL_VERSION_ATLEAST(2, 26, 0)
        event.position = ToOutput(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY));
#else
        int mouseX = 0;
        int mouseY = 0;
        SDL_GetMouseState(&mouseX, &mouseY);
        event.position = ToOutput(static_cast<float>(mouseX), static_cast<float>(mouseY));
#endif
        out.push_back(event);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        event.type = e.type == SDL_FINGERDOWN ? PlatformEventType::PointerDown
                     : e.type == SDL_FINGERUP ? PlatformEventType::PointerUp
                                              : PlatformEventType::PointerMove;
        // Finger positions are fractions of the window from 0 to 1, so they are multiplied by the
        // output size directly: 0.5 on 800 pixels is 400.
        event.position = PixelPoint{e.tfinger.x * static_cast<float>(output_.width),
                                    e.tfinger.y * static_cast<float>(output_.height)};
        // Shifted by one so that finger 0 becomes pointer 1; mouse events leave pointerId at its
        // default.
        event.pointerId = static_cast<long long>(e.tfinger.fingerId) + 1;
        out.push_back(event);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Held keys repeat in SDL; dropping the repeats leaves one KeyDown for each press.
        if (e.key.repeat != 0) break;
        event.type = e.type == SDL_KEYDOWN ? PlatformEventType::KeyDown : PlatformEventType::KeyUp;
        event.key = MapKey(e.key.keysym.sym);
        if (event.key != KeyCode::Unknown) out.push_back(event);
        break;
      default:
        break;
    }
  }
}

// Clips left over from an unbalanced previous frame are forgotten, while the view offset carries
// over until SetViewOffset changes it.
void SdlRenderBackend::BeginFrame(Rgba clear) {
  clips_.clear();
  painter_->Begin(clear, frame_);
  inFrame_ = true;
}

void SdlRenderBackend::FillRect(const PixelRect& rect, Rgba color) {
  if (!inFrame_ || color.a == 0) return;
  painter_->FillRect(PixelRect{rect.x + offset_.x, rect.y + offset_.y, rect.width, rect.height}, color);
}

void SdlRenderBackend::FillGradient(const PixelRect& rect, Rgba top, Rgba bottom) {
  if (!inFrame_) return;
  painter_->FillGradient(PixelRect{rect.x + offset_.x, rect.y + offset_.y, rect.width, rect.height}, top, bottom);
}

// Works on a copy, so the caller's draw keeps its own position and fill. Sprites under half a
// pixel in either direction are not drawn.
void SdlRenderBackend::DrawSprite(const Sprite& sprite, const SpriteDraw& draw) {
  if (!inFrame_ || draw.tint.a == 0 || draw.width < 0.5f || draw.height < 0.5f) return;
  SpriteDraw moved = draw;
  // An empty fill draws nothing and a full one becomes the plain sprite, so it needs no picture of
  // its own. Amounts in between are quantised, because each distinct amount is a different look to
  // rasterise.
  if (moved.fill.method != FillMethod::None) {
    if (moved.fill.amount <= 0.0f) return;
    if (moved.fill.amount >= 1.0f) moved.fill = FillMask{};
    else moved.fill.amount = SpriteTextureCache::QuantizeFillAmount(moved.fill.amount);
  }
  moved.center = PixelPoint{draw.center.x + offset_.x, draw.center.y + offset_.y};
  painter_->DrawSprite(sprite, moved);
}

void SdlRenderBackend::DrawText(const TextDraw& text) {
  if (!inFrame_ || text.text.empty() || text.color.a == 0 || text.scale <= 0.0f) return;
  TextDraw moved = text;
  moved.box.x += offset_.x;
  moved.box.y += offset_.y;
  painter_->DrawText(moved);
}

// Font sizes are whole pixels and at least 1: 15.5 is measured as 16 and 0.3 as 1. It needs the
// font library from Open but no running frame.
PixelSize SdlRenderBackend::MeasureText(std::string_view text, float pixelSize, FontWeight weight) {
  return fonts_->Measure(text, std::max(1, static_cast<int>(std::lround(pixelSize))), weight);
}

// The clip is stored in output pixels with the offset of this moment, so a later SetViewOffset
// does not move it. Intersecting with the enclosing clip means a nested one can only shrink: x
// from 50 to 150 inside 0 to 100 leaves 50 to 100.
void SdlRenderBackend::PushClip(const PixelRect& rect) {
  const PixelRect moved{rect.x + offset_.x, rect.y + offset_.y, rect.width, rect.height};
  clips_.push_back(clips_.empty() ? moved : clips_.back().Intersect(moved));
  ApplyClip();
}

void SdlRenderBackend::PopClip() {
  // A pop without a push changes nothing and leaves drawing unclipped.
  if (!clips_.empty()) clips_.pop_back();
  ApplyClip();
}

// Null stands for no clip. The pointer leads into clips_ and is good only until that vector
// changes.
void SdlRenderBackend::ApplyClip() { painter_->SetClip(clips_.empty() ? nullptr : &clips_.back()); }

void SdlRenderBackend::EndFrame() {
  if (!inFrame_) return;
  // The frame is read before it is presented, since a back buffer's contents are undefined
  // afterwards.
  CaptureScreenshots();
  painter_->Present();
  inFrame_ = false;
  ++frame_;
  if (frame_ % TRIM_INTERVAL_FRAMES == 0) {
    painter_->Trim(frame_);
  }
}

// One read-back serves every request made since the last frame. If it fails, each promise gets the
// error here and nothing reaches the writer.
void SdlRenderBackend::CaptureScreenshots() {
  if (pendingScreenshots_.empty()) return;
  std::vector<std::uint32_t> pixels;
  const bool read = painter_->ReadPixels(pixels, output_);
  // The message is taken at once, before another SDL call can replace it.
  const std::string readError = read ? std::string() : std::string("cannot read the frame back: ") + SDL_GetError();
  // The frame is opaque; some back buffers leave the alpha channel undefined.
  for (std::uint32_t& p : pixels) p |= 0xFF000000u;
  for (std::size_t i = 0; i < pendingScreenshots_.size(); ++i) {
    auto& [path, promise] = pendingScreenshots_[i];
    if (!read) {
      promise.set_value(Error{"cannot write screenshot " + path + ": " + readError});
      continue;
    }
    const bool last = i + 1 == pendingScreenshots_.size();
    // Earlier requests copy the pixels and the last one takes them over: three requests cost two
    // copies.
    screenshots_->Submit(last ? std::move(pixels) : pixels, output_.width, output_.height, path, std::move(promise));
  }
  pendingScreenshots_.clear();
}

// The result is ready only after the next EndFrame has queued the frame and the writer has saved
// it, so the thread that draws must not wait on it before then. The future is taken first because
// the promise is moved away.
ScreenshotResult SdlRenderBackend::RequestScreenshot(const std::string& path) {
  std::promise<Result<void>> promise;
  ScreenshotResult result = promise.get_future().share();
  pendingScreenshots_.emplace_back(path, std::move(promise));
  return result;
}

void SdlRenderBackend::ResizeWindow(int width, int height) {
  if (window_) SDL_SetWindowSize(window_, width, height);
}

void SdlRenderBackend::InvalidateFrame() {
  // Before a successful Open there is no painter and nothing to forget.
  if (painter_) painter_->ContentLost();
}

std::uint64_t SdlRenderBackend::SpritesRasterised() const { return painter_ ? painter_->SpritesRasterised() : 0; }

std::size_t SdlRenderBackend::SpriteTextureBytes() const { return painter_ ? painter_->SpriteBytes() : 0; }

}  // namespace sixths
