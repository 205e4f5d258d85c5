// A world scene in a real window (under Xvfb without a display): taps go through WindowInput to the
// tapped object, and screenshots show what the scene holds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/CircleCollider2D.h"
#include "platform/render/FrameDriver.h"
#include "platform/render/ITapHandler.h"
#include "platform/render/Input.h"
#include "platform/render/NullAudioBackend.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/PngFile.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/render/SpriteRenderer.h"
#include "support/Display.h"
#include "support/EngineFixture.h"

namespace sixths {
namespace {

// The pixel checks below repeat these two colours as plain numbers, so a change here has to be
// made there too.
constexpr Rgba FACE = Rgba::FromHex(0x203060);
constexpr Rgba PIECE = Rgba::FromHex(0xFF6B6B);

// A slot-like target: each tap adds the next sixth until all six are there, then the seventh clears.
class Target : public Behaviour, public ITapHandler {
 public:
  Target() = default;
  Target(const Target&) = default;
  void OnTap() override {
    if (pieces_.size() == 6) {
      // The count drops to zero at once, while the destroyed objects stay in the scene until the
      // frame ends.
      for (auto& piece : pieces_) Object::Destroy(piece.Get());
      pieces_.clear();
      return;
    }
    GameObject* piece = GameObject::Create("piece", transform());
    auto* sprite = piece->AddComponent<SpriteRenderer>();
    sprite->sprite.shape.kind = ShapeKind::Sector;
    sprite->sprite.shape.inner = 0.3f;
    sprite->sprite.shape.fill = PIECE;
    sprite->sprite.shape.accent = PIECE;
    sprite->size = Vector2(2.f, 2.f);
    // A piece has the same 2 by 2 size as the face, so the drawing order settles which colour
    // shows where they overlap.
    sprite->sortingOrder = 1;
    // The number of pieces already held gives the angle: 0 degrees for the first, 60 for the
    // second, 300 for the sixth. The new piece must therefore be added to the list after this
    // line.
    piece->transform()->SetLocalRotation(60.f * static_cast<float>(pieces_.size()));
    pieces_.emplace_back(piece);
  }
  [[nodiscard]] std::size_t count() const { return pieces_.size(); }

 private:
  std::vector<Ref<GameObject>> pieces_;
};

// Holds a scene with one camera and one tappable disc in a 400 by 800 window. Cases tap through
// the driver's input, run whole frames by hand and read pixels back from a saved screenshot.
class WorldSceneTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    SIXTHS_SKIP_WITHOUT_DISPLAY();
    // Input and Screen are reached through static calls, so their state could carry over from an
    // earlier test in the same process.
    Input::Reset();
    Screen::Reset();
    WindowOptions options;
    options.width = 400;
    options.height = 800;
    options.renderer = RendererChoice::Software;
    const Result<void> opened = backend_.Open(options);
    ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
    driver_ = std::make_unique<FrameDriver>(backend_, audio_);
    driver_->SetPacing(false);

    GameObject* cameraObject = GameObject::Create("Main Camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    // The size is half the view height in units, so 800 px are spread over 8 units.
    camera->orthographicSize = 4.f;  // 800 px tall view: 100 px per unit
    camera->backgroundColor = Rgba::FromHex(0x101828).ToColor();
    // With both colours equal the background looks the same at any height, so a single exact value
    // can be compared.
    camera->backgroundBottom = camera->backgroundColor;

    GameObject* slot = GameObject::Create("slot");
    // The view centre is (200, 400). One unit up is 100 px, and screen y grows downwards, which
    // gives 300.
    slot->transform()->SetPosition(Vector3(0.f, 1.f, 0.f));  // screen centre (200, 300)
    auto* face = slot->AddComponent<SpriteRenderer>();
    face->sprite.shape.kind = ShapeKind::Disc;
    face->sprite.shape.fill = FACE;
    face->size = Vector2(2.f, 2.f);
    // A radius of one unit matches the 2-unit width of the disc, so taps count up to 100 px from
    // its centre.
    slot->AddComponent<CircleCollider2D>()->radius = 1.f;
    target_ = slot->AddComponent<Target>();
  }
  void TearDown() override {
    // If SetUp skipped or failed before the driver was built, this resets an empty pointer, which
    // does nothing.
    driver_.reset();
    EngineFixture::TearDown();
  }

  // The request only leaves a pending result; the frame run after it is what completes it. Calling
  // get() before RunFrame would wait for a frame that this thread never gets to run. The name
  // becomes part of the file name, so each shot needs its own.
  RasterImage Shot(const std::string& name) {
    const auto path = std::filesystem::temp_directory_path() / ("sixths-world-" + name + ".png");
    ScreenshotResult result = backend_.RequestScreenshot(path.string());
    driver_->RunFrame();
    EXPECT_TRUE(result.get().Ok()) << result.get().ErrorMessage();
    return PngFile::Load(path.string());
  }

  // Colour at a point polar to the slot centre (angle counter-clockwise from up, radius in pixels).
  static std::uint32_t At(const RasterImage& shot, float degreesFromUp, float radius) {
    // Up is 90 degrees in the usual mathematical angle, hence the offset, and y is subtracted
    // because image rows grow downwards. For 60 degrees at radius 65 the angle is 150, which gives
    // about (143.7, 267.5) and so pixel (143, 267). The mask drops the top byte and leaves the 24
    // colour bits.
    const float a = (90.f + degreesFromUp) * 3.14159265f / 180.f;
    return shot.At(static_cast<int>(200 + radius * std::cos(a)), static_cast<int>(300 - radius * std::sin(a))) & 0xFFFFFFu;
  }

