/*
 * Takes a run from its arguments to its report, in one process or spread over MPI ranks. Rank 0
 * alone reads the arguments and input files, then broadcasts the status, plan, finished flags,
 * output folder and job count; the ranks must make these calls in the same order. Each rank plays
 * its slice through PlayPlayers. Only rank 0 writes the players file: it appends its own groups
 * directly and the others' from messages, polled while it plays and waited for afterwards. The
 * summary is built from that file, so a resumed run also covers the players of earlier ones.
 */
#include "sim/Simulate.h"

#include <mpi.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "sim/Progress.h"
#include "sim/Report.h"
#include "sim/Summary.h"

namespace sixths::sim {

namespace {

constexpr int TAG_PLAYER = 1;  // a finished player's lines
constexpr int TAG_DONE = 2;    // a rank's totals: it sends nothing more

// What rank 0 decided before anyone plays: go, or the exit status every rank returns.
constexpr int GO = -1;

// The defaults describe a plain start: a single rank numbered 0, so the code for rank 0 serves
// both cases and only the MPI calls need the flag.
struct Ranks {
  bool mpi = false;
  int rank = 0;
  int size = 1;
};

// Zero, a negative number or text that is not a number gives the fallback, just as an unset
// variable does.
int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr) return fallback;
  const int parsed = std::atoi(value);
  return parsed > 0 ? parsed : fallback;
}

// Every core, shared among the ranks mpirun put on this machine.
int DefaultJobs() {
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound. With 16
  // cores and 4 local ranks each rank gets 4 workers; with more ranks than cores each still gets
  // 1.
  const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  return std::max(1, cores / EnvInt("OMPI_COMM_WORLD_LOCAL_SIZE", 1));
}

// Collective: each rank must call it at the same point, or the others block. The length goes first
// so that receivers can size their buffer; whatever text they held is replaced. An empty text ends
// after the length.
void BroadcastText(std::string& text, const Ranks& ranks) {
  if (!ranks.mpi) return;
  long long size = static_cast<long long>(text.size());
  MPI_Bcast(&size, 1, MPI_LONG_LONG, 0, MPI_COMM_WORLD);
  text.resize(static_cast<std::size_t>(size));
  if (size > 0) MPI_Bcast(text.data(), static_cast<int>(size), MPI_CHAR, 0, MPI_COMM_WORLD);
}

void BroadcastInt(int& value, const Ranks& ranks) {
  if (ranks.mpi) MPI_Bcast(&value, 1, MPI_INT, 0, MPI_COMM_WORLD);
}

// Rank 0's preparation: the plan, the output directory, the players already finished.
struct Prepared {
  int status = GO;
  RunPlan plan;
  std::filesystem::path out;
  // One flag per player, indexed by player; true means the players file already holds that player.
  std::vector<bool> done;
  std::optional<int> jobs;
};

// Runs on rank 0 only, so a message is printed once. On failure or --help the status is an exit
// code and the remaining fields are not to be used.
Prepared Prepare(std::span<const std::string_view> args) {
  Prepared p;
  auto parsed = ParseSimOptions(args);
  if (!parsed) {
    fmt::print(stderr, "sixths simulate: {}\n", parsed.ErrorMessage());
    p.status = EXIT_USAGE;
    return p;
  }
  const SimOptions& options = parsed.Value();
  if (options.help) {
    fmt::print("{}", SimHelpText());
    p.status = 0;
    return p;
  }
  p.jobs = options.jobs;
  p.out = options.out.value_or(std::filesystem::path(DEFAULT_OUT_DIR));
  const auto fail = [&p](const std::string& message) {
    fmt::print(stderr, "sixths simulate: {}\n", message);
    p.status = EXIT_USAGE;
    return p;
  };
  if (options.resume) {
    auto plan = LoadPlan(p.out);
    if (!plan) return fail(plan.ErrorMessage());
    p.plan = std::move(plan).Value();
    // Needs the loaded plan, so it comes after LoadPlan.
    auto done = FinishedPlayers(p.plan, p.out / PLAYERS_FILE);
    if (!done) return fail(done.ErrorMessage());
    p.done = std::move(done).Value();
    return p;
  }
  auto plan = PlanFromOptions(options);
  if (!plan) return fail(plan.ErrorMessage());
  p.plan = std::move(plan).Value();
  std::error_code ec;
  // Either file is enough to refuse. This check must come before SavePlan, which would otherwise
  // put a new plan beside the players of an older run.
  if (std::filesystem::exists(p.out / PLAN_FILE, ec) || std::filesystem::exists(p.out / PLAYERS_FILE, ec)) {
    return fail(fmt::format("{} holds a run already: continue it with --resume {} or give another --out", p.out.string(),
                            p.out.string()));
  }
  std::filesystem::create_directories(p.out, ec);
  if (ec || !std::filesystem::is_directory(p.out)) {
    return fail(fmt::format("{}: cannot make the output directory ({})", p.out.string(), ec ? ec.message() : "not a directory"));
  }
  // Saved before anyone plays, so that a run stopped at any later point can be resumed.
  if (auto saved = SavePlan(p.plan, p.out); !saved) return fail(saved.ErrorMessage());
  p.done.assign(static_cast<std::size_t>(p.plan.players), false);
  return p;
}

