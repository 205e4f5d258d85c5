/*
 * Exercises the file that keeps one advertising id as text: making a random id, judging its form,
 * and loading it or creating it on first use. LoadOrCreate writes a new id when there is no file,
 * returns the stored one when it is well formed, and otherwise fails with a message while leaving
 * the content as it was. The cases work on real files in a temporary directory and change
 * permissions to force read and write failures.
 */
#include "platform/sdk/AdvertisingIdFile.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

namespace sixths {
namespace {

namespace fs = std::filesystem;

class AdvertisingIdFileTest : public ::testing::Test {
 protected:
  // The id lies one level down, in a data directory. MadeOnceAndKept doesn't create that directory
  // itself, so the first load must cope with a missing parent.
  [[nodiscard]] fs::path IdPath() const { return dir_.Path() / "data" / AdvertisingIdFile::FILE_NAME; }

  static std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void WriteAll(const fs::path& path, const std::string& text) const {
    // WriteFile gets a path relative to the temporary root, so the full path is cut back first.
    dir_.WriteFile(fs::relative(path, dir_.Path()), text);
  }

  TempDirectory dir_;
};

TEST_F(AdvertisingIdFileTest, NewIdIsRandomVersionFourText) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string id = AdvertisingIdFile::NewId();
    ASSERT_TRUE(AdvertisingIdFile::IsWellFormed(id)) << id;
    // Position 14 opens the third group and holds the version digit. Position 19 opens the fourth
    // group, where the two fixed variant bits leave only 8, 9, a or b.
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    EXPECT_EQ(id.find_first_of("ABCDEF"), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST_F(AdvertisingIdFileTest, WellFormedTable) {
  struct Row {
    const char* text;
    bool expected;
  };
  // Only the form counts: 36 characters, hyphens in four fixed places and hex digits in either
  // case. The second row has version digit 1 and capitals yet passes, so this check is looser than
  // what NewId produces. The rejected rows lack hyphens, have 35 or 37 characters, or hold one
  // wrong character.
  const Row rows[] = {
      {"123e4567-e89b-42d3-a456-426614174000", true},
      {"123E4567-E89B-12D3-A456-426614174000", true},
      {"123e4567e89b42d3a456426614174000", false},
      {"123e4567-e89b-42d3-a456-42661417400", false},
      {"123e4567-e89b-42d3-a456-4266141740000", false},
      {"123e4567-e89b-42d3-a456_426614174000", false},
      {"g23e4567-e89b-42d3-a456-426614174000", false},
      {"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(AdvertisingIdFile::IsWellFormed(row.text), row.expected);
  }
}

TEST_F(AdvertisingIdFileTest, MadeOnceAndKept) {
  const AdvertisingIdFile file(IdPath());
  const auto first = file.LoadOrCreate();
  ASSERT_TRUE(first) << first.ErrorMessage();
  // The line end belongs to the file and not to the returned value.
  EXPECT_EQ(ReadAll(IdPath()), first.Value() + "\n");
  // A second object has nothing in memory from the first, so an equal id must have come from disk.
  const auto second = AdvertisingIdFile(IdPath()).LoadOrCreate();
  ASSERT_TRUE(second) << second.ErrorMessage();
  EXPECT_EQ(second.Value(), first.Value());
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(IdPath().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(AdvertisingIdFileTest, ExistingIdIsReadWithItsLineEnd) {
  // Both characters of the line end are dropped, while the capitals are returned as stored and not
  // lowered.
  WriteAll(IdPath(), "0F0E0D0C-0B0A-4908-8706-050403020100\r\n");
  const auto result = AdvertisingIdFile(IdPath()).LoadOrCreate();
  ASSERT_TRUE(result) << result.ErrorMessage();
  EXPECT_EQ(result.Value(), "0F0E0D0C-0B0A-4908-8706-050403020100");
}

TEST_F(AdvertisingIdFileTest, BadFilesAreErrorsAndLeftUntouched) {
  struct Row {
    const char* name;
    std::string content;
  };
  // The first line of "two ids" would pass by itself, so the whole content has to be judged.
  const Row rows[] = {
      {"empty", ""},
      {"not an id", "hello\n"},
      {"two ids", "123e4567-e89b-42d3-a456-426614174000\n123e4567-e89b-42d3-a456-426614174000\n"},
      {"huge", std::string(100000, 'a')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteAll(IdPath(), row.content);
    const auto result = AdvertisingIdFile(IdPath()).LoadOrCreate();
    EXPECT_FALSE(result);
    // The message must name the file and say what to do, because the bad file stays and the next
    // load fails again.
    EXPECT_NE(result.ErrorMessage().find(IdPath().string()), std::string::npos) << result.ErrorMessage();
    EXPECT_NE(result.ErrorMessage().find("repair or remove it"), std::string::npos) << result.ErrorMessage();
    EXPECT_EQ(ReadAll(IdPath()), row.content);
  }
}

TEST_F(AdvertisingIdFileTest, UnreadableFileIsAnError) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  WriteAll(IdPath(), "123e4567-e89b-42d3-a456-426614174000\n");
  fs::permissions(IdPath(), fs::perms::none);
  const auto result = AdvertisingIdFile(IdPath()).LoadOrCreate();
  EXPECT_FALSE(result);
  EXPECT_NE(result.ErrorMessage().find("cannot read advertising id file"), std::string::npos) << result.ErrorMessage();
  // The file must be readable again before its content can be compared.
  fs::permissions(IdPath(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadAll(IdPath()), "123e4567-e89b-42d3-a456-426614174000\n");
}

TEST_F(AdvertisingIdFileTest, DirectoryInTheWayIsAnError) {
  // This makes a directory at the id file's own path, so it can be neither read nor replaced as a
  // file.
  fs::create_directories(IdPath());
  const auto result = AdvertisingIdFile(IdPath()).LoadOrCreate();
  EXPECT_FALSE(result);
  EXPECT_FALSE(result.ErrorMessage().empty());
  EXPECT_TRUE(fs::is_directory(IdPath()));
}

TEST_F(AdvertisingIdFileTest, UnwritableDataDirectoryIsAnError) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  fs::create_directories(IdPath().parent_path());
  // Read and search rights remain, so the missing file can still be noticed and the failure comes
  // from the write step.
  fs::permissions(IdPath().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  const auto result = AdvertisingIdFile(IdPath()).LoadOrCreate();
  EXPECT_FALSE(result);
  EXPECT_NE(result.ErrorMessage().find("cannot write advertising id file"), std::string::npos) << result.ErrorMessage();
  fs::permissions(IdPath().parent_path(), fs::perms::owner_all);
}

}  // namespace
}  // namespace sixths
