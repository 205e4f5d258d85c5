/*
 * Keeps the process-wide audio back-end in a service slot whose factory makes the silent one.
 */
#include "platform/render/AudioOutput.h"

#include "platform/engine/ServiceSlot.h"
#include "platform/render/NullAudioBackend.h"

namespace sixths {
namespace {

ServiceSlot<IAudioBackend>& Slot() {
  // A function-local static is built on first use, so static initialisation order does not matter.
  static ServiceSlot<IAudioBackend> slot([] { return std::make_shared<NullAudioBackend>(); });
  return slot;
}

}  // namespace

std::shared_ptr<IAudioBackend> AudioOutput::Current() { return Slot().Current(); }

void AudioOutput::Install(std::shared_ptr<IAudioBackend> backend) { Slot().Install(std::move(backend)); }

}  // namespace sixths
