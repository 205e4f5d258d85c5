/*
 * Guards stored progress when it is read, not when it is written: setters hand their values
 * straight to PlayerPrefs, while the level, score and chosen look pass through ReadAtLeast on the
 * way back. Switches are kept as the integers 1 and 0. Values that belong to one look use a key
 * made of a prefix and the look's index, and getter and setter share the helper that builds it, so
 * the two cannot drift apart.
 */
#include "game/Prefs.h"

#include <fmt/format.h>

#include "game/GameConfig.h"
#include "platform/engine/Debug.h"
#include "platform/engine/PlayerPrefs.h"

namespace sixths {

namespace {

constexpr int FLAG_ON = 1;
constexpr int FLAG_OFF = 0;

int Flag(bool value) { return value ? FLAG_ON : FLAG_OFF; }

// Reads an integer that must be at least `min`; an out-of-range stored value is reported once per
// read and the default is used instead.
int ReadAtLeast(const char* key, int min, int defaultValue) {
  const int value = PlayerPrefs::GetInt(key, defaultValue);
  if (value >= min) return value;
  // The stored value is not corrected, so the line is logged again on later reads until a setter
  // overwrites it.
  Debug::Log(fmt::format("Prefs: stored {} = {} is out of range, reading {}", key, value, defaultValue));
  return defaultValue;
}

}  // namespace

int Prefs::CurrentLevel() { return ReadAtLeast(CURRENT_LEVEL_KEY, 1, DEFAULT_LEVEL); }
void Prefs::SetCurrentLevel(int level) { PlayerPrefs::SetInt(CURRENT_LEVEL_KEY, level); }

int Prefs::CurrentScore() { return ReadAtLeast(CURRENT_SCORE_KEY, 0, DEFAULT_SCORE); }
void Prefs::SetCurrentScore(int score) { PlayerPrefs::SetInt(CURRENT_SCORE_KEY, score); }

std::string Prefs::SavedData() { return PlayerPrefs::GetString(SAVED_DATA_KEY); }
void Prefs::SetSavedData(const std::string& json) { PlayerPrefs::SetString(SAVED_DATA_KEY, json); }
void Prefs::ClearSavedData() { PlayerPrefs::SetString(SAVED_DATA_KEY, ""); }

bool Prefs::IsSoundEnabled() { return PlayerPrefs::GetInt(SOUND_ENABLED_KEY, FLAG_ON) == FLAG_ON; }
void Prefs::SetSoundEnabled(bool enabled) { PlayerPrefs::SetInt(SOUND_ENABLED_KEY, Flag(enabled)); }

bool Prefs::IsVibrateEnabled() { return PlayerPrefs::GetInt(VIBRATE_ENABLED_KEY, FLAG_ON) == FLAG_ON; }
void Prefs::SetVibrateEnabled(bool enabled) { PlayerPrefs::SetInt(VIBRATE_ENABLED_KEY, Flag(enabled)); }

// Only the lower bound is checked here; the size of the collection is unknown to this class, so
// callers must check the upper one.
int Prefs::CurrentSliceItem() { return ReadAtLeast(CURRENT_SLICE_ITEM_KEY, 0, DEFAULT_SLICE_ITEM); }
void Prefs::SetCurrentSliceItem(int index) { PlayerPrefs::SetInt(CURRENT_SLICE_ITEM_KEY, index); }

bool Prefs::IsSliceUnlocked(int index) { return PlayerPrefs::GetInt(SliceUnlockedKey(index), FLAG_OFF) == FLAG_ON; }
void Prefs::SetSliceUnlocked(int index, bool unlocked) {
  PlayerPrefs::SetInt(SliceUnlockedKey(index), Flag(unlocked));
}

// The stored count is returned without a range check. The default is taken from the config at each
// call, so a changed setting reaches the looks that have no stored count yet.
int Prefs::NumAdRemainder(int index) {
  const GameConfig* config = GameConfig::instance.Get();
  const int defaultValue = config ? config->unlockSliceNumWatchAd : GameConfig::DEFAULT_UNLOCK_SLICE_NUM_WATCH_AD;
  return PlayerPrefs::GetInt(NumAdRemainderKey(index), defaultValue);
}
void Prefs::SetNumAdRemainder(int index, int remaining) {
  PlayerPrefs::SetInt(NumAdRemainderKey(index), remaining);
}

bool Prefs::IsHintShowed() { return PlayerPrefs::GetInt(HINT_SHOWED_KEY, FLAG_OFF) > 0; }
void Prefs::SetHintShowed(bool showed) { PlayerPrefs::SetInt(HINT_SHOWED_KEY, Flag(showed)); }

std::string Prefs::SliceUnlockedKey(int index) { return fmt::format("{}{}", SLICE_UNLOCKED_KEY_PREFIX, index); }
std::string Prefs::NumAdRemainderKey(int index) { return fmt::format("{}{}", NUM_AD_REMAINDER_KEY_PREFIX, index); }

}  // namespace sixths
