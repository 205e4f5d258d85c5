/*
 * Turns script text into a list of timed actions and plays it back against a clock. Load hands
 * each command line to the parser registered for its first word and stamps the resulting action
 * with the sum of the waits so far; Update runs the actions that are due, moving next_ forward.
 * Commands must be registered before Load, because an unknown name fails the whole script.
 */
#include "app/ScriptRunner.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace sixths {

namespace {

// Lines are split at '\n' only, so '\r' counts as blank to let CRLF scripts parse alike.
constexpr std::string_view WHITESPACE = " \t\r";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(WHITESPACE);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(WHITESPACE);
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto start = text.find_first_not_of(WHITESPACE, pos);
    if (start == std::string_view::npos) break;
    auto end = text.find_first_of(WHITESPACE, start);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(start, end - start));
    pos = end;
  }
  return words;
}

}  // namespace

void ScriptRunner::Register(std::string name, Parser parser) {
  parsers_.insert_or_assign(std::move(name), std::move(parser));
}

std::optional<ScriptRunner::LoadError> ScriptRunner::Load(std::string_view script) {
  std::vector<Step> steps;
  double at = 0.0;
  int number = 0;
  std::size_t pos = 0;
  // With `<=` an empty script or the empty piece after a final newline gets one pass and is
  // skipped as blank; pos then becomes size + 1 and ends the loop.
  while (pos <= script.size()) {
    auto end = script.find('\n', pos);
    if (end == std::string_view::npos) end = script.size();
    const std::string_view raw = script.substr(pos, end - pos);
    pos = end + 1;
    ++number;

    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    const auto nameEnd = line.find_first_of(WHITESPACE);
    // In a line of one word nameEnd is npos, and substr then takes the whole line.
    const std::string_view name = line.substr(0, nameEnd);
    Arguments args;
    if (nameEnd != std::string_view::npos) {
      args.rest = std::string(Trim(line.substr(nameEnd)));
      args.words = Split(args.rest);
    }
    auto fail = [&](std::string message) {
      return LoadError{number, std::string(Trim(raw)), std::move(message)};
    };

    if (name == "wait") {
      if (args.words.size() != 1) return fail("wait takes one number of seconds");
      const auto seconds = ParseSeconds(args.words[0]);
      if (!seconds) return fail("wait needs a non-negative number of seconds");
      // Waits accumulate: a command after "wait 1" is stamped 1.0, and one after a further "wait
      // 0.5" is stamped 1.5.
      at += *seconds;
      continue;
    }
    const auto parser = parsers_.find(name);
    if (parser == parsers_.end()) return fail(fmt::format("unknown command \"{}\"", name));
    Parsed parsed = parser->second(args);
    if (!parsed.error.empty()) return fail(std::move(parsed.error));
    steps.push_back({at, std::move(parsed.action)});
  }
  // Only a script that parsed in full replaces the current one; an error returned above leaves all
  // three members as they were.
  steps_ = std::move(steps);
  next_ = 0;
  // Counts waits after the last command too, so a closing "wait 2" adds 2 seconds to Duration()
  // without adding a step.
  duration_ = at;
  return std::nullopt;
}

void ScriptRunner::Update(double elapsed) {
  // A command may stop the run or load nothing further; re-check the bound after each one.
  while (next_ < steps_.size() && steps_[next_].at <= elapsed) {
    // The action is moved out and next_ advanced before the call, so the closure stays alive if it
    // replaces the steps, and a next_ set by the command is not altered afterwards.
    auto action = std::move(steps_[next_].action);
    ++next_;
    if (action) action();
  }
}

// The steps stay in place; moving next_ to the end is what makes Finished() true and halts the
// loop in Update.
void ScriptRunner::Stop() { next_ = steps_.size(); }

std::optional<bool> ScriptRunner::ParseSwitch(std::string_view word) {
  if (word == "on") return true;
  if (word == "off") return false;
  return std::nullopt;
}

std::optional<double> ScriptRunner::ParseSeconds(std::string_view word) {
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The number must use up the whole word, so "3s" is refused instead of being read as 3.
  if (ec != std::errc() || ptr != word.data() + word.size()) return std::nullopt;
  if (!std::isfinite(value) || value < 0.0) return std::nullopt;
  return value;
}

// from_chars takes no leading '+' and reports overflow through ec, so "+5" and numbers too big for
// an int give nullopt, just as values outside [min, max] do.
std::optional<int> ScriptRunner::ParseInt(std::string_view word, int min, int max) {
  int value = 0;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || ptr != word.data() + word.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::string ScriptRunner::Describe(const std::string& path, const LoadError& error) {
  return fmt::format("{}:{}: {} (\"{}\")", path, error.line, error.message, error.text);
}

}  // namespace sixths
