/*
 * Finds headers, decodes percent escapes, splits queries and words status codes for the HTTP
 * engine. HasHeader and Header share one search, so they agree on which of several equal names
 * counts. No state is kept and no error is reported: a malformed escape is copied through as text.
 */
#include "tools/devserver/DevHttp.h"

#include <algorithm>
#include <cctype>

namespace sixths {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  // The size test must come first, since this std::equal reads as many chars of `b` as `a` has.
  // The casts keep bytes above 0x7f from reaching tolower as negative values, which is undefined.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const std::string* FindDevHttpHeader(const DevHttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) return &value;
  }
  return nullptr;
}

std::string DevHttpRequest::Header(std::string_view name) const {
  const std::string* value = FindDevHttpHeader(headers, name);
  // An absent header and an empty one look alike here; HasHeader tells them apart.
  return value ? *value : std::string();
}

std::string DecodeDevHttpText(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must exist: in "a%4" the '%' is at 1 and 1 + 2 < 3 fails, so it is copied as is.
    if (c == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // "%2B" gives 2 * 16 + 11 = 43, a '+' that skips the space rule below and so stays a plus.
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

std::multimap<std::string, std::string> ParseDevHttpQuery(std::string_view query) {
  std::multimap<std::string, std::string> params;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    // Splitting precedes decoding, so "a=1%262" yields "1&2" rather than two pairs. Only the first
    // '=' divides: "a=b=c" gives a the value "b=c". Repeated names are all kept.
    params.emplace(DecodeDevHttpText(pair.substr(0, eq), true),
                   eq == std::string_view::npos ? std::string() : DecodeDevHttpText(pair.substr(eq + 1), true));
  }
  return params;
}

const char* DevHttpReason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
  }
}

}  // namespace sixths
