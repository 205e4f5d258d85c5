// The application as the components see it: pause, focus and quit notices broadcast to every woken
// behaviour (OnApplicationPause, OnApplicationFocus, OnApplicationQuit), a quit request flag that the
// app's main loop watches, and the data directory and package id the app shell chooses.
#pragma once

#include <functional>
#include <string>

namespace sixths {

class Application {
 public:
  // Asks the main loop to end after this frame; the app then runs its quit path (NotifyQuit).
  static void Quit();
  [[nodiscard]] static bool quitRequested() { return quitRequested_; }
  // True from start until the quit notice has gone out.
  [[nodiscard]] static bool isPlaying() { return isPlaying_; }
  [[nodiscard]] static bool isPaused() { return paused_; }
  [[nodiscard]] static bool isFocused() { return focused_; }

  // The application's package id (the store's name for the game), set by the app shell from its
  // settings; IDENTIFIER_DEFAULT until then.
  static constexpr const char* IDENTIFIER_DEFAULT = "com.tarn.sixths";
  [[nodiscard]] static const std::string& identifier() { return identifier_; }
  static void SetIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

  // Opens a web address outside the game (the window layer installs the opener); without an opener
  // the line "Application: open URL " + url is logged instead.
  static void OpenURL(const std::string& url);
  static void SetUrlOpener(std::function<void(const std::string&)> opener) { urlOpener_ = std::move(opener); }

  // The directory for the application's files (set by the app shell from --data-dir).
  [[nodiscard]] static const std::string& dataPath() { return dataPath_; }
  static void SetDataPath(std::string path) { dataPath_ = std::move(path); }

  // Called by the window layer or a script: the state changes, then every woken behaviour on an
  // active object hears of it. A notice that changes nothing is not sent again.
  static void NotifyPause(bool paused);
  // The same notice from what shows full-screen ads over the game (as an ad's own screen pauses the
  // game on a phone). While such a pause lasts, and during its resume notice, pausedForFullscreenAd()
  // is true, so the game can tell the end of an ad from a return from the background.
  static void NotifyPauseForFullscreenAd(bool paused);
  [[nodiscard]] static bool pausedForFullscreenAd() { return pausedForAd_; }
  static void NotifyFocus(bool focused);
  // Sends OnApplicationQuit once; later calls do nothing.
  static void NotifyQuit();

  static void Reset();

 private:
  static inline bool quitRequested_ = false;
  static inline bool isPlaying_ = true;
  static inline bool paused_ = false;
  static inline bool pausedForAd_ = false;
  static inline bool focused_ = true;
  static inline std::string dataPath_;
  static inline std::string identifier_ = IDENTIFIER_DEFAULT;
  static inline std::function<void(const std::string&)> urlOpener_;
};

}  // namespace sixths
