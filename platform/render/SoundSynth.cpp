#include "platform/render/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <future>
#include <mutex>
#include <system_error>

#include <sys/resource.h>
#include <unistd.h>
#include <numbers>

namespace sixths {
namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
// The synthesis thread's nice value: it yields the processor to the main thread while both want it.
constexpr int BACKGROUND_NICE = 10;
// Every effect ends with a short fade so that the last sample never clicks.
constexpr double FADE_OUT_SECONDS = 0.006;

// Builds one effect: voices are added into a buffer of fixed length, then normalised.
class Mixer {
 public:
  explicit Mixer(double seconds) : samples_(static_cast<std::size_t>(seconds * SoundSynth::SAMPLE_RATE), 0.0) {}

  // A sine whose frequency glides exponentially from f0 to f1 over the glide time, with a quick
  // attack and an exponential decay of time constant tau.
  void Tone(double start, double f0, double f1, double glide, double tau, double gain, double harmonic = 0.0) {
    double phase = 0.0;
    const auto first = static_cast<std::size_t>(start * SoundSynth::SAMPLE_RATE);
    for (std::size_t i = first; i < samples_.size(); ++i) {
      const double t = static_cast<double>(i - first) / SoundSynth::SAMPLE_RATE;
      const double k = std::min(t / glide, 1.0);
      const double f = f0 * std::pow(f1 / f0, k);
      phase += TWO_PI * f / SoundSynth::SAMPLE_RATE;
      const double envelope = Attack(t) * std::exp(-t / tau);
      samples_[i] += gain * envelope * (std::sin(phase) + harmonic * std::sin(2.0 * phase));
    }
  }

  // White noise through a low-pass filter whose cutoff falls from c0 to c1, decaying with tau.
  void Noise(double start, double c0, double c1, double tau, double gain) {
    std::uint32_t state = 0x2545F491u;
    double low = 0.0;
    const auto first = static_cast<std::size_t>(start * SoundSynth::SAMPLE_RATE);
    for (std::size_t i = first; i < samples_.size(); ++i) {
      const double t = static_cast<double>(i - first) / SoundSynth::SAMPLE_RATE;
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const double white = static_cast<double>(state) / 4294967295.0 * 2.0 - 1.0;
      const double cutoff = c0 * std::pow(c1 / c0, std::min(t / (4.0 * tau), 1.0));
      const double alpha = 1.0 - std::exp(-TWO_PI * cutoff / SoundSynth::SAMPLE_RATE);
      low += alpha * (white - low);
      samples_[i] += gain * Attack(t) * std::exp(-t / tau) * low;
    }
  }

  std::vector<float> Finish(double peak) {
    double max = 0.0;
    for (double s : samples_) max = std::max(max, std::abs(s));
    const double scale = max > 0.0 ? peak / max : 0.0;
    const auto fade = static_cast<std::size_t>(FADE_OUT_SECONDS * SoundSynth::SAMPLE_RATE);
    std::vector<float> out(samples_.size());
    for (std::size_t i = 0; i < samples_.size(); ++i) {
      const std::size_t left = samples_.size() - i;
      const double tail = left < fade ? static_cast<double>(left) / static_cast<double>(fade) : 1.0;
      out[i] = static_cast<float>(samples_[i] * scale * tail);
    }
    return out;
  }

 private:
  static double Attack(double t) { return std::min(t / 0.002, 1.0); }
  std::vector<double> samples_;
};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

constexpr std::size_t EFFECT_COUNT = static_cast<std::size_t>(SoundEffect::OutOfMoves) + 1;

}  // namespace

