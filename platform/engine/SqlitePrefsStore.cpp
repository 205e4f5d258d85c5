#include "platform/engine/SqlitePrefsStore.h"

#include <sqlite3.h>

#include <limits>

#include <fmt/format.h>

namespace sixths {

namespace {

// The layout this build writes; a file with a higher version came from a newer build.
constexpr int SCHEMA_VERSION = 1;
// How long a write waits for another process (such as `sixths prefs`) holding the file's lock.
constexpr int BUSY_TIMEOUT_MS = 1000;

constexpr const char* CREATE_SQL =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'float', 'string')),"
    " value NOT NULL"
    ") WITHOUT ROWID";
constexpr const char* UPSERT_SQL =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* DELETE_SQL = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* DELETE_ALL_SQL = "DELETE FROM prefs";
constexpr const char* SELECT_SQL = "SELECT key, kind, value FROM prefs";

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

}  // namespace

Result<std::unique_ptr<SqlitePrefsStore>> SqlitePrefsStore::Open(const std::filesystem::path& file) {
  std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(file));
  if (auto initialised = store->Initialise(); !initialised) return Error{initialised.ErrorMessage()};
  return store;
}

SqlitePrefsStore::~SqlitePrefsStore() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  sqlite3_finalize(deleteAll_);
  sqlite3_close(db_);
}

Error SqlitePrefsStore::Failure(std::string_view doing) const {
  const char* reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
  return Error{fmt::format("preferences file {}: cannot {}: {}", file_.string(), doing, reason)};
}

Result<void> SqlitePrefsStore::Initialise() {
  // The directory is not made here: DataDirectory prepares it, so a wrong path fails to open.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) return Failure("open it");
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);

  // The first statement reads the header, so a file of other bytes fails here ("file is not a
  // database") before anything is written to it.
  {
    StatementGuard wal;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode = WAL", -1, &wal.statement, nullptr) != SQLITE_OK ||
        sqlite3_step(wal.statement) != SQLITE_ROW) {
      return Failure("read it");
    }
  }
  if (sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Failure("configure it");
  }
  {
    StatementGuard check;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check.statement, nullptr) != SQLITE_OK ||
        sqlite3_step(check.statement) != SQLITE_ROW) {
      return Failure("check it");
    }
    const std::string_view verdict = ColumnText(check.statement, 0);
    if (verdict != "ok") {
      return Error{fmt::format("preferences file {} is damaged: {}", file_.string(), verdict)};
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
    return Error{fmt::format("preferences file {} was written by a newer version of sixths (layout {})",
                                  file_.string(), version)};
  }
  if (sqlite3_exec(db_, CREATE_SQL, nullptr, nullptr, nullptr) != SQLITE_OK) return Failure("create its table");
  if (version < SCHEMA_VERSION &&
      sqlite3_exec(db_, fmt::format("PRAGMA user_version = {}", SCHEMA_VERSION).c_str(), nullptr, nullptr,
                   nullptr) != SQLITE_OK) {
    return Failure("set its version");
  }
  if (auto loaded = LoadAll(); !loaded) return loaded;

  if (sqlite3_prepare_v3(db_, UPSERT_SQL, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_, DELETE_SQL, -1, SQLITE_PREPARE_PERSISTENT, &delete_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_, DELETE_ALL_SQL, -1, SQLITE_PREPARE_PERSISTENT, &deleteAll_, nullptr) != SQLITE_OK) {
    return Failure("prepare its statements");
  }
  return {};
}

Result<void> SqlitePrefsStore::LoadAll() {
  StatementGuard select;
  if (sqlite3_prepare_v2(db_, SELECT_SQL, -1, &select.statement, nullptr) != SQLITE_OK) return Failure("read it");
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(select.statement)) == SQLITE_ROW) {
    const std::string key(ColumnText(select.statement, 0));
    const auto kind = KindFromName(ColumnText(select.statement, 1));
    const int type = sqlite3_column_type(select.statement, 2);
    const auto corrupt = [&](std::string_view why) {
      return Error{fmt::format("preferences file {} is damaged: key '{}' {}", file_.string(), key, why)};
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
  if (sqlite3_step(statement) != SQLITE_DONE) {
    result = Failure(key.data() ? fmt::format("{} '{}'", doing, key) : std::string(doing));
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return result;
}

std::optional<PrefValue> SqlitePrefsStore::Get(std::string_view key) const { return cache_.Get(key); }

std::vector<std::pair<std::string, PrefValue>> SqlitePrefsStore::Entries() const { return cache_.Entries(); }

Result<void> SqlitePrefsStore::Set(std::string_view key, PrefValue value) {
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
  auto result = Run(upsert_, "write key", key);
  (void)cache_.Set(key, std::move(value));
  return result;
}

Result<void> SqlitePrefsStore::Delete(std::string_view key) {
  sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  auto result = Run(delete_, "delete key", key);
  (void)cache_.Delete(key);
  return result;
}

Result<void> SqlitePrefsStore::DeleteAll() {
  auto result = Run(deleteAll_, "delete all keys", {});
  (void)cache_.DeleteAll();
  return result;
}

Result<void> SqlitePrefsStore::Save() {
  if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK) {
    return Failure("save it");
  }
  return {};
}

}  // namespace sixths
