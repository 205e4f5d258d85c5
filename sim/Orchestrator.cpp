/*
 * Hands player indices to forked workers over pipes and gathers their answers. Pool::Run spawns
 * the workers, gives each idle one a player, polls the result pipes and passes a complete answer
 * to onGroup. When a result pipe ends, Bury reaps the worker and may queue its player again. The
 * parent's side runs on the calling thread, so its queues need no lock; a worker has its own copy
 * of memory from the fork and talks to the parent through its two pipes.
 */
#include "sim/Orchestrator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <system_error>

#include <fmt/format.h>

#include "sim/PlayerSeed.h"

namespace sixths::sim {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) { stopRequested = 1; }

// Workers' progress is looked at this often, and onIdle runs at least this often.
constexpr int POLL_MILLISECONDS = 200;
// A dead worker's player is played once more before it is reported failed.
constexpr int MAX_ATTEMPTS = 2;

// A pipe may take only part of the bytes, so the rest is sent in further rounds. False means the
// write failed, for example because the reader has gone.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The worker's side: reads player indices, one a line, and answers each with its variants' lines.
// Never returns.
[[noreturn]] void WorkerMain(int commands, int results, const WorkOrder& order, const std::filesystem::path& dir,
                             const PlayerFunction& play) {
  const RunPlan& plan = *order.plan;
  std::string pending;
  char buffer[256];
  for (;;) {
    // A read may end in the middle of an index, so bytes wait in pending for their newline: "1"
    // followed by "2\n" is player 12.
    std::size_t newline = pending.find('\n');
    while (newline == std::string::npos) {
      const ssize_t n = read(commands, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // End of file comes when the parent closes its end, which is how an idle worker is told to
      // leave. _exit skips the exit handlers and buffers inherited from the parent.
      if (n <= 0) _exit(0);  // no more players
      pending.append(buffer, static_cast<std::size_t>(n));
      newline = pending.find('\n');
    }
    const int player = std::stoi(pending.substr(0, newline));
    pending.erase(0, newline + 1);

    std::string lines;
    for (std::size_t v = 0; v < plan.variants.size(); ++v) {
      const Variant& variant = plan.variants[v];
      PlayerRunInput input;
      input.seedBase = plan.seed;
      input.playerIndex = player;
      input.days = plan.days;
      input.variant = variant.name;
      input.remoteOverrides = variant.remote;
      input.model = variant.model;
      input.dataDir = dir / fmt::format("p{}-v{}", player, v);
      input.settingsFile = plan.settingsFile;
      input.stepEveryFrame = order.stepEveryFrame;
      std::error_code ec;
      // Emptied before play, so that stored state left under the same name cannot carry over into
      // this one.
      std::filesystem::remove_all(input.dataDir, ec);
      std::filesystem::create_directories(input.dataDir, ec);
      PlayerRecord record;
      // An exception costs only this variant: it becomes a failed record and the loop goes on, so
      // the parent still gets one line per variant.
      try {
        record = play(input);
      } catch (const std::exception& error) {
        fmt::print(stderr, "sixths simulate: player {} ({}) stopped: {}\n", player, variant.name, error.what());
        record = PlayerRecord{};
        record.status = "failed";
        record.levelByDay.assign(static_cast<std::size_t>(plan.days), 0);
      }
      record.variant = variant.name;
      record.player = player;
      if (record.seed == 0) record.seed = PlayerSeed(plan.seed, player);
      if (record.status != "ok") record.status = "failed";
      std::filesystem::remove_all(input.dataDir, ec);
      lines += ToJson(record).dump();
      lines += '\n';
    }
    std::fflush(stderr);
    if (!WriteAll(results, lines)) _exit(0);  // the parent has gone
  }
}

// The parent's view of one child. player stays set from Assign until TakeGroup has accepted the
// whole answer, which lets Bury tell a death during play from an idle worker's exit. received
// keeps bytes that do not make a full group yet.
struct Worker {
  int number = 0;
  pid_t pid = -1;
  int commands = -1;   // the parent's end: player indices out
  int results = -1;    // the parent's end: record lines in
  int player = -1;     // the player it is playing, -1 when idle
  std::string received;
  bool closedCommands = false;
};

std::string DescribeStatus(int status) {
  if (WIFSIGNALED(status)) return fmt::format("died of signal {} ({})", WTERMSIG(status), strsignal(WTERMSIG(status)));
  if (WIFEXITED(status)) return fmt::format("exited with status {}", WEXITSTATUS(status));
  return "ended";
}

// Keeps references to the order and the callbacks, so they must outlive it. cursor_ passes over
// the slice once; a player whose worker died comes back through retries_.
class Pool {
 public:
  Pool(const WorkOrder& order, const PlayerFunction& play, const std::function<void(const PlayerGroup&)>& onGroup)
      : order_(order), play_(play), onGroup_(onGroup), cursor_(order.sliceIndex) {}

  WorkTotals Run(const std::function<void()>& onIdle) {
    // Writing to a dead worker must fail in WriteAll, where Assign can handle it, and not end the
    // parent.
    std::signal(SIGPIPE, SIG_IGN);
    // No more workers than players to play: each fork of the parent costs its memory.
    int remaining = 0;
    // With 10 players, sliceIndex 1 and sliceCount 3 this visits 1, 4 and 7; if 4 is done,
    // remaining is 2. An index beyond the end of done counts as not done.
    for (int i = order_.sliceIndex; i < order_.plan->players; i += order_.sliceCount) {
      const auto index = static_cast<std::size_t>(i);
      if (order_.done == nullptr || index >= order_.done->size() || !(*order_.done)[index]) ++remaining;
    }
    const int wanted = std::min(std::max(1, order_.jobs), remaining);
    for (int i = 0; i < wanted && HasWork(); ++i) Spawn();
    while (!workers_.empty()) {
      if (StopRequested() && !stopping_) Stop();
      for (Worker& worker : workers_) Assign(worker);
      std::vector<pollfd> fds;
      // Rebuilt each round, since fds[i] must stand for workers_[i]. A worker that Bury spawns
      // goes to the end of the list and is polled from the next round.
      for (const Worker& worker : workers_) fds.push_back(pollfd{worker.results, POLLIN, 0});
      const int ready = poll(fds.data(), fds.size(), POLL_MILLISECONDS);
      if (ready > 0) {
        // From the back, so that a worker removed does not move the ones still to look at.
        for (std::size_t i = fds.size(); i-- > 0;) {
          // A closed pipe may report POLLHUP without POLLIN; the read in Receive then returns 0
          // and leads to Bury.
          if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) Receive(i);
        }
      }
      if (onIdle) onIdle();
    }
    totals_.interrupted = stopping_;
    return totals_;
  }

 private:
  // Also moves cursor_ past finished players. NextPlayer takes cursor_ as it stands, so call it
  // only after this has returned true.
  bool HasWork() {
    if (stopping_) return false;
    if (!retries_.empty()) return true;
    while (cursor_ < order_.plan->players && order_.done != nullptr &&
           static_cast<std::size_t>(cursor_) < order_.done->size() && (*order_.done)[static_cast<std::size_t>(cursor_)]) {
      cursor_ += order_.sliceCount;
    }
    return cursor_ < order_.plan->players;
  }

  int NextPlayer() {
    if (!retries_.empty()) {
      const int player = retries_.front();
      retries_.pop_front();
      return player;
    }
    const int player = cursor_;
    cursor_ += order_.sliceCount;
    return player;
  }

  // Each side closes the pipe ends it does not use, because a reader sees end of file only when
  // every copy of the write end is closed. If a pipe or the fork fails, the worker list stays as
  // it was.
  void Spawn() {
    int commands[2];
    int results[2];
    if (pipe2(commands, O_CLOEXEC) != 0) return;
    if (pipe2(results, O_CLOEXEC) != 0) {
      close(commands[0]);
      close(commands[1]);
      return;
    }
    const int number = nextNumber_++;
    const std::filesystem::path dir = (order_.scratchDir.empty() ? order_.workDir : order_.scratchDir) / fmt::format("w{}", number);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string log = (order_.workDir / fmt::format("worker-{}.log", number)).string();
    // Text still buffered would be copied by the fork and could be printed by both processes.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
      // The terminal's Ctrl-C reaches the whole group; the parent decides when workers stop.
      std::signal(SIGINT, SIG_IGN);
      // The fork inherits the parent's signal settings. With the default back, SIGTERM from Stop
      // ends the worker at once and does not merely set its own copy of the flag.
      std::signal(SIGTERM, SIG_DFL);
      std::signal(SIGPIPE, SIG_DFL);
      // If this child kept a copy of another worker's commands end, that worker would not see end
      // of file when the parent closes its own.
      for (const Worker& other : workers_) {
        if (other.commands >= 0) close(other.commands);
        close(other.results);
      }
      close(commands[1]);
      close(results[0]);
      const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      const int nullFd = open("/dev/null", O_RDONLY);
      if (logFd >= 0) {
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        close(logFd);
      }
      if (nullFd >= 0) {
        dup2(nullFd, STDIN_FILENO);
        close(nullFd);
      }
      WorkerMain(commands[0], results[1], order_, dir, play_);
    }
    close(commands[0]);
    close(results[1]);
    if (pid < 0) {
      fmt::print(stderr, "sixths simulate: cannot start a worker: {}\n", std::strerror(errno));
      close(commands[1]);
      close(results[0]);
      return;
    }
    workers_.push_back(Worker{number, pid, commands[1], results[0], -1, {}, false});
  }

  void Assign(Worker& worker) {
    if (worker.player >= 0 || worker.closedCommands) return;
    if (!HasWork()) {
      // The worker is let go even though a retry may still turn up; Bury starts a new one for
      // that.
      CloseCommands(worker);
      return;
    }
    // Set before the write, so that Bury finds the player if the write fails.
    worker.player = NextPlayer();
    if (!WriteAll(worker.commands, fmt::format("{}\n", worker.player))) {
      // Dead already: its end of the results pipe reports it, and the player is played again.
      CloseCommands(worker);
    }
  }

  // Closed at once, and marked so, since a later worker's fork closes the parent's ends it still holds.
  static void CloseCommands(Worker& worker) {
    close(worker.commands);
    worker.commands = -1;
    worker.closedCommands = true;
  }

  void Receive(std::size_t index) {
    Worker& worker = workers_[index];
    char buffer[65536];
    const ssize_t n = read(worker.results, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return;
    if (n > 0) {
      worker.received.append(buffer, static_cast<std::size_t>(n));
      TakeGroup(worker);
      return;
    }
    Bury(index);
  }

  // A player is done when its worker has sent one full line per variant.
  void TakeGroup(Worker& worker) {
    const std::size_t variants = order_.plan->variants.size();
    std::size_t lines = 0;
    std::size_t end = 0;
    // Finds the end of the last line needed. With two variants and "a\nb\nc", end goes to 2 and
    // then 4: "a\nb\n" is taken and "c" stays in received.
    for (std::size_t at = 0; lines < variants; ++lines, at = end) {
      end = worker.received.find('\n', at);
      if (end == std::string::npos) return;
      ++end;
    }
    PlayerGroup group;
    group.player = worker.player;
    group.lines = worker.received.substr(0, end);
    worker.received.erase(0, end);
    std::size_t at = 0;
    for (std::size_t v = 0; v < variants; ++v) {
      const std::size_t next = group.lines.find('\n', at);
      PlayerRecord record;
      try {
        record = PlayerRecordFromJson(nlohmann::json::parse(group.lines.substr(at, next - at)));
      } catch (const std::exception& error) {
        fmt::print(stderr, "sixths simulate: worker {} sent a record that does not read ({}); stopping it\n",
                   worker.number, error.what());
        // player is still set, so once the pipe closes Bury counts this as a failed attempt like
        // any other death.
        kill(worker.pid, SIGKILL);
        return;
      }
      if (record.player != worker.player || record.variant != order_.plan->variants[v].name) {
        fmt::print(stderr, "sixths simulate: worker {} answered for player {} ({}) instead of {} ({}); stopping it\n",
                   worker.number, record.player, record.variant, worker.player, order_.plan->variants[v].name);
        kill(worker.pid, SIGKILL);
        return;
      }
      group.failed = group.failed || record.status != "ok";
      group.playerDays += record.daysPlayed;
      at = next + 1;
    }
    worker.player = -1;
    Emit(group);
  }

  void Emit(const PlayerGroup& group) {
    ++totals_.players;
    if (group.failed) ++totals_.failed;
    totals_.playerDays += group.playerDays;
    onGroup_(group);
  }

  void Bury(std::size_t index) {
    Worker worker = std::move(workers_[index]);
    workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(index));
    close(worker.results);
    if (worker.commands >= 0) close(worker.commands);
    int status = 0;
    while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // After a stop, an unfinished player is neither retried nor reported, and so is missing from
    // the totals.
    if (worker.player >= 0 && !stopping_) {
      // The first death gives 1, below MAX_ATTEMPTS, and the player is queued; the second gives 2
      // and it is reported failed.
      const int attempts = ++attempts_[worker.player];
      const std::string log = (order_.workDir / fmt::format("worker-{}.log", worker.number)).string();
      if (attempts < MAX_ATTEMPTS) {
        fmt::print(stderr, "sixths simulate: worker {} {} during player {} (log: {}); playing it again\n", worker.number,
                   DescribeStatus(status), worker.player, log);
        retries_.push_back(worker.player);
      } else {
        fmt::print(stderr, "sixths simulate: worker {} {} during player {} again (log: {}); player {} is reported failed\n",
                   worker.number, DescribeStatus(status), worker.player, log, worker.player);
        attempts_.erase(worker.player);
        PlayerGroup group;
        group.player = worker.player;
        group.lines = FailedGroupLines(*order_.plan, worker.player);
        group.failed = true;
        Emit(group);
      }
    }
    if (HasWork() && static_cast<int>(workers_.size()) < std::max(1, order_.jobs)) Spawn();
  }

  // Only sends the signal. Run goes on polling until every pipe has closed, so a group already
  // sent in full is still taken.
  void Stop() {
    stopping_ = true;
    for (const Worker& worker : workers_) kill(worker.pid, SIGTERM);
  }

  const WorkOrder& order_;
  const PlayerFunction& play_;
  const std::function<void(const PlayerGroup&)>& onGroup_;
  std::vector<Worker> workers_;
  std::deque<int> retries_;
  std::map<int, int> attempts_;  // only players whose worker died: a handful
  int cursor_;
  // Not reused within a run, so a replacement gets its own log and directory.
  int nextNumber_ = 0;
  bool stopping_ = false;
  WorkTotals totals_;
};

}  // namespace

// Has the shape of a worker's answer, one line per variant in plan order, so onGroup needs no
// special case. For a plan of 3 days levelByDay is [0,0,0].
std::string FailedGroupLines(const RunPlan& plan, int player) {
  std::string lines;
  for (const Variant& variant : plan.variants) {
    PlayerRecord record;
    record.variant = variant.name;
    record.player = player;
    record.seed = PlayerSeed(plan.seed, player);
    record.status = "failed";
    record.levelByDay.assign(static_cast<std::size_t>(plan.days), 0);
    lines += ToJson(record).dump();
    lines += '\n';
  }
  return lines;
}

WorkTotals PlayPlayers(const WorkOrder& order, const PlayerFunction& play,
                       const std::function<void(const PlayerGroup&)>& onGroup, const std::function<void()>& onIdle) {
  Pool pool(order, play, onGroup);
  return pool.Run(onIdle);
}

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting poll returns at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return stopRequested != 0; }

// The handlers only ever set the flag. Until it is cleared here, a later PlayPlayers stops in its
// first round.
void RequestStop(bool stop) { stopRequested = stop ? 1 : 0; }

}  // namespace sixths::sim
