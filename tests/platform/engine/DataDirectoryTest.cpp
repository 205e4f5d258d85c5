#include "platform/engine/DataDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"

namespace sixths {
namespace {

using test::ScopedEnv;

TEST(DataDirectoryTest, DefaultFollowsXdgDataHomeOnlyWhenAbsolute) {
  ScopedEnv xdg("XDG_DATA_HOME");
  ScopedEnv home("HOME");
  ::setenv("HOME", "/home/player", 1);
  struct Row {
    std::optional<std::string> xdgDataHome;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {std::nullopt, "/home/player/.local/share/sixths"},
      {"", "/home/player/.local/share/sixths"},
      {"relative/dir", "/home/player/.local/share/sixths"},
      {"/srv/data", "/srv/data/sixths"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xdgDataHome.value_or("(unset)"));
    if (row.xdgDataHome) {
      ::setenv("XDG_DATA_HOME", row.xdgDataHome->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(DataDirectory::Default().string(), row.expected);
    EXPECT_EQ(DataDirectory::Get().string(), row.expected);
  }
  DataDirectory::Set("/tmp/chosen");
  EXPECT_EQ(DataDirectory::Get().string(), "/tmp/chosen");
  DataDirectory::Reset();
  EXPECT_EQ(DataDirectory::Get().string(), "/srv/data/sixths");
}

}  // namespace
}  // namespace sixths