// The summary and the report from the players file; the exit status.
int Report(const RunPlan& plan, const std::filesystem::path& out, const WorkTotals& totals, double seconds, int workers) {
  auto summary = SummariseFile(plan, out / PLAYERS_FILE);
  if (!summary) {
    fmt::print(stderr, "sixths simulate: {}\n", summary.ErrorMessage());
    return 1;
  }
  if (auto written = WriteSummary(summary.Value(), out); !written) {
    fmt::print(stderr, "sixths simulate: {}\n", written.ErrorMessage());
    return 1;
  }
  if (auto written = WriteReport(summary.Value(), out); !written) {
    fmt::print(stderr, "sixths simulate: {}\n", written.ErrorMessage());
    return 1;
  }
  fmt::print("{}", SummaryText(summary.Value()));
  // A resumed run with nothing left to play has no rate to show. For example, 700 player-days in
  // 35 s are 20 per second, or 5 per worker with 4 workers.
  if (totals.players > 0 && seconds > 0) {
    const double rate = static_cast<double>(totals.playerDays) / seconds;
    fmt::print("\nThis run: {} players x {} variants in {:.1f} s, {} player-days played: {:.1f} player-days per second, "
               "{:.1f} per worker ({} workers)\n",
               totals.players, plan.variants.size(), seconds, totals.playerDays, rate, rate / std::max(1, workers), workers);
  }
  fmt::print("Report: {}\n", (out / "report.html").string());
  int failed = 0;
  // Takes the highest count of any one variant, not the sum over the variants.
  for (const VariantSummary& v : summary.Value().variants) failed = std::max(failed, v.failed);
  if (failed > 0) {
    fmt::print(stderr, "sixths simulate: {} players failed (their worker logs are under {})\n", failed,
               (out / "tmp").string());
    return 1;
  }
  std::error_code ec;
  // Reached only when no player failed: after a failure the folder stays, because the message
  // above points to the logs in it.
  std::filesystem::remove_all(out / "tmp", ec);
  return 0;
}

// The players' data directories: below /dev/shm when it is a writable folder (removed with this
// object), else below the run's own folder.
struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    if (!std::filesystem::is_directory(shm, ec) || access(shm.c_str(), W_OK) != 0) return;
    std::filesystem::path candidate = shm / fmt::format("sixths-simulate-{}", getpid());
    // create_directories returns true only if it made the folder. If one of that name exists
    // already, path stays empty, so the destructor never deletes a folder this object did not
    // create.
    if (std::filesystem::create_directories(candidate, ec) && !ec) path = std::move(candidate);
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
};

}  // namespace

