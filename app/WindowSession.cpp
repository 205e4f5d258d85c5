#include "app/WindowSession.h"

#include <fmt/format.h>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/StartupTrace.h"
#include "platform/engine/Time.h"
#include "platform/graphics/Screen.h"
#include "platform/render/AudioOutput.h"
#include "platform/render/NullAudioBackend.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/SdlAudioBackend.h"
#include "platform/render/SoundSynth.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/process/DesktopUrlOpener.h"
#include "platform/sdk/DesktopNativePopups.h"
#include "platform/sdk/Haptics.h"

namespace sixths {
namespace {

// The match is exact and case-sensitive: "Software", an empty name or a misspelling is no error
// here and gives Automatic.
RendererChoice ChoiceOf(const std::string& name) {
  if (name == "software") return RendererChoice::Software;
  if (name == "accelerated") return RendererChoice::Accelerated;
  return RendererChoice::Automatic;
}

}  // namespace

Result<std::unique_ptr<WindowSession>> WindowSession::Open(const Options& options, const Settings& settings) {
  std::unique_ptr<WindowSession> session(new WindowSession());
  WindowOptions window;
  window.width = options.window ? options.window->width : settings.window.width;
  window.height = options.window ? options.window->height : settings.window.height;
  window.renderer = ChoiceOf(settings.window.renderer);
  window.headlessWidth = settings.window.headlessWidth;
  window.headlessHeight = settings.window.headlessHeight;
  if (options.headless) {
    session->backend_ = std::make_unique<NullRenderBackend>();
    session->audio_ = std::make_shared<NullAudioBackend>();
  } else {
    session->backend_ = std::make_unique<SdlRenderBackend>();
    session->audio_ = std::make_shared<SdlAudioBackend>();
  }
  // The installs below come after this check, so a failed open leaves before any service is
  // replaced. The session is then destroyed with driver_ still null, which the destructor's reset
  // accepts.
  if (const Result<void> opened = session->backend_->Open(window); !opened) {
    // The hint helps only when there is no display; a missing font or renderer is not mended by it.
    const bool noDisplay = opened.ErrorCode() == IRenderBackend::OPEN_ERROR_NO_DISPLAY;
    return Error{opened.ErrorMessage() + (noDisplay ? "; run it under xvfb-run, or with --headless" : "")};
  }
  Screen::Reset();
  Screen::SetSafeAreaInsets(options.safeArea ? *options.safeArea : settings.window.safeArea.Insets());
  AudioOutput::Install(session->audio_);
  session->haptics_ = std::make_shared<DesktopHaptics>([] { return Time::realtimeAsDouble(); },
                                                       DesktopHaptics::ParseMode(settings.window.haptics).value_or(HapticsMode::Shake));
  IHaptics::Install(session->haptics_);
  session->driver_ = std::make_unique<FrameDriver>(*session->backend_, *session->audio_);
  session->driver_->SetFrameRate(settings.runtime.framesPerSecond);
  // The driver is handed an address inside haptics_, so haptics_ must outlive driver_.
  session->driver_->SetViewShake(&session->haptics_->Shake());
  session->scriptCommands_ = std::make_unique<RenderScriptCommands>(*session->backend_, session->driver_->input());
  if (!options.headless) session->InstallUrlOpener();
  return session;
}

void WindowSession::InstallUrlOpener() {
  // Without an opener on the desktop, addresses are only logged, as in headless runs.
  const std::optional<DesktopUrlOpener> found = DesktopUrlOpener::FindOnPath();
  // Leaving here keeps urlOpenerInstalled_ false, so the destructor does not touch openers this
  // session never set.
  if (!found) return;
  // The opener is captured by copy because `found` ends with this method while both holders below
  // call the closure later.
  auto open = [opener = *found](const std::string& url) {
    if (const Result<void> opened = opener.Open(url); !opened) {
      Debug::LogError(fmt::format("Application: cannot open URL {}: {}", url, opened.ErrorMessage()));
      return;
    }
    Debug::Log(fmt::format("Application: open URL {} with {}", url, opener.program().string()));
  };
  Application::SetUrlOpener(open);
  DesktopNativePopups::Shared().SetUrlOpener(open);
  urlOpenerInstalled_ = true;
}

WindowSession::~WindowSession() {
  if (urlOpenerInstalled_) {
    Application::SetUrlOpener(nullptr);
    DesktopNativePopups::Shared().SetUrlOpener(nullptr);
  }
  IHaptics::Install(nullptr);
  AudioOutput::Install(nullptr);
  // The driver goes first, while the back-end, audio and haptics it was built on still exist.
  driver_.reset();
}

void WindowSession::RunFrame() {
  driver_->RunFrame();
  if (!firstFrameLogged_ && driver_->framesDrawn() > 0) {
    firstFrameLogged_ = true;
    Debug::Log(FIRST_FRAME_LOG);
    StartupTrace::Finish("first frame on screen");
  }
  // The sound device opens after the first frame is on screen, so that it never delays the window.
  if (!audioOpened_) {
    audioOpened_ = true;
    // Sounds are made only where they can be heard.
    if (audio_->Open() && audio_->IsAvailable()) SoundSynth::MakeInBackground();
  }
}

std::vector<std::string> WindowSession::Finish() { return scriptCommands_->Finish(); }

}  // namespace sixths
