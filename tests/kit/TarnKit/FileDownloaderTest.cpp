/*
 * Downloads from a local HTTP server and checks progress reports, completion and what is left on
 * disk. The server sends the first chunk of a file at once and holds the rest behind a gate, so a
 * test can look at, cancel or compete with a download that is certain to be still running. A
 * Recorder gathers the callbacks under a mutex, since they arrive on the download's thread, and
 * wakes the waiting test. The target starts with old contents, which must survive until a download
 * succeeds.
 */
#include "kit/TarnKit/FileDownloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "TestHttpServer.h"

namespace sixths::TarnKit {
namespace {

namespace fs = std::filesystem;
using Progress = FileDownloader::DownloadProgress;
using Completion = FileDownloader::DownloadCompletion;

// Eight chunks of 16384 bytes make a body of 131072 bytes.
constexpr std::size_t CHUNK = 16 * 1024;
constexpr std::size_t CHUNKS = 8;
// Bounds the waits on the gate and on progress, so a stuck transfer fails the test instead of
// hanging it.
constexpr auto WAIT_LIMIT = std::chrono::seconds(20);

// Everything the callbacks saw, written on the download's thread and read by the test.
class Recorder {
 public:
  // The callback keeps a pointer to this Recorder, so the Recorder must outlive the download. The
  // tests ensure this with WaitUntilCompleted.
  FileDownloader::ProgressCallback OnProgress() {
    return [this](const Progress& p) {
      std::lock_guard lock(mutex_);
      progress_.push_back(p);
      changed_.notify_all();
    };
  }
  FileDownloader::DoneCallback OnDone(const FileDownloader& downloader) {
    return [this, &downloader](const Completion& c) {
      std::lock_guard lock(mutex_);
      completions_.push_back(c);
      // Sampled inside the callback, because by the time the test thread could ask, the flag may
      // already have turned true.
      completedDuringOnDone_ = downloader.DownloadCompleted();
      changed_.notify_all();
    };
  }
  // Returns false if the count is not reached within WAIT_LIMIT. The predicate also covers reports
  // that came in before the wait began.
  bool WaitForProgress(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, WAIT_LIMIT, [&] { return progress_.size() >= count; });
  }
  // Returns a copy, so the test can go through it without holding the lock.
  std::vector<Progress> ProgressSeen() {
    std::lock_guard lock(mutex_);
    return progress_;
  }
  std::vector<Completion> Completions() {
    std::lock_guard lock(mutex_);
    return completions_;
  }
  bool CompletedDuringOnDone() {
    std::lock_guard lock(mutex_);
    return completedDuringOnDone_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Progress> progress_;
  std::vector<Completion> completions_;
  // Starts as true so that the test's EXPECT_FALSE passes only if onDone ran and really saw false.
  bool completedDuringOnDone_ = true;
};

class FileDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.Server();
    // CHUNKS chunks with a Content-Length; the first goes out at once, the rest once the gate opens.
    s.Get("/file", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(CHUNK * CHUNKS, "application/octet-stream",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // Only offset 0 passes freely; later chunks wait for the gate.
                                 if (offset > 0) gate_.wait_for(WAIT_LIMIT);
                                 // Each chunk has its own letter, so a misplaced one shows: offset
                                 // 0 gives 'a', 16384 gives 'b' and the last, 114688, gives 'h'.
                                 const std::string chunk(CHUNK, static_cast<char>('a' + offset / CHUNK));
                                 return sink.write(chunk.data(), chunk.size());
                               });
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    ASSERT_TRUE(server_.Start());
    dir_ = fs::temp_directory_path() / ("sixths-download-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    target_ = dir_ / "file.bin";
    std::ofstream(target_) << "old contents";
  }
  void TearDown() override {
    // Must come before Stop, so that a handler still waiting on the gate finishes at once and not
    // after WAIT_LIMIT.
    OpenGate();
    server_.Stop();
    fs::remove_all(dir_);
  }
  void OpenGate() {
    // Tests open the gate and TearDown opens it again; a second set_value on the same promise
    // would throw.
    std::call_once(gateOpened_, [this] { gatePromise_.set_value(); });
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Lists names in no fixed order, which is enough for comparing with a single expected file. A
  // leftover partial file would show up as an extra entry.
  std::vector<fs::path> Files() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path().filename());
    return files;
  }

  TestHttpServer server_;
  std::promise<void> gatePromise_;
  // Shared because the provider waits on it once for each later chunk. It is initialised from
  // gatePromise_, so it must stay declared after it.
  std::shared_future<void> gate_ = gatePromise_.get_future().share();
  std::once_flag gateOpened_;
  fs::path dir_;
  fs::path target_;
};

