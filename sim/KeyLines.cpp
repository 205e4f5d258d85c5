#include "sim/KeyLines.h"

#include <iterator>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace sixths::sim {

namespace {

// A forward iterator over the text that counts the line breaks it has stepped over. The parser takes
// one character at a time and reads no further than the token it is on, so when it reports a key the
// count is the key's line.
class LineCountingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  LineCountingIterator() = default;
  LineCountingIterator(const char* at, int* line) : at_(at), line_(line) {}
  reference operator*() const { return *at_; }
  LineCountingIterator& operator++() {
    if (*at_ == '\n') ++*line_;
    ++at_;
    return *this;
  }
  LineCountingIterator operator++(int) {
    LineCountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const LineCountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_ = nullptr;
  int* line_ = nullptr;
};

// Follows the key path through objects and lists and notes the line of each key and list item.
class PathRecorder : public nlohmann::json_sax<nlohmann::json> {
 public:
  PathRecorder(const int* line, std::map<std::string, int, std::less<>>* lines) : line_(line), lines_(lines) {}

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(false); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_array() override { return Close(); }
  bool key(string_t& name) override {
    Level& level = levels_.back();
    level.current = level.path.empty() ? name : fmt::format("{}.{}", level.path, name);
    lines_->emplace(level.current, *line_);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  struct Level {
    std::string path;     // of this object or list
    bool list = false;
    std::size_t next = 0;  // a list's next item index
    std::string current;  // the path of the value being read
  };

  // Sets the path of the value that starts now: a list item gets its index (and a line of its own).
  void Start() {
    if (levels_.empty() || !levels_.back().list) return;
    Level& level = levels_.back();
    level.current = fmt::format("{}[{}]", level.path, level.next++);
    lines_->emplace(level.current, *line_);
  }
  bool Value() {
    Start();
    return true;
  }
  bool Open(bool list) {
    Start();
    std::string path = levels_.empty() ? std::string() : levels_.back().current;
    levels_.push_back(Level{std::move(path), list, 0, {}});
    return true;
  }
  bool Close() {
    levels_.pop_back();
    return true;
  }

  const int* line_;
  std::map<std::string, int, std::less<>>* lines_;
  std::vector<Level> levels_;
};

}  // namespace

KeyLines KeyLines::Of(std::string_view text) {
  KeyLines result;
  int line = 1;
  PathRecorder recorder(&line, &result.lines_);
  const LineCountingIterator first(text.data(), &line);
  const LineCountingIterator last(text.data() + text.size(), &line);
  if (!nlohmann::json::sax_parse(first, last, &recorder)) result.lines_.clear();
  return result;
}

int KeyLines::LineOf(std::string_view path) const {
  for (;;) {
    if (const auto it = lines_.find(path); it != lines_.end()) return it->second;
    const std::size_t cut = path.find_last_of(".[");
    if (cut == std::string_view::npos || cut == 0) return 1;
    path = path.substr(0, cut);
  }
}

}  // namespace sixths::sim
