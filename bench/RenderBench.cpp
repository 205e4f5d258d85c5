// Frame cost of the renderer: one full board (six slots, every sixth filled, the current and next
// piece, texts and buttons) at 1080 × 2340 on the software renderer, as a phone-sized frame. Needs a
// display: run under xvfb-run when there is none.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/render/SdlRenderBackend.h"

namespace sixths {
namespace {

constexpr int FRAME_WIDTH = 1080;
constexpr int FRAME_HEIGHT = 2340;

Sprite Shape(ShapeKind kind, std::uint32_t fill, std::uint32_t accent) {
  Sprite s;
  s.shape.kind = kind;
  s.shape.fill = Rgba::FromHex(fill);
  s.shape.accent = Rgba::FromHex(accent);
  return s;
}

void DrawBoard(IRenderBackend& backend, int frame) {
  const float w = FRAME_WIDTH, h = FRAME_HEIGHT;
  backend.BeginFrame(Rgba::FromHex(0x0D1124));
  backend.FillGradient({0, 0, w, h}, Rgba::FromHex(0x1B2140), Rgba::FromHex(0x0D1124));
  Sprite face = Shape(ShapeKind::SlotFace, 0x252D52, 0x343E6B);
  face.shape.dividers = 6;
  face.shape.inner = 0.22f;
  Sprite piece = Shape(ShapeKind::Sector, 0xFF8A5B, 0xFF5470);
  piece.shape.inner = 0.26f;
  piece.shape.gap = 0.05f;
  piece.shape.corner = 0.06f;
  piece.shape.shade = ShapeShade::Radial;
  const float cx = w / 2, cy = h * 0.52f, ring = 340, slot = 300;
  for (int i = 0; i < 6; ++i) {
    const float a = (90.0f + 60.0f * static_cast<float>(i)) * std::numbers::pi_v<float> / 180.0f;
    const PixelPoint centre{cx + ring * std::cos(a), cy - ring * std::sin(a)};
    backend.DrawSprite(face, {centre, slot, slot, 0, Rgba{}, {}});
    for (int p = 0; p < 6; ++p) backend.DrawSprite(piece, {centre, slot * 0.94f, slot * 0.94f, 60.0f * p, Rgba{}, {}});
  }
  backend.DrawSprite(piece, {{cx, cy}, 280, 280, 120, Rgba{}, {}});
  backend.DrawSprite(piece, {{cx + 300, h * 0.85f}, 150, 150, 240, Rgba{}, {}});
  Sprite track = Shape(ShapeKind::Ring, 0x2C3560, 0x2C3560);
  track.shape.inner = 0.86f;
  Sprite progress = track;
  progress.shape.fill = Rgba::FromHex(0x4DD6C2);
  backend.DrawSprite(track, {{cx, 320}, 300, 300, 0, Rgba{}, {}});
  backend.DrawSprite(progress, {{cx, 320}, 300, 300, 0, Rgba{}, {FillMethod::Radial360, 0.62f, 2, true}});
  TextDraw score;
  score.text = frame % 2 ? "37" : "38";
  score.pixelSize = 110;
  score.weight = FontWeight::Bold;
  score.color = Rgba::FromHex(0xFFFFFF);
  score.box = {cx - 150, 170, 300, 300};
  backend.DrawText(score);
  Sprite button = Shape(ShapeKind::Disc, 0x2C3560, 0x2C3560);
  Sprite icon = Shape(ShapeKind::Icon, 0xFFFFFF, 0xFFFFFF);
  icon.shape.icon = IconKind::Pause;
  backend.DrawSprite(button, {{110, 130}, 120, 120, 0, Rgba{}, {}});
  backend.DrawSprite(icon, {{110, 130}, 60, 60, 0, Rgba{}, {}});
  backend.EndFrame();
}

void BM_DrawFullBoardFrame(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  SdlRenderBackend backend;
  WindowOptions options;
  options.width = FRAME_WIDTH;
  options.height = FRAME_HEIGHT;
  options.renderer = RendererChoice::Software;
  options.vsync = false;
  if (const std::string error = backend.Open(options); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  int frame = 0;
  DrawBoard(backend, frame++);  // the first frame rasterises every look; later frames only copy
  for (auto _ : state) DrawBoard(backend, frame++);
  state.counters["sprite_texture_KiB"] = static_cast<double>(backend.SpriteTextureBytes()) / 1024.0;
}
BENCHMARK(BM_DrawFullBoardFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace sixths
