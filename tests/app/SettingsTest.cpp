/*
 * Feeds settings text and files to the parser and checks the values read, the exact place or key
 * named in each error, and the log lines for unknown keys. Parse works on text with a name used in
 * messages, Load works on a file, and FindDefaultFile chooses which file that is. A wrong value
 * fails the whole parse, whereas an unknown key is only logged. The log sink is attached around
 * each test, so its lines belong to that test alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "platform/engine/Debug.h"
#include "support/TempDirectory.h"

namespace sixths {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { Debug::AddSink(log_); }
  void TearDown() override { Debug::RemoveSink(log_); }

  std::shared_ptr<MemoryLogSink> log_ = std::make_shared<MemoryLogSink>();
};

TEST_F(SettingsTest, SyntaxErrorNamesFileLineAndColumn) {
  struct Row {
    const char* text;
    const char* position;
  };
  const Row rows[] = {
      {"", "s.json:1:1:"},
      {"{", "s.json:1:2:"},
      {"{\n  \"runtime\": {\n    \"framesPerSecond\": 60,\n  }\n}", "s.json:4:3:"},
      {"{\n  \"a\": tru\n}", "s.json:2:11:"},
      {"{\"é\": x}", "s.json:1:7:"},
      {"{}\n{}", "s.json:2:1:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto parsed = Settings::Parse(row.text, "s.json");
    ASSERT_FALSE(parsed);
    // rfind from position 0 matches only at the start, so this is a test that the message begins
    // with the position.
    EXPECT_EQ(parsed.ErrorMessage().rfind(row.position, 0), 0u) << parsed.ErrorMessage();
    // The JSON library's own exception tag must not reach the player.
    EXPECT_EQ(parsed.ErrorMessage().find("json.exception"), std::string::npos) << parsed.ErrorMessage();
  }
}

// Found by the settings fuzz target: a number beyond every reading ended the game with an uncaught
// parser exception instead of an error naming the file.
TEST_F(SettingsTest, ANumberTooLargeToReadIsAnError) {
  // These are well-formed JSON but lie beyond the range of a double, about 1.8e308. The last is
  // also not an object, yet the number is what gets reported.
  for (const char* text : {"2E992", "{\"runtime\": {\"framesPerSecond\": 1e999}}", "[-1e400]"}) {
    SCOPED_TRACE(text);
    const auto parsed = Settings::Parse(text, "s.json");
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.ErrorMessage(), "s.json: a number is too large to read");
  }
}

// A syntax error inside a text (such as the pass phrase) names the place, never the text read.
TEST_F(SettingsTest, SyntaxErrorDoesNotQuoteTheText) {
  const std::string phrase = "correct horse battery";
  // Each text breaks after the phrase has been read: a raw control character, a missing closing
  // quote, an unknown escape and a second text without a comma between.
  const std::string texts[] = {
      "{\"kit\": {\"passDefault\": \"" + phrase + "\x01staple\"}}",
      "{\"kit\": {\"passDefault\": \"" + phrase + "}",
      "{\"kit\": {\"passDefault\": \"" + phrase + "\\q\"}}",
      "{\"kit\": {\"passDefault\": \"" + phrase + "\" \"x\"}}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const auto parsed = Settings::Parse(text, "s.json");
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.ErrorMessage().rfind("s.json:1:", 0), 0u) << parsed.ErrorMessage();
    EXPECT_EQ(parsed.ErrorMessage().find("horse"), std::string::npos) << parsed.ErrorMessage();
    // The JSON library's messages quote the input after these words, so they must be gone as well.
    EXPECT_EQ(parsed.ErrorMessage().find("last read"), std::string::npos) << parsed.ErrorMessage();
  }
}

TEST_F(SettingsTest, WrongValuesNameTheKey) {
  struct Row {
    const char* text;
    const char* message;
  };
  // Each row has one thing wrong. Numbers are not converted from texts or rounded, and 0 and 1001
  // lie just outside the two ends of the range. A width without a height is reported under the
  // missing key. The too-large width comes with a height, so that its range is what fails.
  const Row rows[] = {
      {"[]", "s.json: the settings must be one JSON object"},
      {R"({"runtime": 5})", "s.json: runtime: expected an object"},
      {R"({"runtime": {"framesPerSecond": "60"}})", "s.json: runtime.framesPerSecond: expected a whole number"},
      {R"({"runtime": {"framesPerSecond": 2.5}})", "s.json: runtime.framesPerSecond: expected a whole number"},
      // Beyond 32 bits the message still gives the setting's own range, not the type's.
      {R"({"runtime": {"framesPerSecond": 5000000000}})", "s.json: runtime.framesPerSecond: must be from 1 to 1000"},
      {R"({"runtime": {"framesPerSecond": -99999999999}})", "s.json: runtime.framesPerSecond: must be from 1 to 1000"},
      {R"({"runtime": {"framesPerSecond": 1001}})", "s.json: runtime.framesPerSecond: must be from 1 to 1000"},
      {R"({"servers": {"embedded": {"port": 70000}}})", "s.json: servers.embedded.port: must be from 0 to 65535"},
      {R"({"window": {"width": 99999999999, "height": 10}})", "s.json: window.width: must be from 0 to"},
      {R"({"runtime": {"framesPerSecond": 0}})", "s.json: runtime.framesPerSecond: must be from 1 to 1000"},
      {R"({"window": {"renderer": "vulkan"}})", "s.json: window.renderer: must be \"automatic\", \"software\" or \"accelerated\""},
      {R"({"window": {"haptics": "buzz"}})", "s.json: window.haptics: must be"},
      {R"({"window": {"width": 500}})", "s.json: window.height: give both width and height, or neither"},
      {R"({"window": {"safeArea": {"top": -1}}})", "s.json: window.safeArea.top: must be 0 or more pixels"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto parsed = Settings::Parse(row.text, "s.json");
    ASSERT_FALSE(parsed);
    // Only the start is compared, which lets some rows leave out the rest of the message.
    EXPECT_EQ(parsed.ErrorMessage().rfind(row.message, 0), 0u) << parsed.ErrorMessage();
  }
}

TEST_F(SettingsTest, UnknownKeysAreLoggedWithTheirPath) {
  const auto parsed = Settings::Parse(R"({"runtime": {"framesPerSecond": 30, "fps": 1}, "extra": {"a": 1}})", "s.json");
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  EXPECT_EQ(parsed.Value().runtime.framesPerSecond, 30);
  // The key inside runtime gets its full path. An unknown object is reported once, without a
  // further line for the key inside it.
  const std::vector<std::string> expected = {"s.json: unknown key 'runtime.fps' is ignored",
                                             "s.json: unknown key 'extra' is ignored"};
  EXPECT_EQ(log_->Lines(), expected);
}

// A record of the kind later sections hold: nested objects and lists of them.
struct Unit {
  std::string id;
  // Stays in force when the record has no weight.
  double weight = 1.0;
  // The reader calls this for each record in a list, so a type becomes readable by having a Read
  // of this form.
  void Read(SettingsReader& reader) {
    reader.Read("id", id);
    reader.Read("weight", weight);
  }
};
struct Units {
  std::vector<Unit> units;
  std::vector<std::string> names;
  bool enabled = false;
  void Read(SettingsReader& reader) {
    reader.Read("units", units);
    reader.Read("names", names);
    reader.Read("enabled", enabled);
  }
};

TEST_F(SettingsTest, ReaderHandlesNestedRecordsAndLists) {
  // The first unit leaves out its weight, and the second has a whole number for it and a key that
  // nobody reads.
  const auto document = nlohmann::json::parse(
      R"({"units": [{"id": "a"}, {"id": "b", "weight": 2, "colour": "red"}], "names": ["x", "y"], "enabled": true})");
  auto findings = std::make_shared<SettingsReader::Findings>();
  Units read;
  {
    // "ads" is the path put before every key in the findings. The reader is gone before the
    // findings are examined; they are shared so that they outlive it.
    SettingsReader reader(document, "ads", findings);
    read.Read(reader);
  }
  EXPECT_TRUE(findings->error.empty()) << findings->error;
  ASSERT_EQ(read.units.size(), 2u);
  EXPECT_EQ(read.units[0].weight, 1.0);
  EXPECT_EQ(read.units[1].id, "b");
  // A whole number is accepted where a fraction may stand.
  EXPECT_EQ(read.units[1].weight, 2.0);
  EXPECT_EQ(read.names, (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(read.enabled);
  EXPECT_EQ(findings->unknownKeys, std::vector<std::string>{"ads.units[1].colour"});

  // Only the second unit is wrong, so the index in the path shows which record to look at.
  const auto bad = nlohmann::json::parse(R"({"units": [{"id": "a"}, {"id": 7}]})");
  auto badFindings = std::make_shared<SettingsReader::Findings>();
  {
    SettingsReader reader(bad, "ads", badFindings);
    Units ignored;
    ignored.Read(reader);
  }
  EXPECT_EQ(badFindings->error, "ads.units[1].id: expected a text");
}

TEST_F(SettingsTest, ShippedFileLoadsCleanly) {
  const auto file = Settings::DefaultFile();
  ASSERT_TRUE(file) << file.ErrorMessage();
  const auto loaded = Settings::Load(file.Value());
  ASSERT_TRUE(loaded) << loaded.ErrorMessage();
  // Any log line here would mean a complaint, such as a shipped key that the program does not
  // know. The front line is fetched only when the check fails, so an empty list is not touched.
  EXPECT_TRUE(log_->Lines().empty()) << log_->Lines().front();
}

TEST_F(SettingsTest, MissingFileIsAnErrorNamingIt) {
  TempDirectory dir;
  // The second path is the folder itself: it exists but cannot be read as a file, and it must give
  // the same error.
  for (const auto& file : {dir.Path() / "absent.json", dir.Path()}) {
    SCOPED_TRACE(file.string());
    const auto loaded = Settings::Load(file);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.ErrorMessage().rfind(file.string() + ": cannot read", 0), 0u) << loaded.ErrorMessage();
  }
}

TEST_F(SettingsTest, DefaultFileIsLookedForBesideTheProgramThenInTheInstalledTreeThenTheSources) {
  struct Row {
    const char* name;
    std::vector<std::string> present;  // settings files that exist, relative to the temp folder
    std::string found;                 // empty: none
  };
  // Each row takes away the place that won in the row before, which shows the order of the search
  // as well as the places.
  const Row rows[] = {
      {"build tree", {"bin/config", "share/sixths/config", "source"}, "bin/config"},
      {"installed tree", {"share/sixths/config", "source"}, "share/sixths/config"},
      {"only the sources", {"source"}, "source"},
      {"nowhere", {}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDirectory dir;
    // The program's folder exists in every row, even where no settings lie beside it.
    std::filesystem::create_directories(dir.Path() / "bin");
    for (const auto& folder : row.present) {
      std::filesystem::create_directories(dir.Path() / folder);
      std::ofstream(dir.Path() / folder / "settings.json") << "{}";
    }
    // The installed tree is found from the program's folder, by way of its parent: bin leads to
    // share/sixths/config. The source folder is passed as it is and holds the file directly.
    const auto found = Settings::FindDefaultFile(dir.Path() / "bin", dir.Path() / "source");
    if (row.found.empty()) {
      ASSERT_FALSE(found);
      // When nothing is found, the error must list all three places with their full paths.
      for (const char* place : {"bin/config/settings.json", "share/sixths/config/settings.json", "source/settings.json"}) {
        EXPECT_NE(found.ErrorMessage().find((dir.Path() / place).string()), std::string::npos) << found.ErrorMessage();
      }
    } else {
      ASSERT_TRUE(found) << found.ErrorMessage();
      EXPECT_EQ(found.Value(), dir.Path() / row.found / "settings.json");
    }
  }
}

}  // namespace
}  // namespace sixths
