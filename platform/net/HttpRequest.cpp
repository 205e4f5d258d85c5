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
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

HttpRequest& HttpRequest::Timeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
  connectTimeout = connect;
  totalTimeout = total;
  return *this;
}

}  // namespace sixths