TEST_F(FileDownloadTest, ReportsProgressThenCompletesAndReplacesTheTarget) {
  FileDownloader downloader;
  Recorder recorder;
  downloader.DownloadFile(server_.Url("/file"), target_, recorder.OnProgress(), recorder.OnDone(downloader));
  EXPECT_FALSE(downloader.DownloadCompleted());
  // One report proves that data is flowing, while the shut gate keeps the download from finishing
  // before the checks below.
  ASSERT_TRUE(recorder.WaitForProgress(1));
  EXPECT_FALSE(downloader.DownloadCompleted());
  EXPECT_EQ(Read(target_), "old contents") << "the target is untouched while the download runs";
  OpenGate();
  downloader.WaitUntilCompleted();

  const std::vector<Completion> completions = recorder.Completions();
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0].Error, "");
  EXPECT_FALSE(completions[0].Cancelled);
  EXPECT_FALSE(recorder.CompletedDuringOnDone()) << "DownloadCompleted turns true after onDone";
  EXPECT_TRUE(downloader.DownloadCompleted());

  const std::int64_t total = CHUNK * CHUNKS;
  const std::vector<Progress> seen = recorder.ProgressSeen();
  ASSERT_GE(seen.size(), 2u) << "one report before the gate opens, more after";
  EXPECT_LT(seen.front().BytesReceived, total);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      EXPECT_GE(seen[i].BytesReceived, seen[i - 1].BytesReceived);
      EXPECT_NE(seen[i], seen[i - 1]) << "only changes are reported";
    }
    // A total of -1 means the size is not known yet, and the percentage then stays at 0.
    if (seen[i].TotalBytesToReceive == -1) {
      EXPECT_EQ(seen[i].ProgressPercentage, 0);
    } else {
      EXPECT_EQ(seen[i].TotalBytesToReceive, total);
      // Integer division rounds down: after one chunk, 16384 * 100 / 131072 gives 12, not 12.5.
      EXPECT_EQ(seen[i].ProgressPercentage, seen[i].BytesReceived * 100 / total);
    }
  }
  EXPECT_EQ(seen.back(), (Progress{total, total, 100}));

  const std::string body = Read(target_);
  ASSERT_EQ(body.size(), CHUNK * CHUNKS);
  EXPECT_EQ(body.front(), 'a');
  EXPECT_EQ(body.back(), static_cast<char>('a' + CHUNKS - 1));
  EXPECT_EQ(Files(), std::vector<fs::path>{"file.bin"});
}

TEST_F(FileDownloadTest, AFailureCompletesWithItsErrorAndKeepsTheOldFile) {
  struct Row {
    std::string name;
    std::string address;
    fs::path location;
    std::string errorPart;
  };
  const std::vector<Row> rows = {
      {"404", server_.Url("/missing"), target_, "404"},
      {"refused", "http://127.0.0.1:1/file", target_, ""},
      {"no such folder", server_.Url("/file"), dir_ / "absent" / "file.bin", ""},
  };
  // Opened up front, so no row can stall on the gate. Each row gets a fresh downloader and
  // recorder, and the checks on disk hold for all three kinds of failure.
  OpenGate();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FileDownloader downloader;
    Recorder recorder;
    downloader.DownloadFile(row.address, row.location, recorder.OnProgress(), recorder.OnDone(downloader));
    downloader.WaitUntilCompleted();
    const std::vector<Completion> completions = recorder.Completions();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_FALSE(completions[0].Cancelled);
    EXPECT_NE(completions[0].Error, "");
    EXPECT_NE(completions[0].Error.find(row.errorPart), std::string::npos) << completions[0].Error;
    EXPECT_EQ(Read(target_), "old contents");
    EXPECT_EQ(Files(), std::vector<fs::path>{"file.bin"});
  }
}

TEST_F(FileDownloadTest, ACancelledDownloadLeavesNoHalfWrittenFile) {
  FileDownloader downloader;
  Recorder recorder;
  downloader.DownloadFile(server_.Url("/file"), target_, recorder.OnProgress(), recorder.OnDone(downloader));
  // Cancelling only after the first report makes sure the transfer has really begun and has data
  // to clean up.
  ASSERT_TRUE(recorder.WaitForProgress(1));
  // The gate stays shut, so the transfer cannot finish before it notices the cancellation.
  downloader.Cancel();
  downloader.WaitUntilCompleted();
  const std::vector<Completion> completions = recorder.Completions();
  ASSERT_EQ(completions.size(), 1u);
  // A cancellation is reported by its own flag and not as an error.
  EXPECT_TRUE(completions[0].Cancelled);
  EXPECT_EQ(completions[0].Error, "");
  EXPECT_EQ(Read(target_), "old contents");
  EXPECT_EQ(Files(), std::vector<fs::path>{"file.bin"});
}

TEST_F(FileDownloadTest, ASecondDownloadWhileOneRunsIsRefusedThroughItsCompletion) {
  FileDownloader downloader;
  Recorder first;
  Recorder second;
  downloader.DownloadFile(server_.Url("/file"), target_, first.OnProgress(), first.OnDone(downloader));
  downloader.DownloadFile(server_.Url("/file"), dir_ / "other.bin", second.OnProgress(), second.OnDone(downloader));
  // No wait comes before this check: the refusal is delivered before the second DownloadFile
  // returns.
  ASSERT_EQ(second.Completions().size(), 1u);
  EXPECT_NE(second.Completions()[0].Error.find("already running"), std::string::npos);
  OpenGate();
  downloader.WaitUntilCompleted();
  // The refused call must leave the running download alone, so the first recorder still gets its
  // one completion and the whole file arrives.
  ASSERT_EQ(first.Completions().size(), 1u);
  EXPECT_EQ(first.Completions()[0].Error, "");
  EXPECT_EQ(Read(target_).size(), CHUNK * CHUNKS);
}

}  // namespace
}  // namespace sixths::TarnKit
