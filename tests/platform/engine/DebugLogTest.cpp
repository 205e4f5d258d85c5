#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Debug.h"

namespace sixths::testing {
namespace {

// Keeps error lines only, as a headless run's sink does.
class ErrorsOnly final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override {
    lines.emplace_back(std::string(level == LogLevel::Error ? "E " : "N ") + std::string(text));
  }
  [[nodiscard]] bool TakesNormalLines() const override { return false; }
  std::vector<std::string> lines;
};

class DebugLogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Debug::ClearSinks();
    Debug::AddSink(std::make_shared<ConsoleLogSink>());
  }
};

// Callers skip building a normal line when LogsNormalLines is false, so it must be false exactly when
// no attached sink would receive one, and error lines must reach error-only sinks either way.
TEST_F(DebugLogTest, NormalLinesGoOnlyWhereASinkTakesThem) {
  Debug::ClearSinks();
  EXPECT_FALSE(Debug::LogsNormalLines());

  auto errors = std::make_shared<ErrorsOnly>();
  Debug::AddSink(errors);
  EXPECT_TRUE(Debug::HasSinks());
  EXPECT_FALSE(Debug::LogsNormalLines());
  Debug::Log("dropped");
  Debug::LogError("kept");

  auto memory = std::make_shared<MemoryLogSink>();
  Debug::AddSink(memory);
  EXPECT_TRUE(Debug::LogsNormalLines());
  Debug::Log("both see it");

  Debug::RemoveSink(memory);
  EXPECT_FALSE(Debug::LogsNormalLines());
  Debug::Log("dropped again");

  EXPECT_EQ(errors->lines, (std::vector<std::string>{"E kept", "N both see it"}));
  EXPECT_EQ(memory->Lines(), std::vector<std::string>{"both see it"});
}

}  // namespace
}  // namespace sixths::testing
