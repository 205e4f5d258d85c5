/*
 * Checks that libcurl's functions are looked up in a shared library at run time, and that a failed
 * Open reports its reason and leaves the function pointers null.
 */
#include "platform/net/CurlLibrary.h"

#include <gtest/gtest.h>

namespace sixths {
namespace {

TEST(CurlLibraryTest, LoadedOnceWithEveryFunction) {
  std::string error;
  const CurlLibrary* curl = CurlLibrary::Get(&error);
  ASSERT_NE(curl, nullptr) << error;
  EXPECT_NE(curl->easy_init, nullptr);
  EXPECT_NE(curl->multi_wakeup, nullptr);
  EXPECT_EQ(CurlLibrary::Get(), curl);
}

TEST(CurlLibraryTest, ALibraryThatCannotBeLoadedOrLacksAFunctionIsNamed) {
  // The first row fails at loading the file; the second loads zlib and fails at looking up a curl
  // function.
  const struct {
    const char* file;
    const char* says;
  } rows[] = {
      {"libno-such-curl.so.4", "cannot load libno-such-curl.so.4"},
      {"libz.so.1", "libz.so.1 has no curl_global_init"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    CurlLibrary library;
    std::string error;
    EXPECT_FALSE(library.Open(row.file, error));
    EXPECT_NE(error.find(row.says), std::string::npos) << error;
    EXPECT_EQ(library.easy_init, nullptr);
  }
}

}  // namespace
}  // namespace sixths
