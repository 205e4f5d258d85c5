// Plays whole games by itself for `sixths --autoplay G`: at the end of every frame it drops the
// current piece into the first slot, in ring order, that takes it; it watches every test ad to its
// end (closes it once the close button is there, a rewarded one after its reward), closes the
// store's review card without rating, and takes every continue offer. A game is reported when it
// ends: out of moves and a new game set up (a continued game goes on). App adds it to the scene, on
// the manual clock.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"

namespace sixths {

class DesktopMediationSdk;

class Autoplay : public Behaviour {
 public:
  // Game seconds per frame: longer than a flight, so that each piece lands in the frame after its
  // tap, and within the engine's longest frame.
  static constexpr double FRAME_STEP = 0.25;

  struct GameResult {
    int number = 0;  // 1 for the first game
    int level = 0;   // the level the game ended at
    int score = 0;   // the level score when the moves ran out
    int turns = 0;   // pieces dropped in this game, over all its levels
  };

  explicit Autoplay(int games) : games_(games) {}

  // One frame's play: reports a game that ran out of moves, else drops the piece when a tap would
  // be taken now. Run at the end of each frame, after the landings, so a piece lands every frame.
  void Step();

  [[nodiscard]] bool Done() const { return finished_ >= games_; }
  [[nodiscard]] int gamesFinished() const { return finished_; }
  // Pieces dropped over all games so far.
  [[nodiscard]] long long totalTurns() const { return totalTurns_; }

  // Called with each game that ended, in order.
  std::function<void(const GameResult&)> onGameOver;

  // "game 3: level 2, score 57, turns 140"
  [[nodiscard]] static std::string Describe(const GameResult& result);

 protected:
  void Start() override;

 private:
  Routine PlayEveryFrame();
  // Deals with a full-screen ad on screen; true when one covers the game.
  bool WatchAd();

  int games_;
  int finished_ = 0;
  int turns_ = 0;
  long long totalTurns_ = 0;
  bool outOfMoves_ = false;
  // The game that ran out of moves, reported once a new game follows.
  GameResult pending_;
  unsigned gameAtOutOfMoves_ = 0;
  std::weak_ptr<DesktopMediationSdk> sdk_;
};

}  // namespace sixths
