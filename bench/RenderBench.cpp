// The window's costs: the frame cost of one full board (six slots, every sixth filled, the current
// and next piece, texts and buttons) at 1080 × 2340 on the software renderer drawn whole, straight
// through the back-end and as the game scene draws it; the frame cost of every screen as a player
// sees it (only what changed is redrawn); the time from start to the first frame on screen; the
// memory of a running game. Needs a display: run under xvfb-run when there is none.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/GameScene.h"
#include "app/Settings.h"
#include "game/GameFeedback.h"
#include "game/MainController.h"
#include "game/ScreenFade.h"
#include "game/Slot.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MemoryPrefsStore.h"
#include "platform/engine/Object.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Tween.h"
#include "platform/graphics/Screen.h"
#include "platform/render/FrameDriver.h"
#include "platform/render/NullAudioBackend.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/render/SoftwareCanvas.h"
#include "platform/sdk/DesktopNativePopups.h"
#include "platform/sdk/IRemoteConfigService.h"
#include "bench/ChildProcess.h"

namespace sixths {
namespace {

constexpr int FRAME_WIDTH = 1080;
constexpr int FRAME_HEIGHT = 2340;

// A phone-sized window on the software renderer without vsync; false (the benchmark skipped with
// the reason) when there is no display or the window cannot open.
bool OpenFrameWindow(SdlRenderBackend& backend, benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return false;
  }
  WindowOptions options;
  options.width = FRAME_WIDTH;
  options.height = FRAME_HEIGHT;
  options.renderer = RendererChoice::Software;
  options.vsync = false;
  if (const Result<void> opened = backend.Open(options); !opened) {
    state.SkipWithError(opened.ErrorMessage().c_str());
    return false;
  }
  return true;
}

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
  SdlRenderBackend backend;
  if (!OpenFrameWindow(backend, state)) return;
  int frame = 0;
  DrawBoard(backend, frame++);  // the first frame rasterises every look; later frames only copy
  // Every frame drawn whole, as after a resize or during a view shake (frames normally redraw only
  // what changed).
  for (auto _ : state) {
    backend.InvalidateFrame();
    DrawBoard(backend, frame++);
  }
  state.counters["sprite_texture_KiB"] = static_cast<double>(backend.SpriteTextureBytes()) / 1024.0;
}
BENCHMARK(BM_DrawFullBoardFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();


// A kit popup over the game, as a failed connection shows one.
void ShowKitPopup() {
  NativePopup popup;
  popup.title = "Connection";
  popup.message = "Please check your connection and try again.";
  popup.AddButton("Retry", nullptr).AddButton("Later", nullptr);
  DesktopNativePopups::Shared().Show(std::move(popup));
}

// The game scene in a phone-sized software window, frames run back to back on the manual clock, as
// the frame benchmarks need it; Ok() is false (and the benchmark skipped) when the settings or the
// window fail. The first 40 frames are run: the board is laid out 0.3 s after start.
class SceneWindow {
 public:
  explicit SceneWindow(benchmark::State& state) {
    auto file = Settings::DefaultFile();
    auto settings = file ? Settings::Load(file.Value()) : Result<Settings>(Error{file.ErrorMessage()});
    if (!settings) {
      state.SkipWithError(settings.ErrorMessage().c_str());
      return;
    }
    settings_ = settings.Value();
    Engine::Reset();
    PlayerPrefs::UseStore(std::make_unique<MemoryPrefsStore>());
    PlayerPrefs::SetInt("isTutorialShowed", 1);
    (void)IRemoteConfigService::Current();  // made on the main thread, as the application does
    if (!OpenFrameWindow(backend_, state)) return;
    driver_.emplace(backend_, audio_);
    driver_->SetPacing(false);
    SceneManager::RegisterScene(std::string(GameScene::NAME), [this] { GameScene::Build(settings_); });
    SceneManager::LoadScene(GameScene::NAME);
    Run(40);
    ok_ = MainController::instance != nullptr;
    if (!ok_) state.SkipWithError("the game scene did not start");
  }
  ~SceneWindow() {
    DesktopNativePopups::Shared().Clear();
    driver_.reset();
    Engine::Reset();
    PlayerPrefs::UseStore(nullptr);
  }
  SceneWindow(const SceneWindow&) = delete;
  SceneWindow& operator=(const SceneWindow&) = delete;

  [[nodiscard]] bool Ok() const { return ok_; }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) driver_->RunFrame();
  }
  [[nodiscard]] FrameDriver& driver() { return *driver_; }
  [[nodiscard]] SdlRenderBackend& backend() { return backend_; }
  [[nodiscard]] static MainController& controller() { return *MainController::instance; }

 private:
  Settings settings_;
  NullAudioBackend audio_;
  SdlRenderBackend backend_;
  std::optional<FrameDriver> driver_;
  bool ok_ = false;
};

