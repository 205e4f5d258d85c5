// The preferences file under hostile conditions: a nearly full volume, a read-only file system, a file
// of the previous layout and damaged contents.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <fmt/format.h>

#include "platform/engine/DataDirectory.h"
#include "platform/engine/Debug.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/SqlitePrefsStore.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

// A small tmpfs mounted on a fresh directory, unmounted at the end; needs root (CI runs as root).
class SmallVolume {
 public:
  explicit SmallVolume(std::string_view size) {
    if (geteuid() != 0) {
      skipReason_ = "mounting a small volume needs root";
      return;
    }
    options_ = fmt::format("size={}", size);
    if (mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, options_.c_str()) != 0) {
      skipReason_ = fmt::format("cannot mount a tmpfs here: {}", std::strerror(errno));
      return;
    }
    mounted_ = true;
  }
  ~SmallVolume() {
    if (mounted_) umount2(dir_.Path().c_str(), MNT_DETACH);
  }
  SmallVolume(const SmallVolume&) = delete;
  SmallVolume& operator=(const SmallVolume&) = delete;

  [[nodiscard]] bool Mounted() const { return mounted_; }
  [[nodiscard]] const std::string& SkipReason() const { return skipReason_; }
  [[nodiscard]] std::filesystem::path Path() const { return dir_.Path(); }
  [[nodiscard]] bool SetReadOnly(bool readOnly) const {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return mount(nullptr, dir_.Path().c_str(), nullptr, flags, options_.c_str()) == 0;
  }

 private:
  TempDirectory dir_;
  std::string options_;
  std::string skipReason_;
  bool mounted_ = false;
};

std::unique_ptr<SqlitePrefsStore> OpenOrFail(const std::filesystem::path& file,
                                             SqlitePrefsStore::Access access = SqlitePrefsStore::Access::ReadWrite) {
  auto opened = SqlitePrefsStore::Open(file, access);
  EXPECT_TRUE(opened) << opened.ErrorMessage();
  return opened ? std::move(opened).Value() : nullptr;
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Companions(const std::filesystem::path& file) {
  return std::filesystem::exists(file.string() + "-wal") || std::filesystem::exists(file.string() + "-shm") ||
         std::filesystem::exists(file.string() + "-journal");
}

// Runs SQL on the file with a plain connection, as another program (or an older build) would.
void Exec(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

std::string QueryText(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string text;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      text = column ? column : "";
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return text;
}

// Appends to file until the volume it is on is full.
void FillUp(const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  const std::string block(1024, 'x');
  while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
  }
}

// Both ways of opening a file that cannot take writes: the stored level reads, a write fails naming
// the file and the cause, and the value written stays visible for the run.
void ExpectReadOnlyStore(const std::filesystem::path& file, std::int32_t level, std::string_view writeCause) {
  for (const auto access : {SqlitePrefsStore::Access::ReadWrite, SqlitePrefsStore::Access::ReadOnly}) {
    const bool readWrite = access == SqlitePrefsStore::Access::ReadWrite;
    SCOPED_TRACE(readWrite ? "read-write" : "read-only");
    auto store = OpenOrFail(file, access);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->IsReadOnly());
    EXPECT_EQ(store->Get("current_level"), PrefValue(level));
    const auto written = store->Set("current_level", level + 1);
    ASSERT_FALSE(written);
    const std::string& message = written.ErrorMessage();
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find(readWrite ? writeCause : "read-only"), std::string::npos) << message;
    EXPECT_EQ(store->Get("current_level"), PrefValue(level + 1));
    EXPECT_TRUE(store->Save());
    EXPECT_FALSE(Companions(file));
  }
}

