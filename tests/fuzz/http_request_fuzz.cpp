// Feeds arbitrary bytes to the development server's request reader the way a kept-alive connection
// delivers them: in pieces, requests read one after another, under the engine's head limits or small
// ones that short inputs reach (the first byte picks the pieces' size and the limits). It
// must never crash or spin, and never ask for more bytes for a head the poller called complete.
// What it accepts must be clean (token names, no control bytes), read the same whatever the pieces,
// and read the same again once written out plainly. The query decoder must undo any escaping.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "tools/devserver/DevHttpReader.h"

namespace {

using namespace sixths;

constexpr std::size_t MAX_BODY_BYTES = 4096;
constexpr int MAX_REQUESTS = 256;

void Require(bool condition) {
  if (!condition) std::abort();
}

class MemorySource final : public DevHttpSource {
 public:
  MemorySource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}

  bool Fill(DevHttpBuffer& buffer) override {
    Require(!frozen_);
    if (bytes_.empty()) return false;
    const std::size_t take = std::min(piece_, bytes_.size());
    buffer.pending.append(bytes_.substr(0, take));
    bytes_.remove_prefix(take);
    return true;
  }
  bool SendContinue() override { return true; }

  // While frozen, any request for more bytes is a fault.
  void Freeze(bool frozen) { frozen_ = frozen; }
  [[nodiscard]] std::size_t Left() const { return bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t piece_;
  bool frozen_ = false;
};

struct Outcome {
  DevHttpReadStatus status;
  int refusal;
  bool keepAlive;
  DevHttpRequest request;

  bool operator==(const Outcome& other) const {
    return status == other.status && refusal == other.refusal && keepAlive == other.keepAlive &&
           request.method == other.request.method && request.target == other.request.target &&
           request.path == other.request.path && request.params == other.request.params &&
           request.headers == other.request.headers && request.body == other.request.body;
  }
};

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

bool IsFraming(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "content-length" || lower == "transfer-encoding";
}

// Small limits, so that the boundaries are reached, and the engine's.
constexpr DevHttpHeadLimits LIMITS[] = {{40, 1}, {96, 3}, {256, 8}, {}};

void CheckClean(const DevHttpRequest& request, const DevHttpHeadLimits& limits) {
  Require(!request.method.empty() && !request.target.empty());
  for (char c : request.method + request.target) Require(c != ' ' && !IsControl(c));
  Require(request.headers.size() <= limits.maxHeaders);
  for (const auto& [name, value] : request.headers) {
    Require(!name.empty());
    for (char c : name) Require(c != ':' && c != ' ' && c != '\t' && !IsControl(c));
    for (char c : value) Require(c == '\t' || !IsControl(c));
    Require(value.empty() || (value.front() != ' ' && value.back() != ' '));
  }
  Require(request.body.size() <= MAX_BODY_BYTES);
}

std::vector<Outcome> ReadAll(std::string_view bytes, std::size_t piece, const DevHttpHeadLimits& limits) {
  std::vector<Outcome> outcomes;
  MemorySource source(bytes, piece);
  DevHttpBuffer buffer;
  for (int i = 0; i < MAX_REQUESTS; ++i) {
    const std::size_t before = source.Left() + buffer.Unread().size();
    DevHttpRequest request;
    // The poller hands over a complete head and nothing else may be waited for.
    source.Freeze(DevHttpHeadComplete(buffer.Unread(), limits));
    const DevHttpRead head = ReadDevHttpHead(buffer, source, request, limits);
    source.Freeze(false);
    Require(head.status != DevHttpReadStatus::Refused || (head.refusal >= 400 && head.refusal < 500));
    const DevHttpRead body =
        head.status == DevHttpReadStatus::Request ? ReadDevHttpBody(buffer, source, MAX_BODY_BYTES, request) : head;
    Require(body.status != DevHttpReadStatus::Refused || (body.refusal >= 400 && body.refusal < 600));
    outcomes.push_back({body.status, body.refusal, head.keepAlive, std::move(request)});
    if (body.status != DevHttpReadStatus::Request) break;
    CheckClean(outcomes.back().request, limits);
    // Every request takes bytes, so a stream cannot yield requests forever.
    Require(source.Left() + buffer.Unread().size() < before);
    if (source.Left() == 0 && buffer.Unread().empty()) break;
  }
  return outcomes;
}

// The request's head as a plain client would send it, its body sized by one length (only where the
// original had framing, so that the header count stays within the limit).
std::string WrittenHead(const DevHttpRequest& request, bool framed) {
  std::string out = fmt::format("{} {} HTTP/1.1\r\n", request.method, request.target);
  for (const auto& [name, value] : request.headers) {
    if (!IsFraming(name)) out += fmt::format("{}: {}\r\n", name, value);
  }
  if (framed) out += fmt::format("Content-Length: {}\r\n", request.body.size());
  return out + "\r\n";
}

void CheckRewritten(const DevHttpRequest& request, const DevHttpHeadLimits& limits) {
  const bool framed = std::ranges::any_of(request.headers, [](const auto& header) { return IsFraming(header.first); });
  const std::string head = WrittenHead(request, framed);
  // Line ends written in full can take a head that came with bare ones past the limit.
  if (head.size() > limits.maxBytes) return;
  const std::vector<Outcome> again = ReadAll(head + request.body, SIZE_MAX, limits);
  Require(!again.empty() && again.front().status == DevHttpReadStatus::Request);
  const DevHttpRequest& read = again.front().request;
  Require(read.method == request.method && read.target == request.target && read.path == request.path);
  Require(read.params == request.params && read.body == request.body);
  DevHttpHeaders expected;
  for (const auto& header : request.headers) {
    if (!IsFraming(header.first)) expected.push_back(header);
  }
  if (framed) expected.emplace_back("Content-Length", std::to_string(request.body.size()));
  Require(read.headers == expected);
}

void CheckDecoding(std::string_view text) {
  Require(DecodeDevHttpText(text, true).size() <= text.size());
  std::string escaped;
  for (const char c : text) escaped += fmt::format("%{:02X}", static_cast<unsigned char>(c));
  Require(DecodeDevHttpText(escaped, true) == text && DecodeDevHttpText(escaped, false) == text);
  const auto params = ParseDevHttpQuery(text);
  for (const auto& [key, value] : params) Require(key.size() + value.size() <= text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 32;
  const DevHttpHeadLimits& limits = LIMITS[(data[0] >> 5) % std::size(LIMITS)];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<Outcome> pieces = ReadAll(bytes, piece, limits);
  Require(pieces == ReadAll(bytes, SIZE_MAX, limits));
  for (const Outcome& outcome : pieces) {
    if (outcome.status != DevHttpReadStatus::Request) continue;
    CheckRewritten(outcome.request, limits);
    CheckDecoding(outcome.request.target);
  }
  CheckDecoding(bytes.substr(0, 512));
  return 0;
}
