// The player of one simulated session: a behaviour in the real game scene that looks at the screen
// after each think time and does what the player model says (the consent panel's switches and
// button, the test ads' close button, native popups, the continue offer, the home screen's play
// button, a slot for the current piece), and counts what the kit reports (impressions and revenue
// from the SDK's revenue reports, on the main thread through the kit's dispatcher). It quits the app
// when the session's time is up, or right after a full-screen ad when the model leaves there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "sim/PlayerRun.h"

namespace sixths {
class DesktopMediationSdk;
class GDPRPanel;
}

namespace sixths::sim {

// What one player's sessions share: the model, the player's own random stream, what was counted.
struct PlayerSessionContext {
  PlayerModel model;
  std::mt19937_64 random;
  PlayerRecord* record = nullptr;
  // Seconds of play this session (the clock's real time); the player quits once it is past.
  double sessionSeconds = 0.0;
  // One line per ad event the kit reported, for comparing runs (may be null).
  std::vector<std::string>* adLog = nullptr;
  // Set when the session ended by the player's choice (time up or left after an ad).
  bool quitByPlayer = false;
  // The turns of this session.
  long turns = 0;
  // Frames of the last session, counted at its quit.
  long long framesStepped = 0;
  long long framesSkipped = 0;
  long long framesRunFromTweenPhase = 0;
  // Moves the date the game sees to the clock's reading; called each frame after the network's wait.
  std::function<void()> followDate;
  int highestLevel = 0;

  [[nodiscard]] double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }
  [[nodiscard]] bool Chance(double p) { return Uniform() < p; }
};

class SimulatedPlayer : public Behaviour {
 public:
  explicit SimulatedPlayer(PlayerSessionContext& context) : context_(&context) {}

  // Seconds before the next look at the screen: lognormal-ish around the model's mean, at least 0.2.
  [[nodiscard]] static double ThinkSeconds(PlayerSessionContext& context);

 protected:
  void Start() override;
  void OnDestroy() override;
  // The quit path, however the session ends: what the kit answered this session goes in the record.
  void OnApplicationQuit() override;

 private:
  Routine Play();
  // One look at the screen and at most one action; the seconds to wait before the next look, when
  // the screen says better than the think time (an ad's close button that is not there yet).
  std::optional<double> Act();
  bool AnswerConsent();
  bool AnswerPopup();
  bool AnswerReview();
  std::optional<double> WatchAd();
  bool AnswerContinue();
  bool TapSlot();
  void Quit();
  void CountImpression(const std::string& format, const std::string& placement, double revenue);
  void NoteLevel();

  PlayerSessionContext* context_;
  std::weak_ptr<DesktopMediationSdk> sdk_;
  std::vector<std::function<void()>> unsubscribe_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  // The continue offer of this game was decided already (once per offer).
  unsigned offerDecidedForGame_ = 0;
  bool offerDecided_ = false;
  bool continueTaken_ = false;
  bool quitting_ = false;
  Ref<GDPRPanel> panel_;
  bool panelSearched_ = false;
};

}  // namespace sixths::sim
