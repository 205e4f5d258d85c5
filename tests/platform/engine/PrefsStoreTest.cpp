#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include <fmt/format.h>

#include "platform/engine/MemoryPrefsStore.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SqlitePrefsStore.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

std::unique_ptr<SqlitePrefsStore> OpenOrFail(const std::filesystem::path& file,
                                             SqlitePrefsStore::Sharing sharing = SqlitePrefsStore::Sharing::Shared,
                                             SqlitePrefsStore::Durability durability = SqlitePrefsStore::Durability::EachWrite) {
  auto opened = SqlitePrefsStore::Open(file, SqlitePrefsStore::Access::ReadWrite, sharing, durability);
  EXPECT_TRUE(opened) << opened.ErrorMessage();
  return opened ? std::move(opened).Value() : nullptr;
}

// Each backend, with a way to reopen it as a later run of the program would.
struct Backend {
  const char* name;
  bool durable;
  SqlitePrefsStore::Sharing sharing = SqlitePrefsStore::Sharing::Shared;
  SqlitePrefsStore::Durability durability = SqlitePrefsStore::Durability::EachWrite;
};

class PrefsStoreTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { Reopen(); }

  void Reopen() {
    store_.reset();
    if (GetParam().durable) {
      // Every other open shared, so that a file kept to itself reads back as any later run reads it.
      const bool alone = GetParam().sharing == SqlitePrefsStore::Sharing::Exclusive && (++opens_ % 2) == 1;
      store_ = OpenOrFail(dir_.Path() / SqlitePrefsStore::FILE_NAME,
                          alone ? SqlitePrefsStore::Sharing::Exclusive : SqlitePrefsStore::Sharing::Shared,
                          GetParam().durability);
    } else if (!memory_) {
      memory_ = std::make_unique<MemoryPrefsStore>();
    }
  }

  // Relies on Reopen() having filled one of the two pointers; the SQLite store wins when it is
  // set.
  PrefsStore& Store() { return store_ ? static_cast<PrefsStore&>(*store_) : *memory_; }

  TempDirectory dir_;
  std::unique_ptr<SqlitePrefsStore> store_;
  std::unique_ptr<MemoryPrefsStore> memory_;
  int opens_ = 0;
};

TEST_P(PrefsStoreTest, EachKindRoundTrips) {
  // The explicit length keeps all three bytes; without it the string would end at the NUL and hold
  // just "a".
  const std::string withNul("a\0b", 3);
  // Edge values for each kind. The lowest int is written as a subtraction because 2147483648 does
  // not fit an int before the minus sign applies. 1e-45f rounds to the smallest subnormal float,
  // which a lossy conversion could turn into zero. The empty key must work like any other.
  const std::pair<std::string, PrefValue> entries[] = {
      {"int", std::int32_t{-2147483647 - 1}},
      {"float", 0.1f},
      {"tiny", 1e-45f},
      {"text", std::string("{\"board\": [1, 2]} é")},
      {"empty", std::string()},
      {"nul", withNul},
      {"", std::int32_t{7}},
  };
  for (const auto& [key, value] : entries) EXPECT_TRUE(Store().Set(key, value));
  Reopen();
  for (const auto& [key, value] : entries) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Store().Get(key), value);
  }
  EXPECT_EQ(Store().Get("absent"), std::nullopt);
}

TEST_P(PrefsStoreTest, SetReplacesValueAndKind) {
  EXPECT_TRUE(Store().Set("k", std::int32_t{1}));
  EXPECT_TRUE(Store().Set("k", std::string("one")));
  // Differs from "k" in case alone, so a store that ignored case would overwrite the string.
  EXPECT_TRUE(Store().Set("K", 2.5f));
  Reopen();
  EXPECT_EQ(Store().Get("k"), PrefValue(std::string("one")));
  EXPECT_EQ(Store().Get("K"), PrefValue(2.5f));
  // Entries come back in byte order of the key, not in order of writing: 'K' (0x4B) sorts before
  // 'k' (0x6B) although it was set last. The two writes to "k" leave a single entry.
  const std::vector<std::pair<std::string, PrefValue>> expected = {{"K", 2.5f}, {"k", std::string("one")}};
  EXPECT_EQ(Store().Entries(), expected);
}