// The game's own scene with every sixth of every slot filled, at 1080 × 2340 on the software
// renderer: the CPU time of drawing one frame of it (world pass, interface pass, present).
// One turned blit of a 600 × 600 ring with anti-aliased rims (the home screen's emblem is six
// such pictures) into a frame in memory, no window: opaque (0) and at the opacity of a fade (1).
void BM_TurnedRingBlit(benchmark::State& state) {
  constexpr int SIDE = 600, FRAME = 900;
  RasterImage image;
  image.width = image.height = SIDE;
  for (int y = 0; y < SIDE; ++y) {
    for (int x = 0; x < SIDE; ++x) {
      const double r = std::hypot(x + 0.5 - SIDE / 2.0, y + 0.5 - SIDE / 2.0);
      const double cover = std::clamp(std::min(SIDE / 2.0 - r, r - SIDE / 4.0), 0.0, 1.0);
      image.pixels.push_back(static_cast<std::uint32_t>(std::lround(cover * 255)) << 24 | 0x3080C0u);
    }
  }
  const SpanBitmap bitmap = SpanBitmap::FromStraight(image, Rgba{255, 255, 255, 255});
  std::vector<std::uint32_t> frame(FRAME * FRAME, 0xFF202830u);
  SoftwareCanvas canvas;
  canvas.SetTarget(frame.data(), FRAME, FRAME, FRAME);
  const std::uint8_t alpha = state.range(0) ? 150 : 255;
  float degrees = 0;
  for (auto _ : state) {
    canvas.BlitRotated(bitmap, {SIDE / 2.f, SIDE / 2.f}, {FRAME / 2.f, FRAME / 2.f}, degrees += 1.3f, alpha);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_TurnedRingBlit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DrawGameSceneFrame(benchmark::State& state) {
  SceneWindow window(state);
  if (!window.Ok()) return;
  MainController& controller = SceneWindow::controller();
  controller.homeScreenObj->SetActive(false);
  for (auto& slot : controller.slots) {
    slot->SetData({{SliceType::Slice3, 0}, {SliceType::Slice2, 3}, {SliceType::Slice1, 5}});
  }
  window.Run(60);  // every look rasterised, appearances settled
  for (auto _ : state) {
    window.backend().InvalidateFrame();  // drawn whole every time, as BM_DrawFullBoardFrame
    window.driver().renderer().Draw(window.backend());
  }
  state.counters["sprite_texture_KiB"] = static_cast<double>(window.backend().SpriteTextureBytes()) / 1024.0;
}
BENCHMARK(BM_DrawGameSceneFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Every screen of the game as a player sees it, at 1080 × 2340 on the software renderer: the CPU
// time of one whole frame (engine step with the screen's own animations on the 60 Hz manual clock,
// drawing, present), once the screen has settled. Arg: 0 home (spinning emblem, shaking play
// button), 1 the board, 2 pause, 3 hint, 4 out of moves, 5 level complete, 6 a kit popup over the
// board.
void BM_ScreenFrame(benchmark::State& state) {
  SceneWindow window(state);
  if (!window.Ok()) return;
  MainController& controller = SceneWindow::controller();
  const int screen = static_cast<int>(state.range(0));
  if (screen != 0) controller.homeScreenObj->SetActive(false);
  auto show = [](const Ref<GameObject>& object) {
    if (GameObject* o = object.Get()) o->SetActive(true);
  };
  switch (screen) {
    case 2: show(controller.pauseScreenObj); break;
    case 3:
      for (GameFeedback* feedback : Object::FindObjectsOfType<GameFeedback>()) show(feedback->hintScreenObj);
      break;
    case 4: show(controller.outofMoveObj); break;
    case 5: show(controller.levelCompleteObj); break;
    case 6: ShowKitPopup(); break;
    default: break;
  }
  window.Run(120);  // fades and pop-ins over, every look rasterised
  for (auto _ : state) window.driver().RunFrame();
  state.counters["sprite_texture_KiB"] = static_cast<double>(window.backend().SpriteTextureBytes()) / 1024.0;
}
BENCHMARK(BM_ScreenFrame)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

std::filesystem::path SixthsBinary() { return bench::BinaryDirectory() / "sixths"; }

// Wall time from starting the process to its first frame on screen (the default portrait window).
void BM_StartToFirstFrame(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  const auto data = std::filesystem::temp_directory_path() / "sixths-bench-start";
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    bench::ChildProcess child;
    const auto started = std::chrono::steady_clock::now();
    const bool shown = child.Start(SixthsBinary(), {"--data-dir", data.string()}) &&
                       child.WaitForLine("Window: first frame on screen");
    const auto shownAt = std::chrono::steady_clock::now();
    child.Stop();
    if (!shown) {
      state.SkipWithError("sixths ended before its first frame");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(shownAt - started).count());
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The frames in which a screen comes and goes, at 1080 × 2340 on the software path: its 0.3 s fade
// (home, pause, hint), its text popping in (out of moves, level complete) or a kit popup appearing
// and closing, then the board again. Each iteration is one cycle of 60 frames, 30 with the screen
// and 30 after; the counters are the mean and the largest CPU time of a frame. Args as
// BM_ScreenFrame.
void BM_ScreenTransitionFrames(benchmark::State& state) {
  constexpr int FRAMES_EACH_WAY = 30;
  SceneWindow window(state);
  if (!window.Ok()) return;
  MainController& controller = SceneWindow::controller();
  controller.homeScreenObj->SetActive(false);
  GameObject* hint = nullptr;
  for (GameFeedback* feedback : Object::FindObjectsOfType<GameFeedback>()) hint = feedback->hintScreenObj.Get();
  const int screen = static_cast<int>(state.range(0));
  GameObject* faded = screen == 0 ? controller.homeScreenObj.Get() : screen == 2 ? controller.pauseScreenObj.Get()
                                                               : screen == 3 ? hint : nullptr;
  GameObject* popped = screen == 4 ? controller.outofMoveObj.Get() : screen == 5 ? controller.levelCompleteObj.Get() : nullptr;
  auto show = [&] {
    if (faded) ScreenFade::FadeIn(faded);
    if (popped) {
      popped->SetActive(true);
      if (Transform* text = popped->transform()->Find(MainController::POP_TEXT_CHILD)) {
        text->SetLocalScale(Vector3::zero());
        Tween::Scale(text, 1.f, MainController::TEXT_POP_TIME).SetEase(controller.textEase);
      }
    }
    if (screen == 6) ShowKitPopup();
  };
  auto hide = [&] {
    if (faded) ScreenFade::FadeOut(faded);
    if (popped) popped->SetActive(false);
    if (screen == 6) DesktopNativePopups::Shared().Clear();
  };
  double worst = 0, total = 0;
  long long frames = 0;
  std::vector<double> spentEach;
  auto timedFrames = [&] {
    for (int i = 0; i < FRAMES_EACH_WAY; ++i) {
      const double before = ProcessCpuMs();
      window.driver().RunFrame();
      const double spent = ProcessCpuMs() - before;
      worst = std::max(worst, spent);
      total += spent;
      spentEach.push_back(spent);
      ++frames;
    }
  };
  show();  // a first cycle rasterises every look of the screen
  window.Run(2 * FRAMES_EACH_WAY);
  hide();
  window.Run(2 * FRAMES_EACH_WAY);
  const std::uint64_t rasterisedBefore = window.backend().SpritesRasterised();
  for (auto _ : state) {
    show();
    timedFrames();
    hide();
    timedFrames();
  }
  state.counters["rasterised"] = static_cast<double>(window.backend().SpritesRasterised() - rasterisedBefore);
  state.counters["mean_frame_ms"] = frames ? total / static_cast<double>(frames) : 0;
  state.counters["worst_frame_ms"] = worst;
  // The worst frame on a shared machine is as much the machine as the frame; the 90th percentile
  // is a typical frame of the fade itself (more than a tenth of the frames are fading).
  if (!spentEach.empty()) {
    const auto at = spentEach.begin() + static_cast<std::ptrdiff_t>(spentEach.size() * 9 / 10);
    std::nth_element(spentEach.begin(), at, spentEach.end());
    state.counters["p90_frame_ms"] = *at;
  }
}
BENCHMARK(BM_ScreenTransitionFrames)->DenseRange(0, 6)->Iterations(20)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

long ResidentKiBOfSelf() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The home screen's 36,000 frames (ten minutes at 60 Hz) drawn back to back at 1080 × 2340 on the
// software path: resident memory after the first tenth and at the end, and the pictures rasterised
// after the first tenth (none for a screen that only turns and shakes its pictures). The CI test
// HomeScreenMemoryTest runs a shorter version in a smaller window.
void BM_HomeScreenFramesMemory(benchmark::State& state) {
  constexpr int FRAMES = 36000;
  SceneWindow window(state);
  if (!window.Ok()) return;
  for (auto _ : state) {
    window.Run(FRAMES / 10);
    const long atTenth = ResidentKiBOfSelf();
    const std::uint64_t rasterised = window.backend().SpritesRasterised();
    window.Run(FRAMES - FRAMES / 10);
    const long atEnd = ResidentKiBOfSelf();
    state.counters["rss_tenth_MiB"] = static_cast<double>(atTenth) / 1024.0;
    state.counters["rss_end_MiB"] = static_cast<double>(atEnd) / 1024.0;
    state.counters["growth_KiB"] = static_cast<double>(atEnd - atTenth);
    state.counters["rasterised_after_tenth"] = static_cast<double>(window.backend().SpritesRasterised() - rasterised);
  }
  state.counters["sprite_texture_KiB"] = static_cast<double>(window.backend().SpriteTextureBytes()) / 1024.0;
}
BENCHMARK(BM_HomeScreenFramesMemory)->Iterations(1)->Unit(benchmark::kSecond)->MeasureProcessCPUTime();

// Resident memory after 20 s on the home screen at 1080 × 2340 (software path), against the bare
// window (one frame with one text line, presented at 60 Hz) of the same size for as long: both
// pinned to the same processors, in turn, twice after a warm-up pair; medians and their ratio.
void BM_HomeScreenMemoryVsBare(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  constexpr int RUNS = 2;
  constexpr double TARGET = 2.0;
  const auto data = std::filesystem::temp_directory_path() / "sixths-bench-home-memory";
  const std::vector<int> cpus = bench::BenchCpus();
  auto residentAfter = [&](const std::filesystem::path& program, const std::vector<std::string>& args) -> double {
    std::filesystem::remove_all(data);
    bench::ChildProcess child;
    if (!child.Start(program, args, cpus) || !child.WaitForLine("Window: first frame on screen")) return -1;
    std::this_thread::sleep_until(child.started() + std::chrono::seconds(20));
    const long kib = ResidentKiB(child.pid());
    child.Stop();
    return static_cast<double>(kib) / 1024.0;
  };
  const auto bare = bench::BinaryDirectory() / "bare_window";
  const std::vector<std::string> bareArgs{"--window", "1080x2340", "--renderer", "software"};
  const std::vector<std::string> sixthsArgs{"--data-dir", data.string(), "--window", "1080x2340"};
  for (auto _ : state) {
    std::vector<double> bareValues, sixthsValues;
    for (int run = -1; run < RUNS; ++run) {
      const double b = residentAfter(bare, bareArgs);
      const double s = residentAfter(SixthsBinary(), sixthsArgs);
      if (b <= 0 || s <= 0) {
        state.SkipWithError(b <= 0 ? "the bare window failed" : "sixths failed");
        return;
      }
      if (run < 0) continue;
      bareValues.push_back(b);
      sixthsValues.push_back(s);
    }
    const double bareMedian = bench::Median(bareValues), sixthsMedian = bench::Median(sixthsValues);
    state.counters["bare_MiB"] = bareMedian;
    state.counters["sixths_MiB"] = sixthsMedian;
    state.counters["ratio"] = sixthsMedian / bareMedian;
    state.counters["target"] = TARGET;
  }
}
BENCHMARK(BM_HomeScreenMemoryVsBare)->Iterations(1)->Unit(benchmark::kSecond);

// Resident memory of a running game: started, past the home screen, pieces placed, after 3 s,
// in the default window (arg 0) and at a full 1080 × 2340 (arg 1).
void BM_ResidentMemoryOfARunningGame(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  const auto data = std::filesystem::temp_directory_path() / "sixths-bench-memory";
  long kib = -1;
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    std::ofstream(data / "play.txt") << "wait 0.5\nclick PlayButton\nwait 0.4\ntap-slot 0\nwait 0.4\ntap-slot 3\n"
                                        "wait 0.4\ntap-slot 1\nwait 0.4\ntap-slot 4\nwait 10\n";
    std::vector<std::string> args{"--data-dir", data.string(), "--script", (data / "play.txt").string()};
    if (state.range(0) == 1) args.insert(args.end(), {"--window", "1080x2340"});
    bench::ChildProcess child;
    if (!child.Start(SixthsBinary(), args) || !child.WaitForLine("Window: first frame on screen")) {
      state.SkipWithError("sixths did not start");
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kib = ResidentKiB(child.pid());
    child.Stop();
  }
  state.counters["rss_MiB"] = static_cast<double>(kib) / 1024.0;
}
BENCHMARK(BM_ResidentMemoryOfARunningGame)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sixths
