#include "tools/devserver/DevHttpReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace sixths {
namespace {

constexpr int BAD_REQUEST = 400;
constexpr int PAYLOAD_TOO_LARGE = 413;
constexpr int URI_TOO_LONG = 414;
constexpr int HEADERS_TOO_LARGE = 431;
constexpr int NOT_IMPLEMENTED = 501;
// Longest chunk-size line (size and extensions); the trailer section shares the head's limit.
constexpr std::size_t MAX_CHUNK_LINE_BYTES = 4096;

DevHttpRead Refuse(int status) { return {DevHttpReadStatus::Refused, status, false}; }
DevHttpRead Drop() { return {DevHttpReadStatus::Dropped, 0, false}; }

bool IsTokenChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}
bool IsToken(std::string_view text) { return !text.empty() && std::ranges::all_of(text, IsTokenChar); }
bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A line's bytes before its '\n' make a blank line ("\r\n" or a bare "\n").
bool IsBlank(std::string_view raw) { return raw.empty() || raw == "\r"; }

enum class LineRead { Line, TooLong, Ended };

class LineReader {
 public:
  LineReader(DevHttpBuffer& buffer, DevHttpSource& source) : buffer_(buffer), source_(source) {}

  // The next line, its line end ("\r\n" or a bare "\n") stripped, if it fits in `maxBytes` with
  // its line end; `used` is what it took. Asks the source for more only while fewer than `maxBytes`
  // bytes are buffered, so a buffer that holds that many is always answered from memory.
  LineRead Next(std::string& line, std::size_t maxBytes, std::size_t* used = nullptr) {
    for (;;) {
      const std::string_view unread = buffer_.Unread();
      const std::size_t end = unread.substr(0, maxBytes).find('\n');
      if (end != std::string_view::npos) {
        std::string_view text = unread.substr(0, end);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        line.assign(text);
        buffer_.consumed += end + 1;
        if (used != nullptr) *used = end + 1;
        return LineRead::Line;
      }
      if (unread.size() >= maxBytes) return LineRead::TooLong;
      if (!Fill()) return LineRead::Ended;
    }
  }

  // Appends exactly `count` bytes to `out`.
  bool Read(std::size_t count, std::string& out) {
    while (count > 0) {
      if (buffer_.Unread().empty() && !Fill()) return false;
      const std::size_t take = std::min(count, buffer_.Unread().size());
      out.append(buffer_.pending, buffer_.consumed, take);
      buffer_.consumed += take;
      count -= take;
    }
    return true;
  }

 private:
  bool Fill() {
    buffer_.Compact();
    const std::size_t before = buffer_.pending.size();
    return source_.Fill(buffer_) && buffer_.pending.size() > before;
  }

  DevHttpBuffer& buffer_;
  DevHttpSource& source_;
};

// A Content-Length value: decimal digits only, no sign, no list.
std::optional<std::size_t> ParseLength(std::string_view text) {
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A chunk-size line's hex size before any extension; nullopt when it is not one.
std::optional<std::size_t> ParseChunkSize(std::string_view line) {
  const std::string_view size = Trim(line.substr(0, line.find(';')));
  if (size.empty() || !std::ranges::all_of(size, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
    return std::nullopt;
  }
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), value, 16);
  if (error != std::errc() || end != size.data() + size.size()) return std::nullopt;
  return value;
}

DevHttpRead ReadChunked(LineReader& lines, std::size_t limit, std::string& body) {
  std::string line;
  for (;;) {
    if (lines.Next(line, MAX_CHUNK_LINE_BYTES) != LineRead::Line) return Drop();
    const auto count = ParseChunkSize(line);
    if (!count) return Drop();
    if (*count == 0) break;
    if (*count > limit - body.size()) return Drop();
    // The chunk's data, then its own line end and nothing else.
    if (!lines.Read(*count, body) || lines.Next(line, 2) != LineRead::Line || !line.empty()) return Drop();
  }
  // Trailer fields, ignored, up to the blank line, within the head's limit in all.
  std::size_t budget = DEV_HTTP_MAX_HEAD_BYTES;
  for (;;) {
    std::size_t used = 0;
    if (budget == 0 || lines.Next(line, budget, &used) != LineRead::Line) return Drop();
    if (line.empty()) break;
    budget -= used;
  }
  return {DevHttpReadStatus::Request, 0, false};
}

}  // namespace

bool DevHttpHeadComplete(std::string_view unread, const DevHttpHeadLimits& limits) {
  if (unread.size() >= limits.maxBytes) return true;
  bool started = false;
  for (std::size_t at = 0;;) {
    const std::size_t end = unread.find('\n', at);
    if (end == std::string_view::npos) return false;
    const bool blank = IsBlank(unread.substr(at, end - at));
    if (blank && started) return true;
    started = started || !blank;
    at = end + 1;
  }
}

