// A sound the game can play: a name and its WAV bytes, shared between copies. Clips are made by
// SoundSynth at start-up; audio back-ends decode each clip once, the first time it plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sixths {

class AudioClip {
 public:
  AudioClip() = default;
  AudioClip(std::string name, std::vector<std::uint8_t> wav)
      : name_(std::move(name)), wav_(std::make_shared<const std::vector<std::uint8_t>>(std::move(wav))) {}

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] bool IsEmpty() const { return wav_ == nullptr || wav_->empty(); }
  [[nodiscard]] const std::vector<std::uint8_t>& Wav() const {
    static const std::vector<std::uint8_t> none;
    return wav_ ? *wav_ : none;
  }
  // Identity of the sound data: copies of one clip share it, which is what decoders cache on.
  [[nodiscard]] const void* DataId() const { return wav_.get(); }
  bool operator==(const AudioClip& other) const { return wav_ == other.wav_ && name_ == other.name_; }

 private:
  std::string name_;
  std::shared_ptr<const std::vector<std::uint8_t>> wav_;
};

}  // namespace sixths