// A whole session of play: the score on every landing, the level now and then and the saved board at
// every quit, on a 200 KB volume. Before the log was kept small it filled the volume after a few dozen
// writes.
TEST(PrefsStoreFaultsTest, SmallVolumeKeepsSavingThroughASession) {
  SmallVolume volume("200k");
  if (!volume.Mounted()) GTEST_SKIP() << volume.SkipReason();
  const auto file = volume.Path() / SqlitePrefsStore::FILE_NAME;
  const std::string board(1500, 'b');
  constexpr int TURNS = 3000;
  {
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    for (int turn = 0; turn < TURNS; ++turn) {
      ASSERT_TRUE(store->Set("current_score", std::int32_t{turn})) << "turn " << turn;
      if (turn % 50 == 0) {
        ASSERT_TRUE(store->Set("current_level", std::int32_t{turn / 50}));
      }
      if (turn % 200 == 0) {
        ASSERT_TRUE(store->Set("saved_data", board + std::to_string(turn)));
        ASSERT_TRUE(store->Set(fmt::format("is_slice_unlocked_{}", turn / 200), std::int32_t{1}));
      }
    }
    ASSERT_TRUE(store->Save());
    EXPECT_LE(std::filesystem::file_size(file.string() + "-wal"),
              static_cast<std::uintmax_t>(SqlitePrefsStore::WAL_SIZE_LIMIT + 20 * 4096));
  }
  auto reopened = OpenOrFail(file);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->Get("current_score"), PrefValue(std::int32_t{TURNS - 1}));
  EXPECT_EQ(reopened->Get("saved_data"), PrefValue(board + "2800"));
}

// When the volume is full anyway (another program filled it), a write folds the log back, retries
// once and only then reports the disk as full, in those words.
TEST(PrefsStoreFaultsTest, FullVolumeIsReportedAsFullAndWritesResumeWhenSpaceIsFreed) {
  SmallVolume volume("200k");
  if (!volume.Mounted()) GTEST_SKIP() << volume.SkipReason();
  const auto file = volume.Path() / SqlitePrefsStore::FILE_NAME;
  auto store = OpenOrFail(file);
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->Set("current_level", std::int32_t{3}));
  const auto filler = volume.Path() / "filler";
  FillUp(filler);
  Result<void> written;
  for (int i = 0; i < 200 && written; ++i) written = store->Set("saved_data", std::string(3000, 'a' + i % 26));
  ASSERT_FALSE(written) << "the volume never filled";
  EXPECT_NE(written.ErrorMessage().find(file.string()), std::string::npos) << written.ErrorMessage();
  EXPECT_NE(written.ErrorMessage().find("the disk is full"), std::string::npos) << written.ErrorMessage();

  std::filesystem::remove(filler);
  EXPECT_TRUE(store->Set("current_level", std::int32_t{4}));
  store.reset();
  EXPECT_EQ(OpenOrFail(file)->Get("current_level"), PrefValue(std::int32_t{4}));
}

// A start on a disk too full even to begin the log still reads the progress, says why nothing is
// saved, and leaves no empty log files behind.
TEST(PrefsStoreFaultsTest, FullVolumeStillOpensForReading) {
  SmallVolume volume("200k");
  if (!volume.Mounted()) GTEST_SKIP() << volume.SkipReason();
  const auto file = volume.Path() / SqlitePrefsStore::FILE_NAME;
  {
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Set("current_level", std::int32_t{3}));
  }
  ASSERT_FALSE(Companions(file));
  FillUp(volume.Path() / "filler");
  ExpectReadOnlyStore(file, 3, "the disk is full");
}

// A log that grew while another program held an old snapshot open fills the volume; once that reader
// is gone, the failing write folds the log back, which frees its space, and succeeds on its retry.
TEST(PrefsStoreFaultsTest, WriteOnAFullVolumeFoldsTheLogBackAndRetries) {
  SmallVolume volume("400k");
  if (!volume.Mounted()) GTEST_SKIP() << volume.SkipReason();
  const auto file = volume.Path() / SqlitePrefsStore::FILE_NAME;
  auto store = OpenOrFail(file);
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->Set("current_level", std::int32_t{1}));
  // Every page is in the file itself, so folding the log back needs no new space.
  ASSERT_TRUE(store->Save());

  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
  // The snapshot keeps the log from starting over: every write now adds a page to it.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(store->Set("current_score", std::int32_t{i}));
  const auto walSize = std::filesystem::file_size(file.string() + "-wal");
  EXPECT_GT(walSize, 50u * 4096u);
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);

  // Fill the volume, then free the last partial page.
  FillUp(volume.Path() / "filler");
  std::filesystem::resize_file(volume.Path() / "filler", std::filesystem::file_size(volume.Path() / "filler") & ~4095u);
  Result<void> written;
  for (int i = 0; i < 60 && written; ++i) written = store->Set("current_score", std::int32_t{100 + i});
  EXPECT_TRUE(written) << written.ErrorMessage();
  EXPECT_LT(std::filesystem::file_size(file.string() + "-wal"), walSize);
  store.reset();
  EXPECT_EQ(OpenOrFail(file)->Get("current_score"), PrefValue(std::int32_t{159}));
}

