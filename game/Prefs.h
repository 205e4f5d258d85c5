// The game's stored progress: level, score, switches, looks, hint flag and the saved board, each under
// its plain key in the engine preferences. Every read goes to the preferences and every write stores
// at once. MainController and the later look, hint and feedback code are its callers.
#pragma once

#include <string>

namespace sixths {

class Prefs {
 public:
  static constexpr const char* CURRENT_LEVEL_KEY = "current_level";
  static constexpr const char* CURRENT_SCORE_KEY = "current_score";
  static constexpr const char* SAVED_DATA_KEY = "saved_data";
  static constexpr const char* SOUND_ENABLED_KEY = "is_sound_enabled";
  static constexpr const char* VIBRATE_ENABLED_KEY = "is_vibrate_enabled";
  static constexpr const char* CURRENT_SLICE_ITEM_KEY = "current_slice_item";
  static constexpr const char* SLICE_UNLOCKED_KEY_PREFIX = "is_slice_unlocked_";
  static constexpr const char* NUM_AD_REMAINDER_KEY_PREFIX = "num_ad_remainder_";
  static constexpr const char* HINT_SHOWED_KEY = "is_hint_already_showed";

  static constexpr int DEFAULT_LEVEL = 1;
  static constexpr int DEFAULT_SCORE = 0;
  static constexpr int DEFAULT_SLICE_ITEM = 0;

  // A stored level below 1 reads as 1, with a log line.
  [[nodiscard]] static int CurrentLevel();
  static void SetCurrentLevel(int level);

  // A stored negative score reads as 0, with a log line.
  [[nodiscard]] static int CurrentScore();
  static void SetCurrentScore(int score);

  // The saved board's JSON text; empty when none is stored.
  [[nodiscard]] static std::string SavedData();
  static void SetSavedData(const std::string& json);
  // Stores the empty text: no saved board.
  static void ClearSavedData();

  // Flags: true only when the stored value is 1; absent means on.
  [[nodiscard]] static bool IsSoundEnabled();
  static void SetSoundEnabled(bool enabled);
  [[nodiscard]] static bool IsVibrateEnabled();
  static void SetVibrateEnabled(bool enabled);

  // The index of the chosen look; a stored negative index reads as 0, with a log line.
  [[nodiscard]] static int CurrentSliceItem();
  static void SetCurrentSliceItem(int index);

  // True only when the stored value is 1; absent means locked.
  [[nodiscard]] static bool IsSliceUnlocked(int index);
  static void SetSliceUnlocked(int index, bool unlocked);

  // Videos still needed to unlock a look; absent means GameConfig's unlockSliceNumWatchAd.
  [[nodiscard]] static int NumAdRemainder(int index);
  static void SetNumAdRemainder(int index, int remaining);

  // True when the stored value is greater than 0.
  [[nodiscard]] static bool IsHintShowed();
  static void SetHintShowed(bool showed);

  // "is_slice_unlocked_12" and "num_ad_remainder_12" for look 12.
  [[nodiscard]] static std::string SliceUnlockedKey(int index);
  [[nodiscard]] static std::string NumAdRemainderKey(int index);
};

}  // namespace sixths
