#include "platform/render/MixerLibrary.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>
#include <type_traits>

namespace sixths {
namespace {

template <typename F>
bool Find(void* handle, const char* name, F& function, std::string& missing) {
  function = reinterpret_cast<F>(SDL_LoadFunction(handle, name));
  if (function == nullptr && missing.empty()) missing = name;
  return function != nullptr;
}

}  // namespace

static_assert(std::is_same_v<Uint16, std::uint16_t>, "the mixer's sample format argument changed type");

// The library stays loaded for the rest of the process: its codec libraries register state that
// does not survive being unloaded, and the process ends soon after the sound does anyway.
MixerLibrary::~MixerLibrary() = default;

Result<void> MixerLibrary::Load() {
  if (handle_) return {};
  void* handle = SDL_LoadObject(FILE_NAME);
  if (handle == nullptr) return Error{std::string("cannot load ") + FILE_NAME + ": " + SDL_GetError()};
  std::string missing;
  Find(handle, "Mix_OpenAudio", OpenAudio, missing);
  Find(handle, "Mix_CloseAudio", CloseAudio, missing);
  Find(handle, "Mix_AllocateChannels", AllocateChannels, missing);
  Find(handle, "Mix_LoadWAV_RW", LoadWAV_RW, missing);
  Find(handle, "Mix_FreeChunk", FreeChunk, missing);
  Find(handle, "Mix_PlayChannelTimed", PlayChannelTimed, missing);
  Find(handle, "Mix_Volume", Volume, missing);
  Find(handle, "Mix_Pause", Pause, missing);
  Find(handle, "Mix_Resume", Resume, missing);
  Find(handle, "Mix_PauseMusic", PauseMusic, missing);
  Find(handle, "Mix_ResumeMusic", ResumeMusic, missing);
  Find(handle, "Mix_HaltChannel", HaltChannel, missing);
  Find(handle, "Mix_HaltMusic", HaltMusic, missing);
  if (!missing.empty()) {
    SDL_UnloadObject(handle);
    return Error{std::string(FILE_NAME) + " has no " + missing};
  }
  handle_ = handle;
  return {};
}

}  // namespace sixths
