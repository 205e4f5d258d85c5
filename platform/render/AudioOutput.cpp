#include "platform/render/AudioOutput.h"

#include "platform/render/NullAudioBackend.h"

namespace sixths {
namespace {
IAudioBackend* installed = nullptr;

NullAudioBackend& Silent() {
  static NullAudioBackend silent;
  return silent;
}
}  // namespace

IAudioBackend& AudioOutput::Current() { return installed ? *installed : Silent(); }

void AudioOutput::Install(IAudioBackend* backend) { installed = backend; }

}  // namespace sixths