TEST_P(PrefsStoreTest, DeleteAndDeleteAll) {
  EXPECT_TRUE(Store().Set("a", std::int32_t{1}));
  EXPECT_TRUE(Store().Set("b", std::int32_t{2}));
  EXPECT_TRUE(Store().Set("c", std::int32_t{3}));
  EXPECT_TRUE(Store().Delete("b"));
  // Deleting a key that does not exist counts as success.
  EXPECT_TRUE(Store().Delete("never-there"));
  Reopen();
  EXPECT_EQ(Store().Get("b"), std::nullopt);
  EXPECT_EQ(Store().Entries().size(), 2u);
  EXPECT_TRUE(Store().DeleteAll());
  EXPECT_TRUE(Store().Save());
  Reopen();
  EXPECT_TRUE(Store().Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, PrefsStoreTest,
                         ::testing::Values(Backend{"Sqlite", true}, Backend{"Memory", false},
                                           Backend{"SqliteKeptToItself", true, SqlitePrefsStore::Sharing::Exclusive},
                                           Backend{"SqliteWrittenAtSave", true, SqlitePrefsStore::Sharing::Exclusive,
                                                   SqlitePrefsStore::Durability::AtSave}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqlitePrefsStoreTest, FileIsInWalMode) {
  TempDirectory dir;
  const auto file = dir.Path() / SqlitePrefsStore::FILE_NAME;
  auto store = OpenOrFail(file);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->Set("k", std::int32_t{1}));
  // SQLite normally removes the -wal file when the last connection closes, so this check has to
  // run while the store is still open.
  EXPECT_TRUE(std::filesystem::exists(file.string() + "-wal"));
}

TEST(SqlitePrefsStoreTest, FileKeptToItselfHasNoSharedIndex) {
  TempDirectory dir;
  const auto file = dir.Path() / SqlitePrefsStore::FILE_NAME;
  auto store = OpenOrFail(file, SqlitePrefsStore::Sharing::Exclusive);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->Set("k", std::int32_t{1}));
  EXPECT_TRUE(std::filesystem::exists(file.string() + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(file.string() + "-shm"));
}

// Writes held back reach the file together at Save, each key as it was last left (set, replaced,
// deleted, or gone with everything before it), and not before.
TEST(SqlitePrefsStoreTest, WritesHeldBackReachTheFileAtSave) {
  TempDirectory dir;
  const auto file = dir.Path() / SqlitePrefsStore::FILE_NAME;
  {
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->Set("old", std::int32_t{1}));
    EXPECT_TRUE(store->Set("kept", std::int32_t{2}));
  }
  const auto fileHolds = [&file] {
    auto reader = SqlitePrefsStore::Open(file, SqlitePrefsStore::Access::ReadOnly);
    EXPECT_TRUE(reader) << reader.ErrorMessage();
    return reader ? reader.Value()->Entries() : std::vector<std::pair<std::string, PrefValue>>{};
  };
  auto store = OpenOrFail(file, SqlitePrefsStore::Sharing::Shared, SqlitePrefsStore::Durability::AtSave);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->DeleteAll());
  EXPECT_TRUE(store->Set("kept", std::int32_t{3}));
  EXPECT_TRUE(store->Set("score", std::int32_t{10}));
  EXPECT_TRUE(store->Set("score", std::string("ten")));
  EXPECT_TRUE(store->Set("gone", 1.5f));
  EXPECT_TRUE(store->Delete("gone"));
  const std::vector<std::pair<std::string, PrefValue>> before = {{"kept", std::int32_t{2}}, {"old", std::int32_t{1}}};
  EXPECT_EQ(fileHolds(), before);
  EXPECT_TRUE(store->Save());
  const std::vector<std::pair<std::string, PrefValue>> after = {{"kept", std::int32_t{3}}, {"score", std::string("ten")}};
  EXPECT_EQ(fileHolds(), after);
  EXPECT_EQ(store->Entries(), after);
}