// A read-only file system: the game's open falls back to reading, writes fail saying why, and nothing
// is left beside the file, so writes work again once the volume is writable.
TEST(PrefsStoreFaultsTest, ReadOnlyFileSystemIsReadAndLeftAsItWas) {
  SmallVolume volume("1m");
  if (!volume.Mounted()) GTEST_SKIP() << volume.SkipReason();
  const auto file = volume.Path() / SqlitePrefsStore::FILE_NAME;
  {
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Set("current_level", std::int32_t{7}));
  }
  ASSERT_FALSE(Companions(file));
  ASSERT_TRUE(volume.SetReadOnly(true));
  const std::string before = ReadBytes(file);

  ExpectReadOnlyStore(file, 7, "read-only");
  EXPECT_EQ(ReadBytes(file), before);

  ASSERT_TRUE(volume.SetReadOnly(false));
  auto writable = OpenOrFail(file);
  ASSERT_TRUE(writable);
  EXPECT_FALSE(writable->IsReadOnly());
  EXPECT_TRUE(writable->Set("current_level", std::int32_t{9}));
}

// Runs checks with file permissions in force: directly for an ordinary user, in a child process
// turned into the unprivileged "nobody" account for root. checks returns what went wrong, or "" for
// nothing.
void AsUnprivilegedUser(const std::function<std::string()>& checks) {
  if (geteuid() != 0) {
    const std::string failure = checks();
    EXPECT_EQ(failure, "");
    return;
  }
  constexpr uid_t NOBODY = 65534;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    std::string failure = setgid(NOBODY) == 0 && setuid(NOBODY) == 0 ? checks() : "cannot become nobody";
    if (write(pipeFds[1], failure.data(), failure.size()) < 0) failure += " (unreported)";
    _exit(failure.empty() ? 0 : 1);
  }
  close(pipeFds[1]);
  std::string failure;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << failure;
}

// Without write permission on the file or on its folder the store reads the file and creates
// nothing beside it: a -wal or -shm made with the file's read-only mode would keep every later write
// failing once the file is writable again.
TEST(PrefsStoreFaultsTest, ReadOnlyFileOrFolderIsReadAndLeftAsItWas) {
  TempDirectory dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
  struct Row {
    const char* name;
    std::filesystem::perms file;
    std::filesystem::perms folder;
  };
  using std::filesystem::perms;
  const Row rows[] = {
      {"read-only file", perms::owner_read | perms::group_read | perms::others_read, perms::all},
      {"read-only folder", perms::all, perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                                           perms::others_read | perms::others_exec},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto folder = dir.Path() / row.name;
    std::filesystem::create_directories(folder);
    const auto file = folder / SqlitePrefsStore::FILE_NAME;
    {
      auto store = OpenOrFail(file);
      ASSERT_TRUE(store);
      ASSERT_TRUE(store->Set("current_level", std::int32_t{6}));
    }
    ASSERT_TRUE(DataDirectoryLock::Acquire(folder));  // leaves its lock file behind, as a game does
    std::filesystem::permissions(file, row.file);
    std::filesystem::permissions(folder, row.folder);
    AsUnprivilegedUser([&]() -> std::string {
      auto opened = SqlitePrefsStore::Open(file);
      if (!opened) return "open: " + opened.ErrorMessage();
      auto& store = *opened.Value();
      if (!store.IsReadOnly()) return "not opened read-only";
      if (store.Get("current_level") != PrefValue(std::int32_t{6})) return "stored value not read";
      // The message names what cannot be written: the file itself, or its folder.
      const std::string culprit = (row.file == perms::all ? folder : file).string() + " cannot be written";
      const auto written = store.Set("current_level", std::int32_t{7});
      if (written || written.ErrorMessage().find("read-only (" + culprit + ")") == std::string::npos) {
        return "write: " + written.ErrorMessage();
      }
      if (Companions(file)) return "companion files left";
      // A read-only game still takes the lock (for reading) beside a writable one's lock file.
      if (auto locked = DataDirectoryLock::Acquire(folder); !locked) return "lock: " + locked.ErrorMessage();
      return "";
    });
    EXPECT_FALSE(Companions(file));
    std::filesystem::permissions(folder, perms::all);
    std::filesystem::permissions(file, perms::owner_read | perms::owner_write);
    auto writable = OpenOrFail(file);
    ASSERT_TRUE(writable);
    EXPECT_TRUE(writable->Set("current_level", std::int32_t{8}));
  }
}

