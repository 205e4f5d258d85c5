#include "platform/engine/SqlitePrefsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#include <fmt/format.h>

namespace sixths {

namespace {

// The layout this build writes; a file with a higher version came from a newer build. Layout 1 had
// the kind check as `kind IN (...)`, which costs several microseconds per write; layout 2 spells the
// same check out as comparisons.
constexpr int SCHEMA_VERSION = 2;
// How long a write waits for another process (such as `sixths prefs`) holding the file's lock.
constexpr int BUSY_TIMEOUT_MS = 1000;
constexpr const char* DISK_FULL = "the disk is full (free some space on it)";
constexpr const char* READ_ONLY = "the file is read-only";
// Keys quoted from a damaged file are cut to this many bytes in messages.
constexpr std::size_t QUOTED_KEY_BYTES = 64;

constexpr const char* CREATE_SQL =
    "CREATE TABLE prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind = 'int' OR kind = 'float' OR kind = 'string'),"
    " value NOT NULL"
    ") WITHOUT ROWID";
// Layout 1 to 2: the same rows in a table with the cheaper check, in one transaction.
constexpr const char* MIGRATE_SQL =
    "CREATE TABLE prefs_v2 ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind = 'int' OR kind = 'float' OR kind = 'string'),"
    " value NOT NULL"
    ") WITHOUT ROWID;"
    "INSERT INTO prefs_v2 (key, kind, value) SELECT key, kind, value FROM prefs;"
    "DROP TABLE prefs;"
    "ALTER TABLE prefs_v2 RENAME TO prefs";
constexpr const char* UPSERT_SQL =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* DELETE_SQL = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* DELETE_ALL_SQL = "DELETE FROM prefs";
constexpr const char* SELECT_SQL = "SELECT key, kind, value FROM prefs";
constexpr const char* HAS_TABLE_SQL = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'";

// Finalizes a statement when it goes out of scope.
struct StatementGuard {
  sqlite3_stmt* statement = nullptr;
  ~StatementGuard() { sqlite3_finalize(statement); }
};

std::optional<PrefKind> KindFromName(std::string_view name) {
  for (PrefKind kind : {PrefKind::Int, PrefKind::Float, PrefKind::String}) {
    if (KindName(kind) == name) return kind;
  }
  return std::nullopt;
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  return text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
  return std::filesystem::path(file.string() + std::string(suffix));
}

// EACCES, EPERM or EROFS when path exists and this process cannot write it; 0 otherwise (also when
// it does not exist).
int WriteRefusal(const std::filesystem::path& path) {
  if (access(path.c_str(), W_OK) == 0) return 0;
  return errno == EACCES || errno == EPERM || errno == EROFS ? errno : 0;
}

// The first of the file's folder, the file and its companions that exists and cannot be written,
// if any: opening for writing then would fail or leave -wal/-shm files with the file's read-only mode
// behind.
std::optional<std::filesystem::path> Unwritable(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  if (WriteRefusal(folder) != 0) return folder;
  for (std::string_view suffix : {"", "-wal", "-shm"}) {
    if (WriteRefusal(WithSuffix(file, suffix)) != 0) return WithSuffix(file, suffix);
  }
  return std::nullopt;
}

// The path as a file: URI, percent-encoding everything but unreserved characters and slashes.
std::string FileUri(const std::filesystem::path& file) {
  std::string uri = "file:";
  for (const char c : file.string()) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += c;
    } else {
      uri += fmt::format("%{:02X}", byte);
    }
  }
  return uri;
}

}  // namespace

SqlitePrefsStore::SqlitePrefsStore(std::filesystem::path file) : file_(std::move(file)) {}

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto escape = [&out](unsigned char byte) { out += fmt::format("\\x{:02x}", byte); };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7f) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    // A whole UTF-8 sequence of a printable character (not a C1 control) is kept as it is.
    const std::size_t length = byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                               : byte >= 0xF0 && byte <= 0xF4                                  ? 4
                                                                                               : 0;
    bool whole = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (whole && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) whole = false;
    if (!whole) {
      escape(byte);
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

Result<std::unique_ptr<SqlitePrefsStore>> SqlitePrefsStore::Open(const std::filesystem::path& file, Access access, Sharing sharing,
                                                                  Durability durability) {
  std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(file));
  const auto unwritable = access == Access::ReadWrite ? Unwritable(file) : std::nullopt;
  const bool writable = access == Access::ReadWrite && !unwritable;
  if (unwritable) store->unwritable_ = *unwritable;
  store->readOnly_ = !writable;
  std::error_code ec;
  const bool hadLog = std::filesystem::exists(WithSuffix(file, "-wal"), ec) || std::filesystem::exists(WithSuffix(file, "-shm"), ec);
  auto opened = writable ? store->OpenForWriting(sharing) : store->OpenForReading();
  if (!opened && writable && opened.ErrorCode() == SQLITE_FULL) {
    // No room even to start the log: the game can still read its progress, and each write then says
    // the disk is full. The empty companions this attempt made go again, so that the read is exact.
    store.reset(new SqlitePrefsStore(file));
    if (!hadLog && std::filesystem::file_size(WithSuffix(file, "-wal"), ec) == 0) {
      std::filesystem::remove(WithSuffix(file, "-wal"), ec);
      std::filesystem::remove(WithSuffix(file, "-shm"), ec);
    }
    store->readOnly_ = true;
    store->fullDisk_ = true;
    opened = store->OpenForReading();
  }
  if (!opened) return Error{opened.ErrorMessage()};
  store->heldBack_ = durability == Durability::AtSave && !store->readOnly_;
  return store;
}

