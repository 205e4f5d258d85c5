/*
 * Puts the outcome of a transfer into words for logs and reads values out of its headers.
 * RetryAfter() finds its header through Header() and passes the text to ParseRetryAfter(), which
 * accepts whole seconds only. A missing or unusable value comes back as nullopt, and the response
 * itself is never changed.
 */
#include "platform/net/HttpResponse.h"

#include <algorithm>
#include <cctype>

namespace sixths {

std::string_view HttpFailureName(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::None: return "None";
    case HttpFailure::InvalidRequest: return "InvalidRequest";
    case HttpFailure::Resolve: return "Resolve";
    case HttpFailure::Refused: return "Refused";
    case HttpFailure::Timeout: return "Timeout";
    case HttpFailure::Tls: return "Tls";
    case HttpFailure::TooManyRedirects: return "TooManyRedirects";
    case HttpFailure::HttpStatus: return "HttpStatus";
    case HttpFailure::Oversize: return "Oversize";
    case HttpFailure::Decoding: return "Decoding";
    case HttpFailure::Cancelled: return "Cancelled";
    case HttpFailure::File: return "File";
    case HttpFailure::Network: return "Network";
  }
  // Reached only by a value outside the enum. The switch has no default case, so a compiler can
  // warn when a new failure is added without a name.
  return "Unknown";
}

std::string_view HttpStatusName(long status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Unknown";
  }
}

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
  const auto sameName = [name](const std::pair<std::string, std::string>& header) {
    // With both ends given for each range, std::equal also compares the lengths, so "Retry" does
    // not match "Retry-After".
    return std::equal(header.first.begin(), header.first.end(), name.begin(), name.end(), [](char a, char b) {
      // tolower is undefined for negative values other than EOF, hence the casts for bytes above
      // 0x7F.
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  };
  const auto it = std::find_if(headers.begin(), headers.end(), sameName);
  if (it == headers.end()) return std::nullopt;
  // Returns a copy, which outlives the response. A header sent with an empty value gives an empty
  // string, not nullopt.
  return it->second;
}

std::optional<std::chrono::seconds> HttpResponse::RetryAfter() const {
  const auto value = Header("Retry-After");
  if (!value) return std::nullopt;
  return ParseRetryAfter(*value);
}

std::optional<std::chrono::seconds> HttpResponse::ParseRetryAfter(std::string_view value) {
  constexpr std::string_view SPACE = " \t";
  const auto first = value.find_first_not_of(SPACE);
  // Empty or all blank. Without this exit, substr would throw, because npos lies past the end.
  if (first == std::string_view::npos) return std::nullopt;
  // Both positions are inclusive, hence the + 1: for " 120 " they are 1 and 3, which leaves three
  // characters.
  value = value.substr(first, value.find_last_not_of(SPACE) - first + 1);
  std::int64_t seconds = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + (c - '0');
    // Tested after every digit, so the 64-bit count cannot overflow however long the text is:
    // 2147483647 passes, 2147483648 is refused.
    if (seconds > MAX_RETRY_AFTER_SECONDS) return std::nullopt;
  }
  return std::chrono::seconds(seconds);
}

}  // namespace sixths
