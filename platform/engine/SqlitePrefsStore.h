// The preferences store on disk: one SQLite file (FILE_NAME in the data directory) in WAL mode,
// written through on every change so that an acknowledged write survives a killed process. Reads come
// from an in-memory copy loaded at open. The app opens it for PlayerPrefs and for `sixths prefs`.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/engine/MemoryPrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sixths {

class SqlitePrefsStore final : public PrefsStore {
 public:
  static constexpr std::string_view FILE_NAME = "prefs.db";

  // Opens the file, creating it when missing. A file that is not a preferences database, is damaged,
  // holds a value that does not match its kind or cannot be opened gives an error naming the file;
  // the file is never reset or overwritten then.
  [[nodiscard]] static Result<std::unique_ptr<SqlitePrefsStore>> Open(const std::filesystem::path& file);

  ~SqlitePrefsStore() override;
  SqlitePrefsStore(const SqlitePrefsStore&) = delete;
  SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

  [[nodiscard]] const std::filesystem::path& File() const { return file_; }

  [[nodiscard]] std::optional<PrefValue> Get(std::string_view key) const override;
  [[nodiscard]] std::vector<std::pair<std::string, PrefValue>> Entries() const override;
  Result<void> Set(std::string_view key, PrefValue value) override;
  Result<void> Delete(std::string_view key) override;
  Result<void> DeleteAll() override;
  // Checkpoints the write-ahead log into the main file, syncing both.
  Result<void> Save() override;

 private:
  explicit SqlitePrefsStore(std::filesystem::path file) : file_(std::move(file)) {}
  Result<void> Initialise();
  Result<void> LoadAll();
  [[nodiscard]] Error Failure(std::string_view doing) const;
  // Steps a write statement and resets it; on failure the error says what was being done (and to
  // which key, when key is not a null view).
  Result<void> Run(sqlite3_stmt* statement, std::string_view doing, std::string_view key);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  MemoryPrefsStore cache_;
};

}  // namespace sixths
