#include "platform/engine/Debug.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace sixths {

namespace {

std::mutex& SinksMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::shared_ptr<LogSink>>& Sinks() {
  static std::vector<std::shared_ptr<LogSink>> sinks{std::make_shared<ConsoleLogSink>()};
  return sinks;
}

// Mirror Sinks().size() and the number of them that take normal lines (one console sink at start),
// readable without the lock.
constinit std::atomic<std::size_t> sinkCount{1};
constinit std::atomic<std::size_t> normalSinkCount{1};

// Under the sinks' lock.
void CountSinks() {
  const auto& sinks = Sinks();
  sinkCount = sinks.size();
  normalSinkCount = static_cast<std::size_t>(
      std::count_if(sinks.begin(), sinks.end(), [](const auto& sink) { return sink->TakesNormalLines(); }));
}

}  // namespace

void ConsoleLogSink::Write(LogLevel level, std::string_view text) {
  std::FILE* stream = level == LogLevel::Error ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

void MemoryLogSink::Write(LogLevel level, std::string_view text) {
  // Needs its own lock: readers of the entries do not hold the mutex under which Debug calls
  // Write.
  std::lock_guard lock(mutex_);
  entries_.push_back({level, std::string(text)});
}

std::vector<LogEntry> MemoryLogSink::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> MemoryLogSink::Lines() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> lines;
  lines.reserve(entries_.size());
  for (const auto& entry : entries_) lines.push_back(entry.text);
  return lines;
}

// Matches a whole line exactly, not a part of one.
bool MemoryLogSink::Contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& entry) { return entry.text == text; });
}

void MemoryLogSink::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

void Debug::Log(std::string_view text) {
  if (LogsNormalLines()) Write(LogLevel::Normal, text);
}

void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }

void Debug::AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(SinksMutex());
  Sinks().push_back(std::move(sink));
  CountSinks();
}

void Debug::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard lock(SinksMutex());
  auto& sinks = Sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
  CountSinks();
}

void Debug::ClearSinks() {
  std::lock_guard lock(SinksMutex());
  Sinks().clear();
  CountSinks();
}

// Only a hint, as a sink may come or go right after the load; Write reads the real list under the
// lock.
bool Debug::HasSinks() { return sinkCount.load(std::memory_order_relaxed) > 0; }

bool Debug::LogsNormalLines() { return normalSinkCount.load(std::memory_order_relaxed) > 0; }

// The mutex is not recursive and stays held during the calls, so a sink must not log or add or
// remove sinks from its own Write.
void Debug::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(SinksMutex());
  for (const auto& sink : Sinks()) sink->Write(level, text);
}

}  // namespace sixths