// Reading never writes: a missing file stays missing, and an existing one gets no companions.
TEST(PrefsStoreFaultsTest, ReadOnlyAccessCreatesNothing) {
  TempDirectory dir;
  const auto file = dir.Path() / SqlitePrefsStore::FILE_NAME;
  {
    auto missing = OpenOrFail(file, SqlitePrefsStore::Access::ReadOnly);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->Entries().empty());
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  {
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Set("k", std::string("v")));
  }
  {
    auto reader = OpenOrFail(file, SqlitePrefsStore::Access::ReadOnly);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Get("k"), PrefValue(std::string("v")));
    EXPECT_FALSE(Companions(file));
  }
  // Beside a running writer the reader sees what is still only in the log.
  auto writer = OpenOrFail(file);
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->Set("k", std::string("newer")));
  auto reader = OpenOrFail(file, SqlitePrefsStore::Access::ReadOnly);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->Get("k"), PrefValue(std::string("newer")));
}

// A file of the previous layout (its kind check written as IN (...)) is rebuilt in place with its
// rows; read-only, it is read as it is.
TEST(PrefsStoreFaultsTest, PreviousLayoutIsMigratedInPlace) {
  TempDirectory dir;
  const auto file = dir.Path() / SqlitePrefsStore::FILE_NAME;
  Exec(file,
       "PRAGMA journal_mode = WAL;"
       "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL,"
       " kind TEXT NOT NULL CHECK (kind IN ('int', 'float', 'string')), value NOT NULL) WITHOUT ROWID;"
       "INSERT INTO prefs VALUES ('current_level', 'int', 12), ('volume', 'float', 0.5),"
       " ('saved_data', 'string', '{\"slotDatas\":[]}');"
       "PRAGMA user_version = 1;");
  const std::vector<std::pair<std::string, PrefValue>> expected = {
      {"current_level", std::int32_t{12}}, {"saved_data", std::string("{\"slotDatas\":[]}")}, {"volume", 0.5f}};
  {
    auto reader = OpenOrFail(file, SqlitePrefsStore::Access::ReadOnly);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Entries(), expected);
  }
  EXPECT_EQ(QueryText(file, "PRAGMA user_version"), "1");
  {
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Entries(), expected);
    EXPECT_TRUE(store->Set("current_level", std::int32_t{13}));
  }
  EXPECT_EQ(QueryText(file, "PRAGMA user_version"), "2");
  const std::string table = QueryText(file, "SELECT sql FROM sqlite_master WHERE name = 'prefs'");
  EXPECT_NE(table.find("kind = 'int' OR kind = 'float' OR kind = 'string'"), std::string::npos) << table;
  EXPECT_EQ(table.find(" IN "), std::string::npos) << table;
  auto reopened = OpenOrFail(file);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->Get("current_level"), PrefValue(std::int32_t{13}));
  EXPECT_EQ(reopened->Get("volume"), PrefValue(0.5f));
  // The new table still refuses unknown kinds.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_NE(sqlite3_exec(db, "INSERT INTO prefs VALUES ('x', 'blob', 1)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// Damage is reported in printable text with what to do, and the file is left byte for byte.
