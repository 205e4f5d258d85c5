/*
 * Checks how preference values are laid out in the store and read back, by writing through a
 * manager and looking at PlayerPrefs directly, or the other way round. Keys gain two underscores,
 * and date-times a further _dt; doubles and date-times are kept as text, bools as 0 or 1. The
 * cached manager adds a process-wide memory of bools on top of the same stored keys. The fixture
 * catches log entries in a sink and resets shared settings after a test.
 */
#include <gtest/gtest.h>

#include <memory>

#include <fmt/format.h>

#include "kit/core/PlayerPrefsManager.h"
#include "kit/core/PlayerPrefsManagerCached.h"
#include "platform/engine/Debug.h"
#include "platform/engine/PlayerPrefs.h"

namespace sixths {
namespace {

class PlayerPrefsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerPrefs::UseStore(nullptr);
    Debug::AddSink(log_);
  }
  // Runs even after a fatal assertion, so the fixed clock of one test doesn't reach the next.
  void TearDown() override {
    Debug::RemoveSink(log_);
    DateTime::SetUtcNowSource(nullptr);
    PlayerPrefs::UseStore(nullptr);
  }

  std::shared_ptr<MemoryLogSink> log_ = std::make_shared<MemoryLogSink>();
};

TEST_F(PlayerPrefsManagerTest, KeysGetTwoUnderscores) {
  PlayerPrefsManager::SetInt("abc", 5);
  EXPECT_EQ(PlayerPrefs::GetInt("__abc", 0), 5);
  EXPECT_FALSE(PlayerPrefs::HasKey("abc"));
  EXPECT_EQ(PlayerPrefsManager::GetInt("abc", 0), 5);
  EXPECT_EQ(PlayerPrefsManager::GetInt("ABC", 0), 0);

  PlayerPrefsManager::SetFloat("f", 0.25f);
  PlayerPrefsManager::SetString("s", "text");
  EXPECT_EQ(PlayerPrefs::GetFloat("__f"), 0.25f);
  EXPECT_EQ(PlayerPrefsManager::GetString("s", ""), "text");
  EXPECT_EQ(PlayerPrefsManager::GetString("absent", "dflt"), "dflt");
  EXPECT_TRUE(PlayerPrefsManager::HasKey("s"));
  PlayerPrefsManager::DeleteKey("s");
  EXPECT_FALSE(PlayerPrefs::HasKey("__s"));
}

TEST_F(PlayerPrefsManagerTest, BoolIsTrueOnlyForOne) {
  struct Row {
    const char* name;
    std::optional<int> stored;
    bool defaultValue;
    bool expected;
  };
  // Rows where the stored value and the default disagree show which one decided: 0, 2 and -1 read
  // as false even with a default of true, and the default counts when the key is absent.
  const Row rows[] = {
      {"stored 1", 1, false, true},   {"stored 0", 0, true, false},   {"stored 2", 2, true, false},
      {"stored -1", -1, true, false}, {"absent, default true", std::nullopt, true, true},
      {"absent, default false", std::nullopt, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PlayerPrefs::DeleteKey("__flag");
    if (row.stored) PlayerPrefs::SetInt("__flag", *row.stored);
    EXPECT_EQ(PlayerPrefsManager::GetBool("flag", row.defaultValue), row.expected);
  }
  PlayerPrefsManager::SetBool("flag", true);
  EXPECT_EQ(PlayerPrefs::GetInt("__flag", -1), 1);
  PlayerPrefsManager::SetBool("flag", false);
  EXPECT_EQ(PlayerPrefs::GetInt("__flag", -1), 0);
}

TEST_F(PlayerPrefsManagerTest, DoubleAsNumberText) {
  const double values[] = {0.1, 1.0 / 3.0, -2.5, 1e-05, 1e300, 0.0};
  for (double value : values) {
    SCOPED_TRACE(fmt::format("{}", value));
    PlayerPrefsManager::SetDouble("d", value);
    // Compared exactly, so the text must carry enough digits: 1/3 cut to 15 digits would come back
    // as another double. 7.0 is not among the values, so a silent fall back to the default would
    // fail here.
    EXPECT_EQ(PlayerPrefsManager::GetDouble("d", 7.0), value);
  }
  PlayerPrefsManager::SetDouble("d", 1e-05);
  EXPECT_EQ(PlayerPrefs::GetString("__d"), "1E-05");

  struct Row {
    const char* stored;
    double expected;
  };
  // Texts of another number format, or none at all, read as the default.
  const Row rows[] = {{"2.5", 2.5}, {"2,5", 7.0}, {"1 000", 7.0}, {"", 7.0}, {"abc", 7.0}};
  // The whole text has to parse: 2,5 doesn't become 2, and 1 000 doesn't become 1.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    PlayerPrefs::SetString("__d", row.stored);
    EXPECT_EQ(PlayerPrefsManager::GetDouble("d", 7.0), row.expected);
  }
  EXPECT_EQ(PlayerPrefsManager::GetDouble("absent", 7.5), 7.5);
}

