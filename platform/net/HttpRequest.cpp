/*
 * Builds the requests that HttpClient sends: two factories start from the default limits, and
 * setters that return the request add headers and timeouts. Values are stored unchecked, and
 * encoding a query value is a separate step for the caller.
 */
#include "platform/net/HttpRequest.h"

namespace sixths {

HttpRequest HttpRequest::Get(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

HttpRequest HttpRequest::Post(std::string url, std::string body, std::string contentType) {
  HttpRequest request;
  request.method = Method::Post;
  request.url = std::move(url);
  request.body = std::move(body);
  request.Header("Content-Type", std::move(contentType));
  return request;
}

HttpRequest& HttpRequest::Header(std::string name, std::string value) {
  // Does not look for an earlier header of the same name, so setting one twice keeps both entries.
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

std::string HttpRequest::EncodeQueryValue(std::string_view value) {
  constexpr char HEX[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(value.size());
  for (const char c : value) {
    // Where char is signed, bytes from 0x80 up would be negative and give a bad index into HEX. As
    // unsigned, 0xC3 splits into 12 and 3 and becomes "%C3".
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (plain) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(HEX[byte >> 4]);
      encoded.push_back(HEX[byte & 0x0F]);
    }
  }
  return encoded;
}

HttpRequest& HttpRequest::Timeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
  connectTimeout = connect;
  totalTimeout = total;
  return *this;
}

}  // namespace sixths
