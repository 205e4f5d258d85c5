/*
 * Checks how kit.passDefault gets into the settings, once from the shipped file through Load and
 * twice from short inline texts through Parse.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Settings.h"
#include "kit/core/CryptographyHelper.h"

namespace sixths {
namespace {

TEST(KitSettingsTest, ShippedSettingsCarryTheDefaultPassPhrase) {
  const auto settings = Settings::Load(std::string(SIXTHS_SOURCE_DIR) + "/config/settings.json");
  ASSERT_TRUE(settings.Ok()) << settings.ErrorMessage();
  EXPECT_EQ(settings.Value().kit.passDefault.size(), CryptographyHelper::PASS_DEFAULT_LENGTH);
}

TEST(KitSettingsTest, PassDefaultIsOptionalAndMustBeText) {
  const auto absent = Settings::Parse("{}", "s.json");
  ASSERT_TRUE(absent.Ok());
  EXPECT_EQ(absent.Value().kit.passDefault, "");
  // A wrong type fails the parse, and the message must begin with the name handed to Parse.
  const auto wrong = Settings::Parse(R"({"kit": {"passDefault": 5}})", "s.json");
  ASSERT_FALSE(wrong.Ok());
  EXPECT_EQ(wrong.ErrorMessage().rfind("s.json: kit.passDefault: expected a text", 0), 0u) << wrong.ErrorMessage();
}

}  // namespace
}  // namespace sixths
