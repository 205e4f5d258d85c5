// The outcome of one HTTP transfer: either a reply (status, headers, decoded body) or the reason it
// failed. HttpClient fills it; callers test Ok() or failure and log `error`, never a silent empty body.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sixths {

enum class HttpFailure {
  None,
  InvalidRequest,    // malformed address, scheme other than http/https
  Resolve,           // host name could not be resolved
  Refused,           // nobody listens at the address, or the connection could not be made
  Timeout,           // connect or total timeout reached
  Tls,               // handshake failed or the peer's certificate did not verify
  TooManyRedirects,  // more redirects than the request allows
  HttpStatus,        // the final reply is a redirect not followed or a status of 400 or more; status and body are kept
  Oversize,          // the reply body is larger than the request allows; the body is dropped
  Decoding,          // the compressed body could not be decoded
  Cancelled,         // cancelled by the caller or by the client shutting down
  File,              // a download could not write its file
  Network,           // any other transport failure (connection reset, bad reply, ...)
};

// A short name for logs and tests: "None", "Refused", "HttpStatus", ...
[[nodiscard]] std::string_view HttpFailureName(HttpFailure failure);

// The standard reason phrase of a status code ("Not Found"), or "Unknown" for codes without one.
[[nodiscard]] std::string_view HttpStatusName(long status);

struct HttpResponse {
  HttpFailure failure = HttpFailure::None;
  // Empty on success. For HttpStatus: "HTTP 404 Not Found"; otherwise the transport's own words.
  std::string error;
  // The last reply's status code; 0 when no reply arrived.
  long status = 0;
  // The reason phrase of the status line, or the standard name when the server sent none.
  std::string statusText;
  // Headers of the final reply (after redirects), names as sent.
  std::vector<std::pair<std::string, std::string>> headers;
  // The decoded body; also kept for HttpStatus failures, empty for every other failure.
  std::string body;
  // The address that answered, after redirects.
  std::string effectiveUrl;
  double elapsedSeconds = 0.0;

  [[nodiscard]] bool Ok() const { return failure == HttpFailure::None; }
  // The first header with this name, compared without regard to letter case.
  [[nodiscard]] std::optional<std::string> Header(std::string_view name) const;
  // The delay the "Retry-After" header asks for, read by ParseRetryAfter; nullopt without one.
  [[nodiscard]] std::optional<std::chrono::seconds> RetryAfter() const;
  // A Retry-After value in its delta-seconds form: decimal digits only, with spaces or tabs around
  // them. Any other form (an HTTP date, a sign, a fraction, junk) and a count beyond
  // MAX_RETRY_AFTER_SECONDS are nullopt, so the caller's own default applies.
  [[nodiscard]] static std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value);
  static constexpr std::int64_t MAX_RETRY_AFTER_SECONDS = 2147483647;
};

}  // namespace sixths
