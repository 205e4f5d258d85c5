// A value or the reason it could not be produced. Outside failures (bad input, a file, the network, a
// child process) come back to callers as a Result they must look at; programmer mistakes stay asserts.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace sixths {

// The text of a failure, written for a log line or a test message, and the number the failing
// party gave it when it gives one (an SDK's error code, an HTTP status) for callers that branch on it.
struct Error {
  std::string message;
  std::optional<int> code = std::nullopt;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit on purpose
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  [[nodiscard]] bool Ok() const { return state_.index() == 0; }
  explicit operator bool() const { return Ok(); }

  // Reading the value of a failed result is a programmer's mistake.
  [[nodiscard]] const T& Value() const& {
    assert(Ok() && "Value() of a failed Result");
    return std::get<0>(state_);
  }
  [[nodiscard]] T& Value() & {
    assert(Ok() && "Value() of a failed Result");
    return std::get<0>(state_);
  }
  [[nodiscard]] T&& Value() && {
    assert(Ok() && "Value() of a failed Result");
    return std::get<0>(std::move(state_));
  }
  // The failure's text; empty for a successful result.
  [[nodiscard]] const std::string& ErrorMessage() const {
    static const std::string none;
    return Ok() ? none : std::get<1>(state_).message;
  }
  // The failure's code, when the failing party gave one; empty for success and for text-only failures.
  // GCC 12 at -O3 reports the code of a successful result's never-read Error as maybe
  // uninitialised (its variant flow analysis); only that compiler's check is quietened here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
  [[nodiscard]] std::optional<int> ErrorCode() const {
    return Ok() ? std::nullopt : std::get<1>(state_).code;
  }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

 private:
  std::variant<T, Error> state_;
};

// Success without a value, or the reason for the failure.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), ok_(false) {}  // NOLINT: implicit on purpose

  [[nodiscard]] bool Ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  [[nodiscard]] const std::string& ErrorMessage() const { return error_.message; }
  [[nodiscard]] std::optional<int> ErrorCode() const { return error_.code; }

 private:
  Error error_;
  bool ok_ = true;
};

}  // namespace sixths
