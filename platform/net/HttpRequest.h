// What to ask an HTTP server: method, address, headers, body and the limits that bound the transfer.
// Built by any caller of HttpClient; every request carries connect and total timeouts, a redirect
// limit and a body size limit, so that no server can hold a transfer open or fill memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sixths {

struct HttpRequest {
  enum class Method { Get, Post };

  static constexpr std::chrono::milliseconds DEFAULT_CONNECT_TIMEOUT{10'000};
  static constexpr std::chrono::milliseconds DEFAULT_TOTAL_TIMEOUT{30'000};
  static constexpr std::size_t DEFAULT_MAX_BODY_BYTES = 8u * 1024u * 1024u;
  static constexpr long DEFAULT_MAX_REDIRECTS = 5;

  Method method = Method::Get;
  // http:// or https:// only; any other scheme fails as InvalidRequest.
  std::string url;
  // Sent in this order. A header the caller does not set is left to the client's defaults.
  std::vector<std::pair<std::string, std::string>> headers;
  // The POST body, sent as it is.
  std::string body;
  // Both must be positive; a non-positive value is replaced by the default.
  std::chrono::milliseconds connectTimeout = DEFAULT_CONNECT_TIMEOUT;
  std::chrono::milliseconds totalTimeout = DEFAULT_TOTAL_TIMEOUT;
  // Counted on the decoded body; a longer reply fails as Oversize and its body is dropped.
  std::size_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES;
  // 0 refuses every redirect.
  long maxRedirects = DEFAULT_MAX_REDIRECTS;

  [[nodiscard]] static HttpRequest Get(std::string url);
  [[nodiscard]] static HttpRequest Post(std::string url, std::string body, std::string contentType);

  // Appends a header; returns *this so that calls chain.
  HttpRequest& Header(std::string name, std::string value);
  // `value` percent-encoded for a query string: letters, digits and "-._~" stay as they are, every
  // other byte becomes "%XX" (upper-case hex), so an id can never add or end a parameter.
  [[nodiscard]] static std::string EncodeQueryValue(std::string_view value);
  HttpRequest& Timeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);
};

}  // namespace sixths

namespace sixths {

// Settings shared by every request of one client.
struct HttpClientOptions {
  // Extra certificate authorities (PEM file) trusted besides the system's; verification stays on.
  std::string caFile;
  // Sent unless a request sets its own "User-Agent" header.
  std::string userAgent = "sixths/0.1";
};

}  // namespace sixths