TEST_F(PlayerPrefsManagerTest, DateTimeUnderItsOwnKeyWithoutKind) {
  const DateTime t(638'000'000'123'456'789, DateTimeKind::Utc);
  PlayerPrefsManager::SetDateTime("last", t);
  // Ticks alone are stored, as decimal text, so the Utc kind is lost and the value reads back as
  // Unspecified.
  EXPECT_EQ(PlayerPrefs::GetString("__last_dt"), "638000000123456789");
  EXPECT_FALSE(PlayerPrefs::HasKey("__last"));
  // HasKey looks at the plain key, so it reports false for a name that holds nothing but a
  // date-time.
  EXPECT_FALSE(PlayerPrefsManager::HasKey("last"));
  for (DateTime dflt : {DateTime(), DateTime(5), DateTime::UtcNow()}) {
    const DateTime read = PlayerPrefsManager::GetDateTime("last", dflt);
    EXPECT_EQ(read.Ticks(), t.Ticks());
    EXPECT_EQ(read.Kind(), DateTimeKind::Unspecified);
  }
  EXPECT_EQ(PlayerPrefsManager::GetDateTime("last").Ticks(), t.Ticks());
}

TEST_F(PlayerPrefsManagerTest, AbsentDateTimeGivesTheDefaultOrNow) {
  const DateTime now(DateTime::UNIX_EPOCH_TICKS + 42 * DateTime::TICKS_PER_DAY, DateTimeKind::Utc);
  DateTime::SetUtcNowSource([now] { return now; });
  EXPECT_EQ(PlayerPrefsManager::GetDateTime("never", DateTime(99)).Ticks(), 99);
  EXPECT_EQ(PlayerPrefsManager::GetDateTime("never").Ticks(), now.Ticks());
  // Only the "_dt" key counts: a plain value under the same name is not a date-time.
  PlayerPrefsManager::SetString("never", "638000000000000000");
  EXPECT_EQ(PlayerPrefsManager::GetDateTime("never", DateTime(99)).Ticks(), 99);
  // An absent date-time is a normal case and logs nothing, unlike the damaged entries tested
  // below.
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(PlayerPrefsManagerTest, DamagedDateTimeIsLoggedAndGivesTheDefault) {
  struct Row {
    const char* name;
    std::function<void()> store;
  };
  // 3155378976000000000 is one tick past the end of year 9999, the first count out of range. The
  // rows write straight to the store, under the full key, because SetDateTime is given a DateTime
  // and not a text.
  const Row rows[] = {
      {"not a number", [] { PlayerPrefs::SetString("__when_dt", "yesterday"); }},
      {"a fraction", [] { PlayerPrefs::SetString("__when_dt", "1.5"); }},
      {"negative ticks", [] { PlayerPrefs::SetString("__when_dt", "-1"); }},
      {"beyond year 9999", [] { PlayerPrefs::SetString("__when_dt", "3155378976000000000"); }},
      {"an integer entry", [] { PlayerPrefs::SetInt("__when_dt", 12); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    log_->Clear();
    row.store();
    EXPECT_EQ(PlayerPrefsManager::GetDateTime("when", DateTime(77)).Ticks(), 77);
    ASSERT_EQ(log_->Entries().size(), 1u);
    EXPECT_EQ(log_->Entries()[0].level, LogLevel::Error);
    EXPECT_NE(log_->Entries()[0].text.find("\"__when_dt\""), std::string::npos) << log_->Entries()[0].text;
  }
}

TEST_F(PlayerPrefsManagerTest, DeleteAllDeletesNothing) {
  PlayerPrefsManager::SetInt("kit", 1);
  PlayerPrefsManagerCached::SetInt("cached", 2);
  PlayerPrefs::SetInt("game", 3);
  PlayerPrefsManager::DeleteAll();
  PlayerPrefsManagerCached::DeleteAll();
  EXPECT_EQ(PlayerPrefs::GetInt("__kit"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("__cached"), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("game"), 3);
}

// The cache lives for the whole process, so each test below uses keys of its own.
TEST_F(PlayerPrefsManagerTest, CachedBoolKeepsWhatItRead) {
  PlayerPrefs::SetInt("__cachedA", 0);
  // The bool read here, false from the stored 0, is remembered. SetInt changes the store but not
  // that memory, so GetInt gives 1 while GetBool still gives false; SetBool updates both.
  // DeleteKey removes the stored key and leaves the remembered bool, so the last read gives true
  // despite its default of false.
  EXPECT_FALSE(PlayerPrefsManagerCached::GetBool("cachedA", true));
  PlayerPrefsManagerCached::SetInt("cachedA", 1);
  EXPECT_EQ(PlayerPrefsManagerCached::GetInt("cachedA", 0), 1);
  EXPECT_FALSE(PlayerPrefsManagerCached::GetBool("cachedA", true));
  PlayerPrefsManagerCached::SetBool("cachedA", true);
  EXPECT_TRUE(PlayerPrefsManagerCached::GetBool("cachedA", false));
  EXPECT_EQ(PlayerPrefs::GetInt("__cachedA"), 1);
  PlayerPrefsManagerCached::DeleteKey("cachedA");
  EXPECT_FALSE(PlayerPrefsManagerCached::HasKey("cachedA"));
  EXPECT_TRUE(PlayerPrefsManagerCached::GetBool("cachedA", false));
}

TEST_F(PlayerPrefsManagerTest, CachedBoolFirstReadUsesStoreAndDefault) {
  PlayerPrefs::SetInt("__cachedB", 2);
  EXPECT_FALSE(PlayerPrefsManagerCached::GetBool("cachedB", true));
  // With no stored key the default itself is remembered, and it isn't written to the store.
  EXPECT_TRUE(PlayerPrefsManagerCached::GetBool("cachedC", true));
  // Remembered now, whatever default a later call passes.
  EXPECT_TRUE(PlayerPrefsManagerCached::GetBool("cachedC", false));
  EXPECT_FALSE(PlayerPrefs::HasKey("__cachedC"));
  // Separate from the uncached store's view of the same stored key.
  PlayerPrefsManagerCached::SetBool("cachedD", true);
  // Written past the cache: the uncached manager sees this 0, while the cached one still answers
  // with the true it was given.
  PlayerPrefs::SetInt("__cachedD", 0);
  EXPECT_FALSE(PlayerPrefsManager::GetBool("cachedD", true));
  EXPECT_TRUE(PlayerPrefsManagerCached::GetBool("cachedD", false));
}

}  // namespace
}  // namespace sixths
