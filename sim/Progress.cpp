/*
 * Turns counts of finished players into a progress display. Update stores the counts but draws
 * only when enough time has passed since the last drawing, so a caller may report often; Finish
 * draws the stored counts whatever the time. The rate and the time left come from the average
 * since construction.
 */
#include "sim/Progress.h"

#include <string>

#include <fmt/format.h>

namespace sixths::sim {

namespace {

constexpr auto TERMINAL_INTERVAL = std::chrono::milliseconds(200);
constexpr auto PLAIN_INTERVAL = std::chrono::seconds(10);
constexpr int BAR_WIDTH = 30;

std::string Duration(double seconds) {
  // The negated test also refuses NaN. Draw passes -1 while no rate is known, which shows as "?".
  if (!(seconds >= 0) || seconds > 360000) return "?";
  // Rounds before splitting, so 59.6 gives 1:00.
  const auto whole = static_cast<long>(seconds + 0.5);
  if (whole >= 3600) return fmt::format("{}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
  return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

}  // namespace

Progress::Progress(std::FILE* out, int total, bool toTerminal)
    : out_(out), total_(total), toTerminal_(toTerminal), start_(std::chrono::steady_clock::now()), lastDrawn_(start_) {}

double Progress::ElapsedSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Progress::Update(int done, int failed) {
  done_ = done;
  failed_ = failed;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDrawn_ < (toTerminal_ ? TERMINAL_INTERVAL : PLAIN_INTERVAL)) return;
  lastDrawn_ = now;
  Draw();
}

void Progress::Finish() {
  Draw();
  if (toTerminal_) fmt::print(out_, "\n");
  std::fflush(out_);
}

void Progress::Draw() {
  const double elapsed = ElapsedSeconds();
  const double rate = elapsed > 0 ? done_ / elapsed : 0.0;
  const double left = rate > 0 ? (total_ - done_) / rate : -1.0;
  const std::string failed = failed_ > 0 ? fmt::format(", {} failed", failed_) : "";
  if (toTerminal_) {
    // 50 of 200 players fill 30 * 50 / 200 = 7 cells; a total of 0 counts as full and avoids the
    // division.
    const int filled = total_ > 0 ? static_cast<int>(static_cast<long>(BAR_WIDTH) * done_ / total_) : BAR_WIDTH;
    // The trailing spaces cover the end of a slightly longer earlier line.
    fmt::print(out_, "\r[{}{}] {}/{} players{}  {:.1f}/s  {} left   ", std::string(static_cast<std::size_t>(filled), '#'),
               std::string(static_cast<std::size_t>(BAR_WIDTH - filled), '.'), done_, total_, failed, rate, Duration(left));
  } else {
    fmt::print(out_, "sixths simulate: {}/{} players done{}, {:.1f} players/s, {} left\n", done_, total_, failed, rate,
               Duration(left));
  }
  std::fflush(out_);
}

}  // namespace sixths::sim
