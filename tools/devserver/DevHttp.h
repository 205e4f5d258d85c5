// The development server's view of HTTP: one request as its handler sees it, the reply the handler
// fills in, and the engine that carries both over connections. The plain engine (BoundedHttpServer)
// is the project's own, so that a process embedding the server links no HTTP or TLS library; the
// HTTPS engine for tests and the stand-alone server lives apart (DevServerTls.cpp).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Result.h"

namespace sixths {

using DevHttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The value of the first header named `name` (compared without case), or nullptr.
[[nodiscard]] const std::string* FindDevHttpHeader(const DevHttpHeaders& headers, std::string_view name);

struct DevHttpRequest {
  std::string method;
  // Path and query as sent; `path` is the decoded path before the query, `params` the decoded query.
  std::string target;
  std::string path;
  std::multimap<std::string, std::string> params;
  // As sent, in order.
  DevHttpHeaders headers;
  std::string body;

  [[nodiscard]] bool HasHeader(std::string_view name) const { return FindDevHttpHeader(headers, name) != nullptr; }
  // The header's value, or "" when it was not sent.
  [[nodiscard]] std::string Header(std::string_view name) const;
};

struct DevHttpResponse {
  int status = 200;
  DevHttpHeaders headers;
  std::string body;
  std::string contentType;
  // Transport faults: close without a byte of reply; or announce the whole body, send half and close.
  bool drop = false;
  bool truncate = false;

  [[nodiscard]] bool HasHeader(std::string_view name) const { return FindDevHttpHeader(headers, name) != nullptr; }
  void SetHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

using DevHttpHandler = std::function<void(const DevHttpRequest&, DevHttpResponse&)>;

// Serves one handler on a loopback port. Start binds before it returns, so a request sent at once
// waits in the backlog; Stop closes every connection and waits for the handlers.
class DevHttpEngine {
 public:
  virtual ~DevHttpEngine() = default;
  // The port in use (`port` 0: one the system picks), or why it could not listen.
  virtual Result<int> Start(const char* host, int port) = 0;
  virtual void Stop() = 0;
};

// Makes the engine a server uses; DevServer::UseTls installs the HTTPS one.
using DevHttpEngineFactory = std::function<Result<std::unique_ptr<DevHttpEngine>>(DevHttpHandler)>;

// "%41+b" -> "A b" in a query (`plusIsSpace`), "A+b" in a path; a malformed escape stays as sent.
[[nodiscard]] std::string DecodeDevHttpText(std::string_view text, bool plusIsSpace);
// "a=1&b=x%20y&c" -> {a: 1, b: "x y", c: ""}.
[[nodiscard]] std::multimap<std::string, std::string> ParseDevHttpQuery(std::string_view query);
// "OK", "Not Found", ...; "" for a code it does not know.
[[nodiscard]] const char* DevHttpReason(int status);

}  // namespace sixths