SqlitePrefsStore::~SqlitePrefsStore() {
  if (heldBack_) (void)WriteHeldBack();
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  sqlite3_finalize(deleteAll_);
  sqlite3_close(db_);
}

Error SqlitePrefsStore::Damaged(std::string_view detail) const {
  const std::string name = PrintableText(file_.string());
  return Error{fmt::format(
      "preferences file {} is damaged ({}). It is left as it is: to keep it and start afresh, move it "
      "aside (for example: mv '{}' '{}.damaged') and start again",
      name, detail, name, name)};
}

Error SqlitePrefsStore::ReadOnlyFailure(std::string_view doing) const {
  std::string cause = fullDisk_ ? DISK_FULL : READ_ONLY;
  if (!fullDisk_ && !unwritable_.empty()) {
    cause += fmt::format(" ({} cannot be written{})", PrintableText(unwritable_.string()),
                         WriteRefusal(unwritable_) == EROFS ? ", a read-only file system" : "");
  }
  return Error{fmt::format("preferences file {}: cannot {}: {}", PrintableText(file_.string()), doing, cause)};
}

Error SqlitePrefsStore::Failure(std::string_view doing) const {
  std::string cause = "out of memory";
  if (db_) {
    const int code = sqlite3_extended_errcode(db_) & 0xff;
    const int system = sqlite3_system_errno(db_);
    const bool systemCause = code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_FULL;
    if (code == SQLITE_FULL || (systemCause && (system == ENOSPC || system == EDQUOT))) {
      return Error{fmt::format("preferences file {}: cannot {}: {}", PrintableText(file_.string()), doing, DISK_FULL),
                   SQLITE_FULL};
    } else if (code == SQLITE_READONLY || (systemCause && system == EROFS)) {
      cause = "the file is read-only";
    } else if (code == SQLITE_PERM || (systemCause && (system == EACCES || system == EPERM))) {
      cause = "permission denied";
    } else if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
      return Damaged(code == SQLITE_NOTADB ? "it is not a preferences database" : "its contents do not add up");
    } else if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
      cause = "another program holds it locked";
    } else if (systemCause && system != 0) {
      cause = fmt::format("{} ({})", code == SQLITE_CANTOPEN ? "it cannot be opened" : "the disk reported an error",
                          std::strerror(system));
    } else {
      cause = PrintableText(sqlite3_errmsg(db_));
    }
  }
  return Error{fmt::format("preferences file {}: cannot {}: {}", PrintableText(file_.string()), doing, cause)};
}

