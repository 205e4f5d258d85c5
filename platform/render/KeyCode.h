// The keys the application reacts to, independent of SDL's key codes so that scripts, tests and the
// headless mode can name them. The back-end maps its own codes onto these.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sixths {

enum class KeyCode : std::uint8_t {
  Unknown,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Escape,
  Space,
  Enter,
  Backspace,
  Tab,
  Left,
  Right,
  Up,
  Down,
};

// "O", "escape", "space", "7": the names scripts use, case-insensitive; nullopt for an unknown name.
[[nodiscard]] std::optional<KeyCode> KeyCodeFromName(std::string_view name);
[[nodiscard]] std::string_view KeyCodeName(KeyCode key);

}  // namespace sixths