TEST(SqlitePrefsStoreTest, UnusableFileIsAnErrorNamingItAndIsLeftAlone) {
  TempDirectory dir;
  const std::string garbage = "this is not a database, just some bytes \x01\x02\x03 and more";
  struct Row {
    const char* name;
    // Called inside the loop, so each bad path is set up just before it is opened.
    std::function<std::filesystem::path()> make;
  };
  const Row rows[] = {
      {"garbage bytes", [&] { return dir.WriteFile("garbage/prefs.db", garbage); }},
      {"a directory in its place",
       [&] {
         std::filesystem::create_directories(dir.Path() / "dir/prefs.db");
         return dir.Path() / "dir/prefs.db";
       }},
      {"missing directory", [&] { return dir.Path() / "missing/prefs.db"; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto file = row.make();
    const auto opened = SqlitePrefsStore::Open(file);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.ErrorMessage().find(file.string()), std::string::npos) << opened.ErrorMessage();
  }
  // Nothing was written over the damaged file.
  std::FILE* in = std::fopen((dir.Path() / "garbage/prefs.db").c_str(), "rb");
  ASSERT_TRUE(in);
  // Eight bytes larger than the original text, so that anything appended to the file would show up
  // in the comparison; the resize then cuts the buffer to what was really read.
  std::string bytes(garbage.size() + 8, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  std::fclose(in);
  EXPECT_EQ(bytes, garbage);
}

TEST(SqlitePrefsStoreTest, UnreadableDirectoryIsAnErrorNamingTheFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
  TempDirectory dir;
  const auto locked = dir.Path() / "locked";
  std::filesystem::create_directories(locked);
  {
    // Creates a good database first, so that the later failure can come from the permissions and
    // not from a missing file.
    auto store = OpenOrFail(locked / SqlitePrefsStore::FILE_NAME);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->Set("k", std::int32_t{1}));
  }
  // Mode 0 takes away search permission on the directory, so the file inside cannot be reached by
  // its path.
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  const auto opened = SqlitePrefsStore::Open(locked / SqlitePrefsStore::FILE_NAME);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.ErrorMessage().find((locked / "prefs.db").string()), std::string::npos) << opened.ErrorMessage();
}

// 4294967296 is 2^32, whose low 32 bits are all zero: a plain cast to int32 would quietly turn it
// into 0. Open itself must refuse the row and name its key. The inner scope closes the store
// before the outside tool edits the file.
TEST(SqlitePrefsStoreTest, ValueNotMatchingItsKindIsDamage) {
  TempDirectory dir;
  const auto file = dir.Path() / SqlitePrefsStore::FILE_NAME;
  {
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->Set("big", std::string("x")));
  }
  // Another program rewrote the row: a 64-bit number under the int kind.
  const std::string command =
      fmt::format("sqlite3 '{}' \"UPDATE prefs SET kind='int', value=4294967296 WHERE key='big'\" 2>/dev/null",
                  file.string());
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "sqlite3 command-line tool not installed";
  const auto opened = SqlitePrefsStore::Open(file);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.ErrorMessage().find("'big'"), std::string::npos) << opened.ErrorMessage();
}