Result<void> SqlitePrefsStore::OpenForWriting(Sharing sharing) {
  std::error_code ec;
  const bool fresh = !std::filesystem::exists(file_, ec) || std::filesystem::file_size(file_, ec) == 0;
  // The directory is not made here: DataDirectory prepares it, so a wrong path fails to open.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) return Failure("open it");
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
  // Before the log is first touched, so that the log's index lives in this process's memory and not
  // in a shared -shm file.
  if (sharing == Sharing::Exclusive &&
      sqlite3_exec(db_, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Failure("configure it");
  }
  // Turning a fresh, empty file into a WAL file goes through a rollback journal, which with the
  // default sync level costs four syncs (up to hundreds of milliseconds on a busy disk) at start-up.
  // An empty file has nothing to lose to a power cut, so that step skips them.
  if (fresh && sqlite3_exec(db_, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Failure("configure it");
  }

  // The first statement reads the header, so a file of other bytes fails here ("file is not a
  // database") before anything is written to it.
  {
    StatementGuard wal;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode = WAL", -1, &wal.statement, nullptr) != SQLITE_OK ||
        sqlite3_step(wal.statement) != SQLITE_ROW) {
      return Failure("read it");
    }
  }
  const std::string configure = fmt::format(
      "PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = {}; PRAGMA journal_size_limit = {}",
      WAL_CHECKPOINT_PAGES, WAL_SIZE_LIMIT);
  if (sqlite3_exec(db_, configure.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return Failure("configure it");
  if (auto checked = CheckAndMigrate(true); !checked) return checked;
  if (auto loaded = LoadAll(); !loaded) return loaded;

  if (sqlite3_prepare_v3(db_, UPSERT_SQL, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_, DELETE_SQL, -1, SQLITE_PREPARE_PERSISTENT, &delete_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_, DELETE_ALL_SQL, -1, SQLITE_PREPARE_PERSISTENT, &deleteAll_, nullptr) != SQLITE_OK) {
    return Failure("prepare its statements");
  }
  return {};
}

Result<void> SqlitePrefsStore::OpenForReading() {
  struct stat info {};
  if (stat(file_.c_str(), &info) != 0) {
    if (errno == ENOENT) return {};  // nothing stored yet, and nothing is created
    return Error{fmt::format("preferences file {}: cannot open it: {}", PrintableText(file_.string()),
                             std::strerror(errno))};
  }
  // Without a log (or with an empty one) everything is in the file itself: an immutable open reads it
  // without creating -wal or -shm files. With one (a running game, or one that was killed), a normal
  // read-only open also reads what the log holds.
  std::error_code ec;
  const auto logSize = std::filesystem::file_size(WithSuffix(file_, "-wal"), ec);
  const bool inUse = !ec && logSize > 0;
  const std::string name = inUse ? file_.string() : FileUri(file_) + "?immutable=1";
  const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (inUse ? 0 : SQLITE_OPEN_URI);
  if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) return Failure("open it");
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
  if (auto checked = CheckAndMigrate(false); !checked) return checked;
  return LoadAll();
}

Result<void> SqlitePrefsStore::CheckAndMigrate(bool writable) {
  {
    StatementGuard check;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check.statement, nullptr) != SQLITE_OK ||
        sqlite3_step(check.statement) != SQLITE_ROW) {
      return Failure("check it");
    }
    std::string verdict(ColumnText(check.statement, 0));
    if (verdict != "ok") {
      std::replace(verdict.begin(), verdict.end(), '\n', ' ');
      return Damaged(PrintableText(verdict));
    }
  }
  int version = 0;
  {
    StatementGuard query;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &query.statement, nullptr) != SQLITE_OK ||
        sqlite3_step(query.statement) != SQLITE_ROW) {
      return Failure("read its version");
    }
    version = sqlite3_column_int(query.statement, 0);
  }
  if (version > SCHEMA_VERSION) {
    return Error{fmt::format("preferences file {} was written by a newer version of sixths (layout {}); this "
                             "version reads layouts up to {}. It is left as it is: play with the newer version, "
                             "or move the file aside to start afresh with this one",
                             PrintableText(file_.string()), version, SCHEMA_VERSION)};
  }
  bool hasTable = false;
  {
    StatementGuard query;
    if (sqlite3_prepare_v2(db_, HAS_TABLE_SQL, -1, &query.statement, nullptr) != SQLITE_OK) return Failure("read it");
    const int step = sqlite3_step(query.statement);
    if (step != SQLITE_ROW && step != SQLITE_DONE) return Failure("read it");
    hasTable = step == SQLITE_ROW;
  }
  if (!writable || (hasTable && version == SCHEMA_VERSION)) return {};

  // A fresh file gets the current table; an older layout is rebuilt in place. Either way in one
  // transaction, so a failure leaves the file as it was.
  const std::string steps = fmt::format("BEGIN IMMEDIATE; {}; PRAGMA user_version = {}; COMMIT",
                                        hasTable ? MIGRATE_SQL : CREATE_SQL, SCHEMA_VERSION);
  if (sqlite3_exec(db_, steps.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    Error failure = Failure(hasTable ? "bring its layout up to date" : "create its table");
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
  }
  return {};
}

Result<void> SqlitePrefsStore::LoadAll() {
  StatementGuard select;
  if (sqlite3_prepare_v2(db_, SELECT_SQL, -1, &select.statement, nullptr) != SQLITE_OK) {
    // A read-only file from before the table was made holds nothing yet.
    if (readOnly_ && std::string_view(sqlite3_errmsg(db_)).starts_with("no such table")) return {};
    return Failure("read it");
  }
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(select.statement)) == SQLITE_ROW) {
    const std::string key(ColumnText(select.statement, 0));
    const auto kind = KindFromName(ColumnText(select.statement, 1));
    const int type = sqlite3_column_type(select.statement, 2);
    const auto corrupt = [&](std::string_view why) {
      return Damaged(fmt::format("key '{}' {}", PrintableText(std::string_view(key).substr(0, QUOTED_KEY_BYTES)), why));
    };
    if (!kind) return corrupt("has an unknown kind");
    PrefValue value;
    switch (*kind) {
      case PrefKind::Int: {
        const sqlite3_int64 number = sqlite3_column_int64(select.statement, 2);
        if (type != SQLITE_INTEGER || number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max()) {
          return corrupt("does not hold a 32-bit integer");
        }
        value = static_cast<std::int32_t>(number);
        break;
      }
      case PrefKind::Float:
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return corrupt("does not hold a number");
        value = static_cast<float>(sqlite3_column_double(select.statement, 2));
        break;
      case PrefKind::String:
        if (type != SQLITE_TEXT) return corrupt("does not hold text");
        value = std::string(ColumnText(select.statement, 2));
        break;
    }
    (void)cache_.Set(key, std::move(value));
  }
  if (step != SQLITE_DONE) return Failure("read it");
  return {};
}

