// A sound the game can play: a name and its WAV bytes, shared between copies. The bytes may still
// be in the making on another thread or made on first read (SoundSynth's clips); the first read of
// them waits until they are done. Audio back-ends decode each clip once, the first time it plays.
#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace sixths {

class AudioClip {
 public:
  using Bytes = std::vector<std::uint8_t>;

  AudioClip() = default;
  AudioClip(std::string name, Bytes wav) : name_(std::move(name)) {
    std::promise<Bytes> made;
    made.set_value(std::move(wav));
    wav_ = std::make_shared<const std::shared_future<Bytes>>(made.get_future().share());
  }
  // Bytes that another thread is making; reading them waits for that thread.
  AudioClip(std::string name, std::shared_future<Bytes> wav)
      : name_(std::move(name)), wav_(std::make_shared<const std::shared_future<Bytes>>(std::move(wav))) {}

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] bool IsEmpty() const { return wav_ == nullptr || Wav().empty(); }
  // Whether the clip has no sound, asked without waiting for bytes still to be made (or making
  // deferred ones): a back-end that only notes what plays uses this.
  [[nodiscard]] bool IsKnownEmpty() const {
    return wav_ == nullptr || (wav_->wait_for(std::chrono::seconds(0)) == std::future_status::ready && wav_->get().empty());
  }
  [[nodiscard]] const Bytes& Wav() const {
    static const Bytes none;
    return wav_ ? wav_->get() : none;
  }
  // Identity of the sound data: copies of one clip share it, which is what decoders cache on.
  [[nodiscard]] const void* DataId() const { return wav_.get(); }
  bool operator==(const AudioClip& other) const { return wav_ == other.wav_ && name_ == other.name_; }

 private:
  std::string name_;
  std::shared_ptr<const std::shared_future<Bytes>> wav_;
};

}  // namespace sixths