DevHttpRead ReadDevHttpHead(DevHttpBuffer& buffer, DevHttpSource& source, DevHttpRequest& request,
                            const DevHttpHeadLimits& limits) {
  LineReader lines(buffer, source);
  // Every line of the head, line ends included, comes out of this one budget, so that a head is
  // refused within the bytes the poller waits for.
  std::size_t budget = limits.maxBytes;
  std::string line;
  // The next line into `line`, or why there is none; a line over the budget is refused as `tooLong`.
  const auto next = [&](int tooLong) -> std::optional<DevHttpRead> {
    std::size_t used = 0;
    switch (budget == 0 ? LineRead::TooLong : lines.Next(line, budget, &used)) {
      case LineRead::TooLong: return Refuse(tooLong);
      case LineRead::Ended: return Drop();
      case LineRead::Line: break;
    }
    budget -= used;
    return std::nullopt;
  };

  // Blank lines before a request are allowed (a client's stray line end after a body).
  do {
    if (auto failed = next(URI_TOO_LONG)) return *failed;
  } while (line.empty());

  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
  if (second == std::string::npos) return Refuse(BAD_REQUEST);
  const std::string_view method = std::string_view(line).substr(0, first);
  const std::string_view target = std::string_view(line).substr(first + 1, second - first - 1);
  const std::string_view version = std::string_view(line).substr(second + 1);
  if (!IsToken(method) || target.empty() || std::ranges::any_of(target, [](char c) { return c == ' ' || IsControl(c); }) ||
      version.size() != 8 || !version.starts_with("HTTP/1.") || std::isdigit(static_cast<unsigned char>(version[7])) == 0) {
    return Refuse(BAD_REQUEST);
  }
  request.method = method;
  request.target = target;
  const bool http10 = version == "HTTP/1.0";
  const std::size_t question = target.find('?');
  request.path = DecodeDevHttpText(target.substr(0, question), false);
  if (question != std::string_view::npos) request.params = ParseDevHttpQuery(target.substr(question + 1));

  for (;;) {
    if (auto failed = next(HEADERS_TOO_LARGE)) return *failed;
    if (line.empty()) break;
    if (request.headers.size() >= limits.maxHeaders) return Refuse(HEADERS_TOO_LARGE);
    // A name is a token right up to the colon: no space before it, no folded continuation line.
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || !IsToken(std::string_view(line).substr(0, colon))) return Refuse(BAD_REQUEST);
    const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
    if (std::ranges::any_of(value, [](char c) { return c != '\t' && IsControl(c); })) return Refuse(BAD_REQUEST);
    request.headers.emplace_back(line.substr(0, colon), std::string(value));
  }

  const std::string connection = Lower(request.Header("Connection"));
  const bool close = connection.find("close") != std::string::npos ||
                     (http10 && connection.find("keep-alive") == std::string::npos);
  return {DevHttpReadStatus::Request, 0, !close};
}

DevHttpRead ReadDevHttpBody(DevHttpBuffer& buffer, DevHttpSource& source, std::size_t maxBodyBytes,
                            DevHttpRequest& request) {
  LineReader lines(buffer, source);
  std::string coding;
  std::optional<std::size_t> length;
  for (const auto& [name, value] : request.headers) {
    const std::string key = Lower(name);
    if (key == "transfer-encoding") {
      coding += coding.empty() ? Lower(value) : ", " + Lower(value);
    } else if (key == "content-length") {
      // Two lengths that differ leave the body's end to a guess: refuse rather than pick one.
      const auto parsed = ParseLength(value);
      if (!parsed || (length && *length != *parsed)) return Refuse(BAD_REQUEST);
      length = parsed;
    }
  }
  if (!coding.empty()) {
    // A length beside a coding is the classic way to make two readers disagree on where a body ends.
    if (length) return Refuse(BAD_REQUEST);
    if (coding != "chunked") return Refuse(NOT_IMPLEMENTED);
    // Nothing to refuse up front: the body fails once it runs past the limit.
    return ReadChunked(lines, maxBodyBytes, request.body);
  }
  if (!length || *length == 0) return {DevHttpReadStatus::Request, 0, false};
  // Whether or not the client waits for "100 Continue", the body stays unread, so the connection
  // cannot carry another request.
  if (*length > maxBodyBytes) return Refuse(PAYLOAD_TOO_LARGE);
  if (Lower(request.Header("Expect")) == "100-continue" && !source.SendContinue()) return Drop();
  if (!lines.Read(*length, request.body)) return Drop();
  return {DevHttpReadStatus::Request, 0, false};
}

}  // namespace sixths