Result<void> SqlitePrefsStore::Run(sqlite3_stmt* statement, std::string_view doing, std::string_view key) {
  // The message is built only on failure: a write allocates nothing of its own on the way to disk.
  Result<void> result;
  int step = sqlite3_step(statement);
  if ((step & 0xff) == SQLITE_FULL) {
    // The log may hold most of the used space: fold it into the file, cut it to nothing and try once
    // more (the bindings stay across the reset).
    sqlite3_reset(statement);
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    step = sqlite3_step(statement);
  }
  if (step != SQLITE_DONE) {
    result = Failure(key.data() ? fmt::format("{} '{}'", doing, PrintableText(key)) : std::string(doing));
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return result;
}

std::optional<PrefValue> SqlitePrefsStore::Get(std::string_view key) const { return cache_.Get(key); }

std::vector<std::pair<std::string, PrefValue>> SqlitePrefsStore::Entries() const { return cache_.Entries(); }

Result<void> SqlitePrefsStore::Upsert(std::string_view key, const PrefValue& value) {
  const std::string_view kind = KindName(KindOf(value));
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(upsert_, 2, kind.data(), static_cast<int>(kind.size()), SQLITE_STATIC);
  if (const auto* number = std::get_if<std::int32_t>(&value)) {
    sqlite3_bind_int(upsert_, 3, *number);
  } else if (const auto* real = std::get_if<float>(&value)) {
    sqlite3_bind_double(upsert_, 3, static_cast<double>(*real));
  } else {
    const auto& text = std::get<std::string>(value);
    sqlite3_bind_text(upsert_, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  return Run(upsert_, "write key", key);
}

Result<void> SqlitePrefsStore::Set(std::string_view key, PrefValue value) {
  if (readOnly_) {
    (void)cache_.Set(key, std::move(value));
    return ReadOnlyFailure(fmt::format("write key '{}'", PrintableText(key)));
  }
  if (heldBack_) {
    if (changed_.find(key) == changed_.end()) changed_.emplace(key);
    return cache_.Set(key, std::move(value));
  }
  auto result = Upsert(key, value);
  (void)cache_.Set(key, std::move(value));
  return result;
}

Result<void> SqlitePrefsStore::Delete(std::string_view key) {
  if (readOnly_) {
    (void)cache_.Delete(key);
    return ReadOnlyFailure(fmt::format("delete key '{}'", PrintableText(key)));
  }
  if (heldBack_) {
    if (changed_.find(key) == changed_.end()) changed_.emplace(key);
    return cache_.Delete(key);
  }
  sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  auto result = Run(delete_, "delete key", key);
  (void)cache_.Delete(key);
  return result;
}

Result<void> SqlitePrefsStore::DeleteAll() {
  if (readOnly_) {
    (void)cache_.DeleteAll();
    return ReadOnlyFailure("delete all keys");
  }
  if (heldBack_) {
    changed_.clear();
    deleteAllHeld_ = true;
    return cache_.DeleteAll();
  }
  auto result = Run(deleteAll_, "delete all keys", {});
  (void)cache_.DeleteAll();
  return result;
}

Result<void> SqlitePrefsStore::WriteHeldBack() {
  if (changed_.empty() && !deleteAllHeld_) return {};
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return Failure("write its changes");
  Result<void> result;
  if (deleteAllHeld_) result = Run(deleteAll_, "delete all keys", {});
  for (auto key = changed_.begin(); result && key != changed_.end(); ++key) {
    if (const std::optional<PrefValue> value = cache_.Get(*key)) {
      result = Upsert(*key, *value);
    } else {
      sqlite3_bind_text(delete_, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
      result = Run(delete_, "delete key", *key);
    }
  }
  if (result && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) result = Failure("write its changes");
  if (!result) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
  }
  changed_.clear();
  deleteAllHeld_ = false;
  return {};
}

Result<void> SqlitePrefsStore::Save() {
  // A read-only store has nothing of its own to save; its failed writes were reported one by one.
  if (readOnly_ || db_ == nullptr) return {};
  if (heldBack_) {
    if (auto written = WriteHeldBack(); !written) return written;
  }
  if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK) {
    return Failure("save it");
  }
  return {};
}

}  // namespace sixths