// A child process writes keys one after another and reports each acknowledged write on a pipe; the
// parent kills it mid-stream and every acknowledged key must be in the file.
TEST(SqlitePrefsStoreTest, AcknowledgedWriteSurvivesSigkill) {
  for (const auto sharing : {SqlitePrefsStore::Sharing::Shared, SqlitePrefsStore::Sharing::Exclusive}) {
    SCOPED_TRACE(sharing == SqlitePrefsStore::Sharing::Shared ? "shared" : "kept to itself");
    TempDirectory dir;
    const auto file = dir.Path() / SqlitePrefsStore::FILE_NAME;
    constexpr int ACKS_BEFORE_KILL = 200;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      auto opened = SqlitePrefsStore::Open(file, SqlitePrefsStore::Access::ReadWrite, sharing);
      if (!opened) _exit(3);
      for (std::int32_t i = 0;; ++i) {
        if (!opened.Value()->Set(fmt::format("key{}", i), i)) _exit(4);
        if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(5);
      }
    }
    close(pipeFds[1]);
    std::int32_t last = -1;
    std::int32_t ack = 0;
    while (last + 1 < ACKS_BEFORE_KILL && read(pipeFds[0], &ack, sizeof ack) == sizeof ack) last = ack;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);
    ASSERT_GE(last, ACKS_BEFORE_KILL - 1);

    auto reopened = OpenOrFail(file);
    ASSERT_TRUE(reopened);
    for (std::int32_t i = 0; i <= last; ++i) {
      ASSERT_EQ(reopened->Get(fmt::format("key{}", i)), PrefValue(i)) << "acknowledged key" << i << " lost";
    }
  }
}

class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerPrefs::UseStore(nullptr); }
  void TearDown() override { PlayerPrefs::UseStore(nullptr); }
};

// Runs with no store supplied, and values are still kept. A getter does not convert: the int 5
// read as a float gives the default 9.0, not 5.0. Without an explicit default the results are 0
// and an empty string.
TEST_F(PlayerPrefsTest, ReadingAnotherKindGivesTheDefault) {
  PlayerPrefs::SetInt("n", 5);
  PlayerPrefs::SetFloat("f", 1.5f);
  PlayerPrefs::SetString("s", "text");
  EXPECT_EQ(PlayerPrefs::GetInt("n", 9), 5);
  EXPECT_EQ(PlayerPrefs::GetFloat("n", 9.0f), 9.0f);
  EXPECT_EQ(PlayerPrefs::GetString("n", "dflt"), "dflt");
  EXPECT_EQ(PlayerPrefs::GetInt("f", 9), 9);
  EXPECT_EQ(PlayerPrefs::GetFloat("f"), 1.5f);
  EXPECT_EQ(PlayerPrefs::GetInt("s"), 0);
  EXPECT_EQ(PlayerPrefs::GetString("s"), "text");
  EXPECT_EQ(PlayerPrefs::GetString("absent"), "");
  EXPECT_TRUE(PlayerPrefs::HasKey("f"));
  PlayerPrefs::DeleteKey("f");
  EXPECT_FALSE(PlayerPrefs::HasKey("f"));
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("n"));
}

TEST_F(PlayerPrefsTest, WritesThroughToTheFileStore) {
  TempDirectory dir;
  const auto file = dir.Path() / SqlitePrefsStore::FILE_NAME;
  PlayerPrefs::UseStore(OpenOrFail(file));
  PlayerPrefs::SetString("saved", "board");
  PlayerPrefs::Save();
  // Detaching the file store must make the key disappear; otherwise the final read could be served
  // from memory and prove nothing about the file.
  PlayerPrefs::UseStore(nullptr);
  EXPECT_FALSE(PlayerPrefs::HasKey("saved"));
  PlayerPrefs::UseStore(OpenOrFail(file));
  EXPECT_EQ(PlayerPrefs::GetString("saved"), "board");
}

// Service stand-ins may read and write preferences from their own threads.
TEST_F(PlayerPrefsTest, ThreadsShareTheStoreSafely) {
  TempDirectory dir;
  PlayerPrefs::UseStore(OpenOrFail(dir.Path() / SqlitePrefsStore::FILE_NAME));
  constexpr int THREADS = 4;
  constexpr int WRITES = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < WRITES; ++i) {
        // Each thread has its own key, so its last write, 199, is predictable. The "shared" key is
        // there for contention, and its final value depends on timing and is not checked.
        PlayerPrefs::SetInt(fmt::format("t{}", t), i);
        PlayerPrefs::SetString("shared", fmt::format("{}:{}", t, i));
        (void)PlayerPrefs::GetString("shared");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < THREADS; ++t) EXPECT_EQ(PlayerPrefs::GetInt(fmt::format("t{}", t), -1), WRITES - 1);
}

}  // namespace
}  // namespace sixths