  SdlRenderBackend backend_;
  NullAudioBackend audio_;
  std::unique_ptr<FrameDriver> driver_;
  Ref<Target> target_;
};

TEST_F(WorldSceneTest, TapsLandOnTheObjectAndScreenshotsShowTheResult) {
  driver_->RunFrame();
  driver_->input().Tap(PixelPoint{200, 300});  // on the slot
  driver_->input().Tap(PixelPoint{200, 300});
  driver_->input().Tap(PixelPoint{390, 790});  // beside it: nothing
  // No frame has run since the taps, so each Tap must reach the handler before it returns.
  EXPECT_EQ(target_->count(), 2u);
  const RasterImage shot = Shot("two-pieces");
  ASSERT_EQ(shot.width, 400);
  struct Row {
    float degrees;
    std::uint32_t colour;
  };
  // Two taps fill the sectors at 0 and 60 degrees, while 120 and 240 still show the bare face. The
  // radius of 65 px lies well inside the 100 px disc.
  for (const Row& row : {Row{0, 0xFF6B6Bu}, Row{60, 0xFF6B6Bu}, Row{120, 0x203060u}, Row{240, 0x203060u}}) {
    SCOPED_TRACE(row.degrees);
    EXPECT_EQ(At(shot, row.degrees, 65), row.colour);
  }
  EXPECT_EQ(shot.At(390, 790) & 0xFFFFFFu, 0x101828u);
}

TEST_F(WorldSceneTest, AClearedSlotIsEmptyAgainOnScreen) {
  // Six taps fill the slot and the seventh empties it.
  for (int i = 0; i < 7; ++i) driver_->input().Tap(PixelPoint{200, 300});
  driver_->RunFrame();  // the cleared pieces go at the end of the frame
  const RasterImage shot = Shot("cleared");
  for (int p = 0; p < 6; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(At(shot, 60.f * static_cast<float>(p), 65), 0x203060u);
  }
}

// Routing alone, without a window whose own focus events would interleave.
class WindowInputTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    const Result<void> opened = backend_.Open(WindowOptions{});
    ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
    driver_ = std::make_unique<FrameDriver>(backend_, audio_);
  }
  void TearDown() override {
    driver_.reset();
    EngineFixture::TearDown();
  }
  NullRenderBackend backend_;
  NullAudioBackend audio_;
  std::unique_ptr<FrameDriver> driver_;
};

TEST_F(WindowInputTest, MinimiseAndFocusGoThroughTheApplicationsPause) {
  struct Row {
    PlatformEventType event;
    bool paused;
    bool focused;
  };
  // The rows are one continuous sequence, so their order matters. Lost focus and minimising are
  // separate reasons to pause, and the application runs again only when both are gone: after the
  // first two events, regaining focus removes one reason and restoring the window removes the
  // other.
  const Row rows[] = {
      {PlatformEventType::FocusLost, true, false},    {PlatformEventType::Minimized, true, false},
      {PlatformEventType::FocusGained, true, true},   // still minimised
      {PlatformEventType::Restored, false, true},     {PlatformEventType::Minimized, true, true},
      {PlatformEventType::Restored, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.event));
    backend_.QueueEvent(PlatformEvent{row.event});
    driver_->RunFrame();
    EXPECT_EQ(Application::isPaused(), row.paused);
    EXPECT_EQ(Application::isFocused(), row.focused);
    // Audio has to follow the application's pause state in the same frame.
    EXPECT_EQ(audio_.IsPaused(), row.paused);
  }
  backend_.QueueEvent(PlatformEvent{PlatformEventType::Quit});
  driver_->RunFrame();
  EXPECT_TRUE(Application::quitRequested());
}

// A key is down in the frame it was pressed, held until released, and up only in the frame of its
// release.
TEST_F(WindowInputTest, KeysAreDownHeldAndUpInTheirOwnFrames) {
  Input::Reset();
  const auto key = [](PlatformEventType type) {
    PlatformEvent event{type};
    event.key = KeyCode::Space;
    return event;
  };
  struct Row {
    std::vector<PlatformEvent> events;
    bool down, held, up;
  };
  // Each row is one frame following the last, and an empty row is a frame without events. In the
  // last row the press and the release share a frame: both edges are reported, but the key does
  // not count as held.
  const Row rows[] = {
      {{key(PlatformEventType::KeyDown)}, true, true, false},
      {{}, false, true, false},
      {{key(PlatformEventType::KeyUp)}, false, false, true},
      {{}, false, false, false},
      {{key(PlatformEventType::KeyDown), key(PlatformEventType::KeyUp)}, true, false, true},
  };
  int frame = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(frame++);
    for (const PlatformEvent& event : row.events) backend_.QueueEvent(event);
    driver_->RunFrame();
    EXPECT_EQ(Input::GetKeyDown(KeyCode::Space), row.down);
    EXPECT_EQ(Input::GetKey(KeyCode::Space), row.held);
    EXPECT_EQ(Input::GetKeyUp(KeyCode::Space), row.up);
    // Another key must stay untouched, even in the frame where Space is released.
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Enter));
  }
  // Clears the static key state so that later tests don't inherit it.
  Input::Reset();
}

}  // namespace
}  // namespace sixths
