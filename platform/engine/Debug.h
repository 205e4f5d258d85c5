// The engine's log: Debug::Log for normal lines and Debug::LogError for error lines, written to every
// registered sink. The system's log lines are exact texts, so sinks receive them unchanged; tests
// attach a MemoryLogSink and compare whole lines.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sixths {

enum class LogLevel { Normal, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

// A destination for log lines. Write may be called from any thread; Debug serialises the calls.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view text) = 0;
  // False for a sink that keeps error lines only: with no other sink, normal lines are not built.
  [[nodiscard]] virtual bool TakesNormalLines() const { return true; }
};

// Writes normal lines to standard output and error lines to standard error.
class ConsoleLogSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override;
};

// Keeps every line in memory, for tests.
class MemoryLogSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override;
  [[nodiscard]] std::vector<LogEntry> Entries() const;
  // The texts of all lines, normal and error, in the order written.
  [[nodiscard]] std::vector<std::string> Lines() const;
  [[nodiscard]] bool Contains(std::string_view text) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
};

class Debug {
 public:
  static void Log(std::string_view text);
  static void LogError(std::string_view text);

  // Sinks are shared so that a test can keep reading its sink after detaching it.
  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);
  // Removes every sink; with none attached, lines are dropped.
  static void ClearSinks();
  // False when no sink is attached: a caller may then skip building a line nobody would receive.
  [[nodiscard]] static bool HasSinks();
  // False when no attached sink takes normal lines: Log drops them, so a caller may skip building one.
  [[nodiscard]] static bool LogsNormalLines();

 private:
  static void Write(LogLevel level, std::string_view text);
};

}  // namespace sixths
