// Reads HTTP/1.x requests from a buffer that a byte source refills: the plain engine's socket
// (BoundedHttpServer) or memory (the fuzz target). Every refusal is decided here, so the rules a
// hostile client meets are the same wherever the bytes come from. A head that
// DevHttpHeadComplete accepts is parsed without asking the source for more, which is what lets the
// engine's poller, not a worker, wait for slow heads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/devserver/DevHttp.h"

namespace sixths {

// Bytes of a request head, line ends and blank lines before the request line included.
inline constexpr std::size_t DEV_HTTP_MAX_HEAD_BYTES = 64 * 1024;
inline constexpr std::size_t DEV_HTTP_MAX_HEADERS = 100;

// The engine uses the defaults; the fuzz target makes them small so that it reaches them.
struct DevHttpHeadLimits {
  std::size_t maxBytes = DEV_HTTP_MAX_HEAD_BYTES;
  std::size_t maxHeaders = DEV_HTTP_MAX_HEADERS;
};

// Bytes received on a connection and not yet parsed; kept across requests, so nothing read ahead is
// lost.
struct DevHttpBuffer {
  std::string pending;
  std::size_t consumed = 0;

  [[nodiscard]] std::string_view Unread() const { return std::string_view(pending).substr(consumed); }
  void Compact() {
    pending.erase(0, consumed);
    consumed = 0;
  }
};

// Where a request's bytes come from.
class DevHttpSource {
 public:
  virtual ~DevHttpSource() = default;
  // Appends at least one byte to `buffer`; false when no more will come (closed, timed out, stopped).
  virtual bool Fill(DevHttpBuffer& buffer) = 0;
  // Sends the interim "100 Continue"; false when the connection failed.
  virtual bool SendContinue() = 0;
};

// True once `unread` holds a whole head (after any blank lines), or at least `limits.maxBytes`, more
// than any accepted head: either way it can be read without waiting.
[[nodiscard]] bool DevHttpHeadComplete(std::string_view unread, const DevHttpHeadLimits& limits = {});

enum class DevHttpReadStatus {
  Request,  // a whole request, to hand to the handler
  Refused,  // answer `status` and close: the framing of what follows is unknown
  Dropped,  // close without a reply: the connection ended, or a chunked body went wrong midway
};

struct DevHttpRead {
  DevHttpReadStatus status = DevHttpReadStatus::Dropped;
  int refusal = 0;         // the status code, for Refused
  bool keepAlive = false;  // from a read head: whether the client wants the connection kept
};

// Reads the request line and headers into `request`. Refuses with 400 a line that is not
// "METHOD TARGET HTTP/1.d", a method or header name that is not a token, a control byte in the
// target or a header, and a folded header line; with 414 a request line, and with 431 a header
// section, that runs past `limits.maxBytes`, and with 431 more than `limits.maxHeaders` headers.
[[nodiscard]] DevHttpRead ReadDevHttpHead(DevHttpBuffer& buffer, DevHttpSource& source, DevHttpRequest& request,
                                          const DevHttpHeadLimits& limits = {});

// Reads the body that the head announces, up to `maxBodyBytes`. Refuses with 400 a length that is not
// decimal digits, two different lengths, or a length beside a transfer coding; with 501 any transfer
// coding but "chunked"; with 413 a length past the limit. A chunked body that is malformed, ends
// early or runs past the limit drops the connection. Sends "100 Continue" before a sized body whose
// client waits for it.
[[nodiscard]] DevHttpRead ReadDevHttpBody(DevHttpBuffer& buffer, DevHttpSource& source, std::size_t maxBodyBytes,
                                          DevHttpRequest& request);

}  // namespace sixths
