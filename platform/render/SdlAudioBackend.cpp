/*
 * Plays short sounds on mixer channels once Open has found an output, started SDL audio, loaded
 * the mixer and opened the device, in that order. A failed step is logged and leaves open_ false,
 * which turns PlayOnce into a no-op. Decoded chunks stay in chunks_ until the destructor frees
 * them.
 */
#include "platform/render/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>

#include "platform/engine/Debug.h"

namespace sixths {

SdlAudioBackend::~SdlAudioBackend() {
  if (open_) {
    // Channels stop before their chunks are freed, since a playing channel still reads its chunk.
    mixer_.HaltChannel(-1);
    mixer_.HaltMusic();
  }
  for (auto& [id, chunk] : chunks_) {
    if (chunk) mixer_.FreeChunk(chunk);
  }
  if (open_) mixer_.CloseAudio();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::HasSoundOutput() {
  if (SDL_getenv("SDL_AUDIODRIVER") != nullptr || SDL_getenv("PULSE_SERVER") != nullptr) return true;
  std::error_code error;
  if (const char* runtime = SDL_getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    const std::filesystem::path dir(runtime);
    if (std::filesystem::exists(dir / "pulse" / "native", error) || std::filesystem::exists(dir / "pipewire-0", error)) {
      return true;
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error)) {
    // ALSA names its playback and capture devices pcm…; other entries in the directory do not
    // prove that sound can be played.
    if (entry.path().filename().string().rfind("pcm", 0) == 0) return true;
  }
  return false;
}

Result<void> SdlAudioBackend::Open() {
  if (open_) return {};
  if (!HasSoundOutput()) {
    // Probing would only make the sound libraries print their own complaints.
    const std::string reason = "Audio: unavailable, sounds are off (no sound device or sound server)";
    Debug::Log(reason);
    return Error{reason};
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    const std::string reason = std::string("Audio: unavailable, sounds are off (") + SDL_GetError() + ")";
    Debug::Log(reason);
    return Error{reason};
  }
  subsystem_ = true;
  if (const Result<void> loaded = mixer_.Load(); !loaded) {
    const std::string reason = "Audio: unavailable, sounds are off (" + loaded.ErrorMessage() + ")";
    Debug::Log(reason);
    return Error{reason};
  }
  // Signed 16-bit stereo; 512 samples at 44100 Hz are about 12 ms of sound.
  if (mixer_.OpenAudio(SAMPLE_RATE, AUDIO_S16SYS, 2, BUFFER_SAMPLES) != 0) {
    const std::string reason = std::string("Audio: unavailable, sounds are off (") + SDL_GetError() + ")";
    Debug::Log(reason);
    return Error{reason};
  }
  mixer_.AllocateChannels(CHANNELS);
  open_ = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  Debug::Log(std::string("Audio: ") + (driver ? driver : "unknown") + " driver");
  return {};
}

Mix_Chunk* SdlAudioBackend::Decode(const AudioClip& clip) {
  if (auto it = chunks_.find(clip.DataId()); it != chunks_.end()) return it->second;
  const auto& wav = clip.Wav();
  // SDL reads the clip's bytes in place, and the 1 below makes the loader close the stream even on
  // failure.
  SDL_RWops* data = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  Mix_Chunk* chunk = data ? mixer_.LoadWAV_RW(data, 1) : nullptr;
  if (chunk == nullptr) Debug::LogError("Audio: cannot decode the sound " + clip.Name() + ": " + SDL_GetError());
  // A failed decode is stored as null too, so a broken sound is reported once and not on each
  // play.
  chunks_[clip.DataId()] = chunk;
  return chunk;
}

void SdlAudioBackend::PlayOnce(const AudioClip& clip, float volume) {
  if (!open_ || clip.IsEmpty() || volume <= 0.0f) return;
  Mix_Chunk* chunk = Decode(clip);
  if (chunk == nullptr) return;
  const int channel = mixer_.PlayChannelTimed(-1, chunk, 0, -1);
  // Every channel busy: the sound is skipped, as a phone drops an effect under load.
  if (channel < 0) return;
  // The volume belongs to the channel, which is known only after the start; 0.5 gives 64 of 128.
  mixer_.Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  // A sound started during a pause is held until SetPaused(false) resumes all channels.
  if (paused_) mixer_.Pause(channel);
}

void SdlAudioBackend::SetPaused(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused) {
    mixer_.Pause(-1);
    mixer_.PauseMusic();
  } else {
    mixer_.Resume(-1);
    mixer_.ResumeMusic();
  }
}

}  // namespace sixths