TEST(PrefsStoreFaultsTest, DamagedFileMessageIsPrintableAndSaysHowToStartAfresh) {
  TempDirectory dir;
  struct Row {
    const char* name;
    std::string sql;  // run on a good file to damage it; empty: the file is replaced by raw bytes
  };
  const Row rows[] = {
      {"raw bytes", ""},
      {"a key of control bytes with an unknown kind",
       "PRAGMA ignore_check_constraints = ON; INSERT INTO prefs VALUES (x'1b5b326a07ff', 'blob', 1)"},
      {"newer layout", "PRAGMA user_version = 99"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto file = dir.Path() / row.name / SqlitePrefsStore::FILE_NAME;
    std::filesystem::create_directories(file.parent_path());
    if (row.sql.empty()) {
      std::ofstream(file, std::ios::binary) << std::string("SQLite format 3") + '\0' + "\x1b[2J\x07\xff\xfe garbage";
    } else {
      ASSERT_TRUE(OpenOrFail(file));
      Exec(file, row.sql);
    }
    const std::string before = ReadBytes(file);
    for (const auto access : {SqlitePrefsStore::Access::ReadWrite, SqlitePrefsStore::Access::ReadOnly}) {
      const auto opened = SqlitePrefsStore::Open(file, access);
      ASSERT_FALSE(opened);
      const std::string& message = opened.ErrorMessage();
      EXPECT_NE(message.find(file.string()), std::string::npos) << message;
      for (const char c : message) {
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "unprintable byte " << int(static_cast<unsigned char>(c)) << " in "
                                           << message;
      }
      if (row.sql.find("user_version") != std::string::npos) {
        EXPECT_NE(message.find("newer version"), std::string::npos) << message;
        EXPECT_NE(message.find("move the file aside"), std::string::npos) << message;
      } else {
        EXPECT_NE(message.find("is damaged"), std::string::npos) << message;
        EXPECT_NE(message.find("move it aside"), std::string::npos) << message;
      }
    }
    EXPECT_EQ(ReadBytes(file), before);
  }
}

TEST(PrefsStoreFaultsTest, PrintableTextEscapesWhatCannotBeShown) {
  const struct {
    std::string in;
    std::string out;
  } rows[] = {
      {"plain key_1", "plain key_1"},
      {"caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8e\xb2", "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8e\xb2"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1b[2J\x07", "\\x1b[2J\\x07"},
      {"\xff\xc3", "\\xff\\xc3"},
      {"\xc2\x85", "\\xc2\\x85"},  // a C1 control character
      {"\xe2\x86", "\\xe2\\x86"},  // a sequence cut short
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.out);
    EXPECT_EQ(PrintableText(row.in), row.out);
  }
}

// A store that cannot be written during play logs its first failure and then a count, not one line
// per write, and says how many writes failed.
TEST(PrefsStoreFaultsTest, PlayerPrefsLogsTheFirstFailureThenACount) {
  SmallVolume volume("1m");
  if (!volume.Mounted()) GTEST_SKIP() << volume.SkipReason();
  const auto file = volume.Path() / SqlitePrefsStore::FILE_NAME;
  ASSERT_TRUE(OpenOrFail(file));
  ASSERT_TRUE(volume.SetReadOnly(true));

  auto log = std::make_shared<MemoryLogSink>();
  Debug::ClearSinks();
  Debug::AddSink(log);
  PlayerPrefs::UseStore(OpenOrFail(file));
  EXPECT_EQ(PlayerPrefs::FailedWrites(), 0);
  for (int i = 0; i < 15; ++i) PlayerPrefs::SetInt("current_score", i);
  EXPECT_EQ(PlayerPrefs::FailedWrites(), 15);
  EXPECT_EQ(PlayerPrefs::GetInt("current_score"), 14);
  PlayerPrefs::Save();
  PlayerPrefs::UseStore(nullptr);
  EXPECT_EQ(PlayerPrefs::FailedWrites(), 0);
  Debug::ClearSinks();
  Debug::AddSink(std::make_shared<ConsoleLogSink>());

  const auto lines = log->Lines();
  ASSERT_EQ(lines.size(), 2u) << fmt::format("{}", fmt::join(lines, "\n"));
  EXPECT_EQ(lines[0].rfind("PlayerPrefs: preferences file " + file.string() + ": cannot write key 'current_score'", 0),
            0u)
      << lines[0];
  EXPECT_EQ(lines[1], "PlayerPrefs: 15 writes failed in all (14 since the last report); progress is not being saved");
}

}  // namespace
}  // namespace sixths
