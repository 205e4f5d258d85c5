/*
 * Translates key names to key codes and back by arithmetic on the enum plus one table. Letters and
 * digits rely on A to Z and Digit0 to Digit9 being contiguous in KeyCode, while the other named
 * keys share SPECIAL_KEYS, searched by name in one direction and by code in the other. Inserting
 * an enumerator inside either run would shift the results of both functions.
 */
#include "platform/render/KeyCode.h"

#include <array>
#include <cctype>
#include <string>

namespace sixths {
namespace {

struct NamedKey {
  std::string_view name;
  KeyCode key;
};

constexpr std::array<NamedKey, 9> SPECIAL_KEYS{{
    {"escape", KeyCode::Escape},
    {"space", KeyCode::Space},
    {"enter", KeyCode::Enter},
    {"backspace", KeyCode::Backspace},
    {"tab", KeyCode::Tab},
    {"left", KeyCode::Left},
    {"right", KeyCode::Right},
    {"up", KeyCode::Up},
    {"down", KeyCode::Down},
}};

constexpr std::string_view LETTER_NAMES[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                             "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr std::string_view DIGIT_NAMES[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

}  // namespace

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  std::string lower;
  // The cast to unsigned char matters because std::tolower is undefined for negative values other
  // than EOF, which a plain char can hold for non-ASCII bytes.
  for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower == "esc" || lower == "back") return KeyCode::Escape;
  for (const NamedKey& k : SPECIAL_KEYS) {
    if (lower == k.name) return k.key;
  }
  if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z') {
    // For "O", lowered to 'o', the offset is 14, and A plus 14 is KeyCode::O.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (lower[0] - 'a'));
  }
  if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9') {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (lower[0] - '0'));
  }
  return std::nullopt;
}

std::string_view KeyCodeName(KeyCode key) {
  const int k = static_cast<int>(key);
  if (k >= static_cast<int>(KeyCode::A) && k <= static_cast<int>(KeyCode::Z)) {
    return LETTER_NAMES[k - static_cast<int>(KeyCode::A)];
  }
  if (k >= static_cast<int>(KeyCode::Digit0) && k <= static_cast<int>(KeyCode::Digit9)) {
    return DIGIT_NAMES[k - static_cast<int>(KeyCode::Digit0)];
  }
  for (const NamedKey& named : SPECIAL_KEYS) {
    if (named.key == key) return named.name;
  }
  // This text does not convert back: KeyCodeFromName("unknown") gives nullopt.
  return "unknown";
}

}  // namespace sixths
