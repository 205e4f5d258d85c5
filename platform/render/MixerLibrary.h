// SDL2_mixer, loaded when the sound device opens rather than when the program starts: the mixer
// pulls in a few dozen codec libraries whose loading would otherwise delay the first frame.
// SdlAudioBackend calls the mixer only through the functions found here.
#pragma once

#include <cstdint>

#include "platform/engine/Result.h"

struct Mix_Chunk;
struct SDL_RWops;

namespace sixths {

class MixerLibrary {
 public:
  static constexpr const char* FILE_NAME = "libSDL2_mixer-2.0.so.0";

  ~MixerLibrary();
  // Loads the library and finds every function, or says why it could not.
  [[nodiscard]] Result<void> Load();
  [[nodiscard]] bool IsLoaded() const { return handle_ != nullptr; }

  int (*OpenAudio)(int, std::uint16_t, int, int) = nullptr;
  void (*CloseAudio)() = nullptr;
  int (*AllocateChannels)(int) = nullptr;
  Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int) = nullptr;
  void (*FreeChunk)(Mix_Chunk*) = nullptr;
  int (*PlayChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
  int (*Volume)(int, int) = nullptr;
  void (*Pause)(int) = nullptr;
  void (*Resume)(int) = nullptr;
  void (*PauseMusic)() = nullptr;
  void (*ResumeMusic)() = nullptr;
  int (*HaltChannel)(int) = nullptr;
  int (*HaltMusic)() = nullptr;

 private:
  void* handle_ = nullptr;
};

}  // namespace sixths
