/*
 * Runs one pass of the main loop in a fixed order: step the engine, pass on the pause state, draw,
 * then wait. Input arrives inside the step through the installed hook.
 */
#include "platform/render/FrameDriver.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StartupTrace.h"
#include "platform/engine/Time.h"
#include "platform/render/InterfaceRenderer.h"

namespace sixths {

FrameDriver::FrameDriver(IRenderBackend& backend, IAudioBackend& audio)
    : backend_(backend), audio_(audio), input_(backend), pace_(!backend.IsHeadless()) {
  // The hook captures this, so the destructor has to remove it.
  Engine::SetInputHook([this] { input_.Deliver(); },
                       [this] { return backend_.MayHaveEvents() ? FrameDue::Now() : FrameDue::Never(); });
  renderer_.SetInterfacePass(&InterfaceRenderer::Draw);
}

FrameDriver::~FrameDriver() { Engine::SetInputHook(nullptr); }

void FrameDriver::RunFrame() {
  Engine::Step();
  if (framesDrawn_ == 0) StartupTrace::Mark("first frame stepped (the scene's Awake and Start)");
  // Read after the step, so a pause set by game code reaches the audio in the same frame.
  if (audio_.IsPaused() != Application::isPaused()) audio_.SetPaused(Application::isPaused());
  // A minimised window shows nothing, so nothing is drawn; the game itself keeps stepping.
  if (!backend_.IsHeadless() && !input_.minimized()) {
    // Without a shake the offset is zero, which also clears an earlier one.
    const PixelPoint offset = shake_ ? shake_->Offset(Time::realtimeAsDouble(), backend_.OutputSize()) : PixelPoint{};
    backend_.SetViewOffset(offset);
    renderer_.Draw(backend_);
    ++framesDrawn_;
  }
  if (pace_) pacer_.Pace();
}

}  // namespace sixths
