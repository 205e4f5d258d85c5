// The preferences store on disk: one SQLite file (FILE_NAME in the data directory) in WAL mode,
// written through on every change so that an acknowledged write survives a killed process (unless
// opened to write at Save only). Reads come from an in-memory copy loaded at open. The app opens it for
// PlayerPrefs and for `sixths prefs`.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/engine/MemoryPrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sixths {

class SqlitePrefsStore final : public PrefsStore {
 public:
  static constexpr std::string_view FILE_NAME = "prefs.db";
  // Once the write-ahead log holds this many pages, the commit that got it there folds it back into
  // the file (two syncs); the next write starts the log afresh, cut back to WAL_SIZE_LIMIT bytes. So
  // the files stay small on a nearly full volume.
  static constexpr int WAL_CHECKPOINT_PAGES = 16;
  static constexpr int WAL_SIZE_LIMIT = 64 * 1024;

  enum class Access {
    // Writes go to the file. A file, folder or file system that cannot be written, or a disk too
    // full to start the log, is opened as ReadOnly instead, and every write then fails with an error
    // saying why.
    ReadWrite,
    // Only reads: nothing is created, converted or left behind (no -wal or -shm files); a missing
    // file reads as empty.
    ReadOnly,
  };

  enum class Sharing {
    // Other processes may read the file while it is open (`sixths prefs get` beside a running game).
    Shared,
    // A writable file is locked to this connection until it closes: nobody else reads it meanwhile,
    // and a write takes no file locks of its own (for a run that nothing looks into while it runs).
    Exclusive,
  };

  enum class Durability {
    // Each write is in the file when Set, Delete or DeleteAll returns.
    EachWrite,
    // Writes stay in memory and go to the file together, in one transaction, at Save and when the
    // store closes (a failure is reported by Save then). For a run whose file is thrown away when the
    // process dies mid-run, such as a simulated player's session.
    AtSave,
  };

  // Opens the file, creating it when missing (ReadWrite). A file that is not a preferences database,
  // is damaged, holds a value that does not match its kind, comes from a newer layout or cannot be
  // opened gives an error naming the file and the cause in plain words; the file is never reset,
  // deleted or overwritten then.
  [[nodiscard]] static Result<std::unique_ptr<SqlitePrefsStore>> Open(const std::filesystem::path& file,
                                                                      Access access = Access::ReadWrite,
                                                                      Sharing sharing = Sharing::Shared,
                                                                      Durability durability = Durability::EachWrite);

  ~SqlitePrefsStore() override;
  SqlitePrefsStore(const SqlitePrefsStore&) = delete;
  SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

  [[nodiscard]] const std::filesystem::path& File() const { return file_; }
  // True when writes cannot reach the file (opened ReadOnly, the file could not be written, or the
  // disk was too full to open it for writing).
  [[nodiscard]] bool IsReadOnly() const { return readOnly_; }

  [[nodiscard]] std::optional<PrefValue> Get(std::string_view key) const override;
  [[nodiscard]] std::vector<std::pair<std::string, PrefValue>> Entries() const override;
  // A write that fails for lack of space folds the log back into the file and is tried once more
  // before the failure is reported.
  Result<void> Set(std::string_view key, PrefValue value) override;
  Result<void> Delete(std::string_view key) override;
  Result<void> DeleteAll() override;
  // Writes what is held back (Durability::AtSave), then checkpoints the write-ahead log into the main
  // file, syncing both.
  Result<void> Save() override;

 private:
  explicit SqlitePrefsStore(std::filesystem::path file);
  Result<void> OpenForWriting(Sharing sharing);
  Result<void> OpenForReading();
  Result<void> CheckAndMigrate(bool writable);
  Result<void> LoadAll();
  [[nodiscard]] Error Failure(std::string_view doing) const;
  [[nodiscard]] Error Damaged(std::string_view detail) const;
  [[nodiscard]] Error ReadOnlyFailure(std::string_view doing) const;
  // Steps a write statement and resets it; on failure the error says what was being done (and to
  // which key, when key is not a null view).
  Result<void> Run(sqlite3_stmt* statement, std::string_view doing, std::string_view key);
  Result<void> Upsert(std::string_view key, const PrefValue& value);
  // The held-back writes in one transaction; on failure they stay held for the next try.
  Result<void> WriteHeldBack();

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  bool readOnly_ = false;
  // Read-only because the disk had no room even to start the log (the cause writes then report).
  bool fullDisk_ = false;
  // What cannot be written (the folder, the file or a companion), for the message of a write.
  std::filesystem::path unwritable_;
  MemoryPrefsStore cache_;
  // Durability::AtSave: the keys changed since the last write to the file (their values, or their
  // absence, are in cache_), and whether everything was deleted before them.
  bool heldBack_ = false;
  std::set<std::string, std::less<>> changed_;
  bool deleteAllHeld_ = false;
};

// text with every byte that is not printable UTF-8 (control characters, broken sequences) written
// as \xNN, so a message quoting a damaged file's bytes shows only printable text.
[[nodiscard]] std::string PrintableText(std::string_view text);

}  // namespace sixths
