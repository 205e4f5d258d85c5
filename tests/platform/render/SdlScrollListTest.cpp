// A scroll list of buttons in a real window (under Xvfb without a display): wheel turns and drags
// pushed as SDL events go through the back-end and WindowInput into the list, the screenshot shows
// the rows where they moved to, and a drag that ends over the row it started on does not click it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/graphics/Rgba.h"
#include "platform/graphics/Screen.h"
#include "platform/render/FrameDriver.h"
#include "platform/render/Input.h"
#include "platform/render/NullAudioBackend.h"
#include "platform/render/PngFile.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "support/Display.h"
#include "support/EngineFixture.h"

namespace sixths {
namespace {

constexpr int WIDTH = 400;
constexpr int HEIGHT = 800;
constexpr std::uint32_t BACKDROP = 0x404040;
// One colour per row, so the screenshot tells which row shows where.
constexpr std::uint32_t ROW_COLOURS[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x808080};
constexpr int ROWS = static_cast<int>(std::size(ROW_COLOURS));
constexpr float ROW_PITCH = 100.f;

// One canvas unit per pixel. The 300 x 300 viewport spans x 50-350 and y 250-550 in window
// pixels; row i (90 high, then a 10-unit gap) starts at y 250 + 100 i - offset.
class SdlScrollListTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    SIXTHS_SKIP_WITHOUT_DISPLAY();
    Input::Reset();
    Screen::Reset();
    WindowOptions options;
    options.width = WIDTH;
    options.height = HEIGHT;
    options.renderer = RendererChoice::Software;
    const Result<void> opened = backend_.Open(options);
    ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
    ASSERT_EQ(backend_.OutputSize(), (PixelSize{WIDTH, HEIGHT}));
    driver_ = std::make_unique<FrameDriver>(backend_, audio_);
    driver_->SetPacing(false);

    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<CanvasScaler>()->SetReferenceResolution({static_cast<float>(WIDTH), static_cast<float>(HEIGHT)});
    GameObject* list = GameObject::Create("List", root->transform());
    view_ = list->AddComponent<RectTransform>();
    view_->SetSizeDelta({300.f, 300.f});
    list->AddComponent<Image>()->color = Rgba::FromHex(BACKDROP).ToColor();
    scroll_ = list->AddComponent<ScrollRect>();
    GameObject* contentObject = GameObject::Create("Content", view_);
    content_ = contentObject->AddComponent<RectTransform>();
    TopAnchored(*content_, {300.f, ROW_PITCH * ROWS}, 0.f);
    scroll_->content = content_;
    for (int i = 0; i < ROWS; ++i) {
      const std::string name = "Row" + std::to_string(i);
      GameObject* row = GameObject::Create(name, content_);
      TopAnchored(*row->AddComponent<RectTransform>(), {280.f, 90.f}, -ROW_PITCH * static_cast<float>(i));
      row->AddComponent<Image>()->color = Rgba::FromHex(ROW_COLOURS[i]).ToColor();
      row->AddComponent<Button>()->onClick.Subscribe([this, name] { clicks_.push_back(name); });
    }
    driver_->RunFrame();
  }
  void TearDown() override {
    driver_.reset();
    EngineFixture::TearDown();
  }

  static void TopAnchored(RectTransform& rect, Vector2 size, float y) {
    rect.SetAnchorMin({0.5f, 1.f});
    rect.SetAnchorMax({0.5f, 1.f});
    rect.SetPivot({0.5f, 1.f});
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition({0.f, y});
  }

  // How far the content has moved up from the top, in pixels.
  [[nodiscard]] float Offset() const { return content_->WorldRect().yMax() - view_->WorldRect().yMax(); }

  static void PushMotion(int x, int y, bool pressed) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = pressed ? SDL_BUTTON_LMASK : 0;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void PushButton(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void PushWheel(int x, int y, float notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  static void PushFinger(Uint32 type, SDL_FingerID finger, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = static_cast<float>(x) / WIDTH;
    e.tfinger.y = static_cast<float>(y) / HEIGHT;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  RasterImage Shot(const std::string& name) {
    const auto path = std::filesystem::temp_directory_path() / ("sixths-scroll-" + name + ".png");
    ScreenshotResult result = backend_.RequestScreenshot(path.string());
    driver_->RunFrame();
    EXPECT_TRUE(result.get().Ok()) << result.get().ErrorMessage();
    return PngFile::Load(path.string());
  }
  static std::uint32_t At(const RasterImage& shot, int x, int y) { return shot.At(x, y) & 0xFFFFFFu; }

  SdlRenderBackend backend_;
  NullAudioBackend audio_;
  std::unique_ptr<FrameDriver> driver_;
  RectTransform* view_ = nullptr;
  RectTransform* content_ = nullptr;
  ScrollRect* scroll_ = nullptr;
  std::vector<std::string> clicks_;
};

TEST_F(SdlScrollListTest, WheelAndDragScrollTheListAndADragDoesNotClick) {
  // Five notches towards the user with the pointer over the list: two rows on.
  PushMotion(200, 300, false);
  PushWheel(200, 300, -5.f);
  driver_->RunFrame();
  ASSERT_FLOAT_EQ(Offset(), 5.f * ScrollRect::WHEEL_NOTCH_UNITS);
  // The wheel beside the list leaves it alone.
  PushWheel(380, 100, 3.f);
  driver_->RunFrame();
  ASSERT_FLOAT_EQ(Offset(), 200.f);

  // Press on Row3 (now at 350-440), drag up 100 pixels over a few frames, release: Row3 has
  // travelled with the pointer and is under it again, yet it is not clicked.
  PushButton(200, 400, true);
  driver_->RunFrame();
  for (int y : {390, 330, 300}) {
    PushMotion(200, y, true);
    driver_->RunFrame();
  }
  PushButton(200, 300, false);
  driver_->RunFrame();
  EXPECT_FLOAT_EQ(Offset(), 300.f);
  EXPECT_TRUE(clicks_.empty()) << clicks_.front();

  const RasterImage shot = Shot("dragged");
  ASSERT_EQ(shot.width, WIDTH);
  struct Row {
    const char* name;
    int y;
    std::uint32_t colour;
  };
  const Row rows[] = {
      {"Row3 at the top of the viewport", 260, ROW_COLOURS[3]},
      {"the gap after it shows the backdrop", 345, BACKDROP},
      {"Row5 last in the viewport", 500, ROW_COLOURS[5]},
      {"Row2 above the viewport is clipped", 240, 0x000000},
      {"Row6 below the viewport is clipped", 560, 0x000000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(At(shot, 200, row.y), row.colour);
  }

  // A press and release without moving clicks the row under it as before.
  PushButton(200, 400, true);
  PushButton(200, 400, false);
  driver_->RunFrame();
  EXPECT_EQ(clicks_, std::vector<std::string>{"Row4"});
  EXPECT_FLOAT_EQ(Offset(), 300.f);
}

TEST_F(SdlScrollListTest, OnlyTheFingerThatPressedDragsTheList) {
  PushFinger(SDL_FINGERDOWN, 1, 200, 400);
  PushFinger(SDL_FINGERMOTION, 2, 200, 100);  // a second finger elsewhere
  driver_->RunFrame();
  EXPECT_FLOAT_EQ(Offset(), 0.f);
  PushFinger(SDL_FINGERMOTION, 1, 200, 340);
  PushFinger(SDL_FINGERUP, 1, 200, 340);
  driver_->RunFrame();
  EXPECT_FLOAT_EQ(Offset(), 60.f);
  EXPECT_TRUE(clicks_.empty());
}

}  // namespace
}  // namespace sixths
