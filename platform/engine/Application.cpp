/*
 * Holds process-wide flags in static members and tells woken behaviours when one changes.
 * NotifyPause and NotifyFocus store the new state before the broadcast, so a handler that asks
 * already sees it. Each handler runs behind GuardCallback, so one that throws does not keep the
 * rest from being told.
 */
#include "platform/engine/Application.h"

#include "platform/engine/Behaviour.h"
#include "platform/engine/CallbackGuard.h"
#include "platform/engine/Debug.h"
#include "platform/engine/World.h"

namespace sixths {

void Application::Quit() { quitRequested_ = true; }

void Application::NotifyPause(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  World::ForEachAwakeBehaviour([paused](Behaviour& behaviour) {
    GuardCallback(behaviour, "OnApplicationPause", [&] { behaviour.OnApplicationPause(paused); });
  });
  // The cause belongs to one pause: it is forgotten once its resume notice has gone out.
  if (!paused) pausedForAd_ = false;
}

void Application::NotifyPauseForFullscreenAd(bool paused) {
  // Only the notice that starts the pause sets the cause: an ad reported while the game is already
  // paused leaves it false.
  if (paused && !paused_) pausedForAd_ = true;
  NotifyPause(paused);
}

void Application::NotifyFocus(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  World::ForEachAwakeBehaviour([focused](Behaviour& behaviour) {
    GuardCallback(behaviour, "OnApplicationFocus", [&] { behaviour.OnApplicationFocus(focused); });
  });
}

void Application::NotifyQuit() {
  if (!isPlaying_) return;
  World::ForEachAwakeBehaviour([](Behaviour& behaviour) {
    GuardCallback(behaviour, "OnApplicationQuit", [&] { behaviour.OnApplicationQuit(); });
  });
  // Cleared after the broadcast, so OnApplicationQuit handlers still read isPlaying() as true.
  isPlaying_ = false;
}

void Application::OpenURL(const std::string& url) {
  if (urlOpener_) {
    urlOpener_(url);
    return;
  }
  Debug::Log("Application: open URL " + url);
}

void Application::Reset() {
  quitRequested_ = false;
  isPlaying_ = true;
  paused_ = false;
  pausedForAd_ = false;
  focused_ = true;
  dataPath_.clear();
  identifier_ = IDENTIFIER_DEFAULT;
  urlOpener_ = nullptr;
}

}  // namespace sixths