int Simulate(std::span<const std::string_view> args, const PlayerFunction& play) {
  Ranks ranks;
  // Under mpirun the launcher sets the world size; a plain start runs without MPI at all.
  if (EnvInt("OMPI_COMM_WORLD_SIZE", 0) > 1) {
    int argc = 0;
    char** argv = nullptr;
    MPI_Init(&argc, &argv);
    ranks.mpi = true;
    MPI_Comm_rank(MPI_COMM_WORLD, &ranks.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks.size);
  }
  // Once MPI_Init has run, MPI_Finalize must run before the process ends, so returns go through
  // here.
  const auto finish = [&ranks](int status) {
    if (ranks.mpi) MPI_Finalize();
    return status;
  };

  Prepared prepared;
  if (ranks.rank == 0) prepared = Prepare(args);
  // The status is sent even when rank 0 failed; otherwise the other ranks would wait here forever
  // instead of leaving with the same exit status.
  BroadcastInt(prepared.status, ranks);
  if (prepared.status != GO) return finish(prepared.status);

  // The other ranks learn the run from rank 0: the files may exist on its machine alone.
  std::string planText = ranks.rank == 0 ? prepared.plan.ToJson().dump() : std::string();
  BroadcastText(planText, ranks);
  std::string doneBytes;
  if (ranks.rank == 0) {
    doneBytes.reserve(prepared.done.size());
    // vector<bool> packs its bits and offers no plain array to send, so each flag becomes a
    // character: true, false, true is sent as "101".
    for (const bool d : prepared.done) doneBytes.push_back(d ? '1' : '0');
  }
  BroadcastText(doneBytes, ranks);
  std::string outText = prepared.out.string();
  BroadcastText(outText, ranks);
  // 0 stands for no --jobs given. It is replaced only after the broadcast, so each rank works out
  // the default for its own machine.
  int jobs = prepared.jobs.value_or(0);
  BroadcastInt(jobs, ranks);
  if (ranks.rank != 0) {
    auto plan = RunPlan::FromJson(nlohmann::json::parse(planText), "the plan from rank 0");
    if (!plan) {
      fmt::print(stderr, "sixths simulate: rank {}: {}\n", ranks.rank, plan.ErrorMessage());
      // A plain return would leave rank 0 waiting for this rank's TAG_DONE, so the whole job is
      // ended.
      MPI_Abort(MPI_COMM_WORLD, EXIT_USAGE);
    }
    prepared.plan = std::move(plan).Value();
    prepared.out = outText;
    prepared.done.clear();
    for (const char c : doneBytes) prepared.done.push_back(c == '1');
  }
  if (jobs <= 0) jobs = DefaultJobs();

  const RunPlan& plan = prepared.plan;
  InstallStopHandlers();
  WorkOrder order;
  // The order keeps pointers into prepared, which must stay alive and unchanged until PlayPlayers
  // returns.
  order.plan = &plan;
  order.workDir = prepared.out / "tmp" / (ranks.mpi ? fmt::format("rank{}", ranks.rank) : std::string("local"));
  // A player's preferences are synced to disk at every write: on a memory-backed folder a player-day
  // costs half the time. Only the players' own data goes there, and each is removed when done.
  const ScratchFolder scratch;
  order.scratchDir = scratch.path;
  order.jobs = jobs;
  order.sliceIndex = ranks.rank;
  order.sliceCount = ranks.size;
  order.done = &prepared.done;

  int alreadyDone = 0;
  for (const bool d : prepared.done) alreadyDone += d ? 1 : 0;
  const int toPlay = plan.players - alreadyDone;

  if (ranks.rank != 0) {
    const WorkTotals totals = PlayPlayers(
        order, play,
        [](const PlayerGroup& group) {
          const int failed = group.failed ? 1 : 0;
          // The message is the failed flag, the player-days and the lines, separated by single
          // spaces. Rank 0 splits at the first two spaces only, so the lines may contain spaces
          // themselves.
          std::string message = fmt::format("{} {} ", failed, group.playerDays) + group.lines;
          MPI_Send(message.data(), static_cast<int>(message.size()), MPI_CHAR, 0, TAG_PLAYER, MPI_COMM_WORLD);
        },
        {});
    long long report[4] = {totals.players, totals.failed, totals.playerDays, totals.interrupted ? 1 : 0};
    MPI_Send(report, 4, MPI_LONG_LONG, 0, TAG_DONE, MPI_COMM_WORLD);
    // The outcome of the run is in rank 0's exit status; the interrupted flag reached it with the
    // totals.
    return finish(0);
  }

  // Append mode keeps the lines of players finished before a resume.
  std::FILE* players = std::fopen((prepared.out / PLAYERS_FILE).c_str(), "ab");
  if (players == nullptr) {
    fmt::print(stderr, "sixths simulate: {}: cannot be written\n", (prepared.out / PLAYERS_FILE).string());
    if (ranks.mpi) MPI_Abort(MPI_COMM_WORLD, 1);
    return 1;
  }
  if (alreadyDone > 0) fmt::print(stderr, "sixths simulate: {} of {} players were finished before; playing the other {}\n",
                                  alreadyDone, plan.players, toPlay);
  Progress progress(stderr, toPlay, isatty(STDERR_FILENO) != 0);
  WorkTotals all;
  // Rank 0 counts itself, so without MPI the closing wait loop does not run.
  int ranksDone = 1;
  bool writeFailed = false;
  const auto append = [&](std::string_view lines) {
    // Flushed after each group, so a finished player does not sit in the buffer. A failure is only
    // remembered here and reported after the play has ended.
    if (std::fwrite(lines.data(), 1, lines.size(), players) != lines.size() || std::fflush(players) != 0) writeFailed = true;
  };
  // The other ranks' players, as they come: a finished player is on disk within a poll interval.
  const auto receive = [&](bool wait) {
    if (!ranks.mpi) return;
    for (;;) {
      int flag = 0;
      MPI_Status status;
      if (wait) {
        // Probing first gives the sender, tag and length, so the buffer can be sized before the
        // receive. MPI keeps messages from one sender in order, so a rank's TAG_DONE is seen after
        // all its players.
        MPI_Probe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &status);
        flag = 1;
      } else {
        MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status);
      }
      if (!flag) return;
      if (status.MPI_TAG == TAG_DONE) {
        long long report[4];
        MPI_Recv(report, 4, MPI_LONG_LONG, status.MPI_SOURCE, TAG_DONE, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        all.interrupted = all.interrupted || report[3] != 0;
        ++ranksDone;
        return;
      }
      int count = 0;
      MPI_Get_count(&status, MPI_CHAR, &count);
      std::string message(static_cast<std::size_t>(count), '\0');
      MPI_Recv(message.data(), count, MPI_CHAR, status.MPI_SOURCE, TAG_PLAYER, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      // For "0 14 " followed by the lines, the spaces are at 1 and 4: not failed, 14 player-days,
      // and the lines start at 5.
      const std::size_t first = message.find(' ');
      const std::size_t second = message.find(' ', first + 1);
      const bool failed = message.substr(0, first) == "1";
      const long days = std::atol(message.substr(first + 1, second - first - 1).c_str());
      append(std::string_view(message).substr(second + 1));
      ++all.players;
      all.failed += failed ? 1 : 0;
      all.playerDays += days;
      progress.Update(all.players, all.failed);
      // When waiting, one message per call, so the caller can check ranksDone again before
      // blocking on a message that may never come.
      if (wait) return;
    }
  };
  const WorkTotals own = PlayPlayers(
      order, play,
      [&](const PlayerGroup& group) {
        append(group.lines);
        ++all.players;
        all.failed += group.failed ? 1 : 0;
        all.playerDays += group.playerDays;
        progress.Update(all.players, all.failed);
      },
      [&] {
        receive(false);
        progress.Update(all.players, all.failed);
      });
  // The callback has already added this rank's counts to all; adding those in own would count them
  // twice.
  all.interrupted = all.interrupted || own.interrupted;
  while (ranksDone < ranks.size) receive(true);
  std::fclose(players);
  progress.Finish();
  const double seconds = progress.ElapsedSeconds();

  if (writeFailed) {
    fmt::print(stderr, "sixths simulate: {}: writing failed; the run is incomplete\n", (prepared.out / PLAYERS_FILE).string());
    return finish(1);
  }
  if (!all.interrupted && alreadyDone + all.players < plan.players) {
    // Workers could not be started (fork failed) or ended without their players.
    fmt::print(stderr, "sixths simulate: only {} of {} players were played; sixths simulate --resume {} plays the rest\n",
               alreadyDone + all.players, plan.players, prepared.out.string());
    return finish(1);
  }
  if (all.interrupted) {
    fmt::print(stderr, "sixths simulate: stopped with {} of {} players finished; sixths simulate --resume {} plays the rest\n",
               alreadyDone + all.players, plan.players, prepared.out.string());
    return finish(1);
  }
  return finish(Report(plan, prepared.out, all, seconds, jobs * ranks.size));
}

}  // namespace sixths::sim
