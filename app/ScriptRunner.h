// Plays a headless input script: one command per line, run at the time the `wait` lines before it add
// up to. The application registers the commands it knows (tap-slot, click, key, pause, focus, quit,
// and those other parts of the app add) and steps the runner once per frame.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sixths {

class ScriptRunner {
 public:
  // The words of a line after its command name, and the same text as one trimmed string (for names
  // that may contain spaces).
  struct Arguments {
    std::vector<std::string> words;
    std::string rest;
  };

  // What a command's parser makes of a line: the action to run when the line's time comes, or the
  // reason the line is malformed.
  struct Parsed {
    std::function<void()> action;
    std::string error;

    static Parsed Run(std::function<void()> action) { return {std::move(action), {}}; }
    static Parsed Error(std::string error) { return {{}, std::move(error)}; }
  };
  using Parser = std::function<Parsed(const Arguments&)>;

  struct LoadError {
    int line = 0;          // 1-based
    std::string text;      // the line as written
    std::string message;   // what is wrong with it
  };

  // "wait S" is built in; every other command is registered. A later registration of the same name
  // replaces the earlier one.
  void Register(std::string name, Parser parser);

  // Parses the whole script before anything runs; the first malformed line is returned. Blank lines
  // and lines starting with '#' are skipped.
  [[nodiscard]] std::optional<LoadError> Load(std::string_view script);

  // Runs, in script order, every command whose time has come; `elapsed` is the seconds of clock time
  // since the script started. A command that stops the run (quit) may call Stop().
  void Update(double elapsed);

  // Drops the commands not yet run.
  void Stop();

  // Every command has run (or the run was stopped).
  [[nodiscard]] bool Finished() const { return next_ >= steps_.size(); }
  // Seconds from the start to the last command (the sum of all waits).
  [[nodiscard]] double Duration() const { return duration_; }

  // Parses "on"/"off" for the switch commands; nullopt for anything else.
  [[nodiscard]] static std::optional<bool> ParseSwitch(std::string_view word);
  // Parses a non-negative, finite decimal number of seconds ("0.5", "3", "1e-2").
  [[nodiscard]] static std::optional<double> ParseSeconds(std::string_view word);
  // Parses a decimal integer within [min, max].
  [[nodiscard]] static std::optional<int> ParseInt(std::string_view word, int min, int max);
  // "path:line: message (text)", the form the application prints before exiting with status 2.
  [[nodiscard]] static std::string Describe(const std::string& path, const LoadError& error);

 private:
  struct Step {
    double at = 0.0;
    std::function<void()> action;
  };

  std::map<std::string, Parser, std::less<>> parsers_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  double duration_ = 0.0;
};

}  // namespace sixths