std::vector<float> SoundSynth::Samples(SoundEffect effect) {
  switch (effect) {
    case SoundEffect::Button: {
      Mixer m(0.07);
      m.Tone(0.0, 1250.0, 900.0, 0.03, 0.011, 1.0);
      m.Tone(0.0, 2500.0, 1800.0, 0.03, 0.005, 0.25);
      return m.Finish(0.35);
    }
    case SoundEffect::AddToSlot: {
      Mixer m(0.18);
      m.Tone(0.0, 380.0, 920.0, 0.07, 0.045, 1.0, 0.18);
      return m.Finish(0.5);
    }
    case SoundEffect::Explosion: {
      Mixer m(0.75);
      m.Noise(0.0, 9000.0, 280.0, 0.11, 1.0);
      m.Tone(0.0, 120.0, 42.0, 0.16, 0.09, 0.9);
      constexpr double CHIME[] = {1046.5, 1318.5, 1568.0};
      for (int i = 0; i < 3; ++i) m.Tone(0.03 + 0.045 * i, CHIME[i], CHIME[i], 1.0, 0.18, 0.16, 0.1);
      return m.Finish(0.7);
    }
    case SoundEffect::LevelComplete: {
      Mixer m(0.95);
      constexpr double NOTES[] = {523.25, 659.25, 783.99, 1046.5};
      for (int i = 0; i < 4; ++i) m.Tone(0.11 * i, NOTES[i], NOTES[i], 1.0, 0.22, 1.0, 0.2);
      return m.Finish(0.55);
    }
    case SoundEffect::OutOfMoves: {
      Mixer m(0.8);
      constexpr double NOTES[] = {392.0, 329.63, 261.63};
      for (int i = 0; i < 3; ++i) m.Tone(0.15 * i, NOTES[i], NOTES[i] * 0.985, 0.2, 0.2, 1.0, 0.25);
      return m.Finish(0.45);
    }
  }
  return {};
}

namespace {

// The game's clips, one per effect, shared by every scene load: audio back-ends that cache on a clip's
// data decode it once rather than once per load. Their bytes are made on first read (a deferred
// future): a machine with no sound device never reads them, so never makes them.
const std::array<AudioClip, EFFECT_COUNT>& Clips() {
  static const std::array<AudioClip, EFFECT_COUNT> clips = [] {
    constexpr const char* NAMES[] = {"button", "add_to_slot", "explosion", "level_complete", "out_of_moves"};
    std::array<AudioClip, EFFECT_COUNT> made;
    for (std::size_t i = 0; i < EFFECT_COUNT; ++i) {
      made[i] = AudioClip(NAMES[i], std::async(std::launch::deferred, [i] {
                                      return SoundSynth::EncodeWav(SoundSynth::Samples(static_cast<SoundEffect>(i)),
                                                                   SoundSynth::SAMPLE_RATE);
                                    }).share());
    }
    return made;
  }();
  return clips;
}

}  // namespace

AudioClip SoundSynth::Make(SoundEffect effect) { return Clips()[static_cast<std::size_t>(effect)]; }

void SoundSynth::MakeInBackground() {
  // About 25 ms of work: on a thread of its own so that no frame waits for it. Reading a deferred
  // clip there makes it there; a clip played before then waits for it. The clips are made first so
  // that they outlive the thread's future, which waits for the thread at exit.
  static const std::array<AudioClip, EFFECT_COUNT>& clips = Clips();
  static std::once_flag started;
  static std::future<void> synthesis;
  std::call_once(started, [] {
    const auto run = [] {
      // In the order of the effects: the button's click, the first sound a player can cause, is first.
      for (const AudioClip& clip : clips) (void)clip.Wav();
    };
    try {
      synthesis = std::async(std::launch::async, [run] {
        // Below the main thread's priority: frames come first, the sounds soon after.
        (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), BACKGROUND_NICE);
        run();
      });
    } catch (const std::system_error&) {
      // No thread to be had: each clip is made when it first plays.
    }
  });
}

std::vector<std::uint8_t> SoundSynth::EncodeWav(const std::vector<float>& samples, int sampleRate) {
  constexpr std::uint16_t BITS = 16;
  constexpr std::uint16_t CHANNELS = 1;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  for (char c : {'R', 'I', 'F', 'F'}) out.push_back(static_cast<std::uint8_t>(c));
  PutU32(out, 36 + dataBytes);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<std::uint8_t>(c));
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, CHANNELS);
  PutU32(out, static_cast<std::uint32_t>(sampleRate));
  PutU32(out, static_cast<std::uint32_t>(sampleRate) * CHANNELS * BITS / 8);
  PutU16(out, CHANNELS * BITS / 8);
  PutU16(out, BITS);
  for (char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<std::uint8_t>(c));
  PutU32(out, dataBytes);
  for (float s : samples) {
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    PutU16(out, static_cast<std::uint16_t>(v));
  }
  return out;
}

}  // namespace sixths
