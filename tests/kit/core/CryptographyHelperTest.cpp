/*
 * Checks the helper's encryption, hashing and Base64 text against fixed answers and against the
 * openssl command-line tool. OpensslTool puts texts and pass phrases into files in a temporary
 * directory, has openssl hash the pass phrase into a key, and runs the cipher through RunShell.
 * The cipher tests compare both directions, feed in broken input, and call from several threads at
 * once. The default pass phrase is static state of the helper, set before the one-argument forms
 * are called.
 */
#include "kit/core/CryptographyHelper.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace sixths {
namespace {

namespace fs = std::filesystem;

// Runs a shell command line and returns what it wrote to standard output, or fails the test.
std::string RunShell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run: " << command;
    return out;
  }
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return out;
}

// Drives the openssl command-line tool with the key derived by the tool itself from the pass phrase,
// so that both the cipher and the key derivation are checked independently.
class OpensslTool {
 public:
  // The process id keeps test processes running at the same time out of each other's files.
  OpensslTool() : dir_(fs::temp_directory_path() / ("sixths-crypto-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~OpensslTool() { fs::remove_all(dir_); }

  std::string Encrypt(const std::string& plain, const std::string& pass) {
    Write("plain", plain);
    return RunShell(Enc("", pass, "plain"));
  }
  std::string Decrypt(const std::string& base64, const std::string& pass) {
    Write("cipher", base64);
    return RunShell(Enc("-d", pass, "cipher"));
  }

 private:
  // Builds the cipher command without running it. The key is the SHA-256 of the raw bytes of the
  // pass phrase, which go through a file so that quotes, $ and & in it don't reach the shell. cut
  // keeps the 64 hex digits in front of the file name, and substr drops the line break after them.
  // -A keeps the Base64 on one line.
  std::string Enc(const std::string& direction, const std::string& pass, const std::string& input) {
    Write("pass", pass);
    const std::string keyHex = RunShell("openssl dgst -sha256 -r '" + Path("pass") + "' | cut -c1-64");
    return "openssl enc -aes-256-cbc " + direction + " -base64 -A -K " + keyHex.substr(0, 64) +
           " -iv 00000000000000000000000000000000 -in '" + Path(input) + "'";
  }
  void Write(const std::string& name, const std::string& content) {
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before a command reads the file.
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// Lengths lie around the 16-byte block: 16 bytes get a further block of padding and become 32, and
// 33 bytes become 48. The last text mixes two-, three- and four-byte UTF-8 characters; its literal
// is split because the e would otherwise be read as another hex digit of \x9f.
const std::vector<std::string> PLAIN_TEXTS = {
    "",
    "a",
    "Hello, world!",
    "exactly16bytes!!",
    std::string(33, 'x'),
    "Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93 \xf0\x9f\x8e\xb2",
};
const std::vector<std::string> PASS_PHRASES = {"pass", "p4$$ w0rd \"with\" 'quotes' & \xc3\xa9"};

TEST(CryptographyHelperTest, InteroperatesWithOpensslBothWays) {
  OpensslTool openssl;
  for (const std::string& pass : PASS_PHRASES) {
    for (const std::string& plain : PLAIN_TEXTS) {
      SCOPED_TRACE("pass '" + pass + "', text '" + plain + "'");
      auto ours = CryptographyHelper::EncryptString(plain, pass);
      ASSERT_TRUE(ours.Ok()) << ours.ErrorMessage();
      EXPECT_EQ(openssl.Decrypt(ours.Value(), pass), plain);

      const std::string theirs = openssl.Encrypt(plain, pass);
      EXPECT_EQ(theirs, ours.Value()) << "fixed IV: equal texts give equal cipher texts";
      auto back = CryptographyHelper::DecryptString(theirs, pass);
      ASSERT_TRUE(back.Ok()) << back.ErrorMessage();
      EXPECT_EQ(back.Value(), plain);
    }
  }
}

TEST(CryptographyHelperTest, EmptyTextIsOneBlockOfPadding) {
  auto encrypted = CryptographyHelper::EncryptString("", "pass");
  ASSERT_TRUE(encrypted.Ok());
  // Padding fills the block to 16 bytes. Base64 turns the first 15 into 20 characters and the last
  // one into four, two of them =.
  EXPECT_EQ(encrypted.Value().size(), 24u);
  EXPECT_EQ(encrypted.Value().substr(22), "==");
  auto decrypted = CryptographyHelper::DecryptString(encrypted.Value(), "pass");
  ASSERT_TRUE(decrypted.Ok());
  EXPECT_EQ(decrypted.Value(), "");
}

TEST(CryptographyHelperTest, BadCipherTextsFailClearlyAndLeaveTheCipherUsable) {
  // These 44 bytes, padded to 48, give 64 Base64 characters without =. The rows below rely on
  // that: 20 characters plus eight As decode to 21 bytes, and replacing the last four characters
  // damages the last three bytes of the last block.
  const std::string secret = "secret message, long enough for three blocks";
  auto good = CryptographyHelper::EncryptString(secret, "right");
  ASSERT_TRUE(good.Ok());
  struct Row {
    std::string name;
    std::string cipherText;
    std::string password;
    std::string errorPart;
  };
  const std::vector<Row> rows = {
      {"not base64", "%%%%", "right", "not Base64"},
      {"base64 with a line break", good.Value() + "\n", "right", "not Base64"},
      {"url-safe alphabet", "-_-_", "right", "not Base64"},
      {"empty", "", "right", "not a whole number"},
      {"15 bytes", "AAAAAAAAAAAAAAAAAAAA", "right", "not a whole number"},
      {"21 bytes", good.Value().substr(0, 20) + "AAAAAAAA", "right", "not a whole number"},
      {"another pass phrase", good.Value(), "wrong", "another pass phrase"},
      {"another pass phrase 2", good.Value(), "Right", "another pass phrase"},
      {"another pass phrase 3", good.Value(), "", "another pass phrase"},
      {"damaged last block", good.Value().substr(0, 60) + "AAAA", "right", "another pass phrase"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto result = CryptographyHelper::DecryptString(row.cipherText, row.password);
    ASSERT_FALSE(result.Ok());
    EXPECT_NE(result.ErrorMessage().find(row.errorPart), std::string::npos) << result.ErrorMessage();
    auto again = CryptographyHelper::DecryptString(good.Value(), "right");
    ASSERT_TRUE(again.Ok()) << again.ErrorMessage();
    EXPECT_EQ(again.Value(), secret);
  }
}

TEST(CryptographyHelperTest, DefaultPassPhraseDrivesTheOneArgumentForms) {
  const std::string passDefault = "0123456789abcdefghijklmnopqrstuvw";
  ASSERT_EQ(passDefault.size(), CryptographyHelper::PASS_DEFAULT_LENGTH);
  CryptographyHelper::SetPassDefault(passDefault);
  auto viaDefault = CryptographyHelper::Encrypt("text");
  auto explicitPass = CryptographyHelper::EncryptString("text", passDefault);
  ASSERT_TRUE(viaDefault.Ok() && explicitPass.Ok());
  EXPECT_EQ(viaDefault.Value(), explicitPass.Value());
  EXPECT_EQ(CryptographyHelper::EncryptString("text").Value(), explicitPass.Value());
  EXPECT_EQ(CryptographyHelper::Decrypt(viaDefault.Value()).Value(), "text");
  EXPECT_EQ(CryptographyHelper::DecryptString(viaDefault.Value()).Value(), "text");
}

TEST(CryptographyHelperTest, ToBase64ReplacesOnlyTheSlash) {
  struct Row {
    std::string text;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"", ""},
      {"???", "Pz8-"},            // standard: Pz8/
      {"?>?~", "Pz4-fg=="},       // standard: Pz4/fg==
      {"~~~", "fn5+"},            // "+" stays
      {"hello", "aGVsbG8="},      // no "/" in the standard encoding: unchanged
      {"\xc3\xbf\xc3\xbf?", "w7-Dvz8="},  // UTF-8 bytes; standard: w7/Dvz8=
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(CryptographyHelper::ToBase64(row.text), row.expected);
  }
}

TEST(CryptographyHelperTest, Md5IsUpperCaseHexOfTheAsciiForm) {
  struct Row {
    std::string name;
    std::string input;
    std::string expected;
  };
  // Characters beyond ASCII are hashed as ?, one for each UTF-16 unit, so the four-byte character
  // counts as two. These rows take their expected hash from the helper itself; the literal hash of
  // ? below ties them to a fixed value.
  const std::vector<Row> rows = {
      {"no bytes", "", "D41D8CD98F00B204E9800998ECF8427E"},
      {"abc", "abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"two-byte character as ?", "\xc3\xa9", CryptographyHelper::CalculateMD5Hash("?")},
      {"astral character as ??", "\xf0\x9f\x8e\xb2", CryptographyHelper::CalculateMD5Hash("??")},
      {"stray byte as ?", "a\xff", CryptographyHelper::CalculateMD5Hash("a?")},
  };
  EXPECT_EQ(CryptographyHelper::CalculateMD5Hash("?"), "D1457B72C3FB323A2671125AEF3EAB5D");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CryptographyHelper::CalculateMD5Hash(row.input), row.expected);
  }
  // 0x00 and 0x0a show that a byte below 16 keeps its leading zero.
  const std::array<std::uint8_t, 3> bytes = {0x00, 0x0a, 0xff};
  EXPECT_EQ(CryptographyHelper::StringComposer(bytes), "000AFF");
}

// Callers on several threads share the helper; each gets its own correct answers.
TEST(CryptographyHelperThreadTest, ConcurrentCallersGetCorrectResults) {
  std::vector<std::thread> threads;
  // Threads write to separate elements and are joined before the results are read, so no lock is
  // needed.
  std::array<bool, 4> ok{};
  for (std::size_t t = 0; t < ok.size(); ++t) {
    threads.emplace_back([t, &ok] {
      bool allGood = true;
      for (int i = 0; i < 50; ++i) {
        // Threads at the same i use different pass phrases, numbers 0, 1, 2 and 0 for i = 0, so a
        // key mixed up between calls would show as a wrong text.
        const std::string pass = "pass" + std::to_string((t + i) % 3);
        const std::string text = "text " + std::to_string(t) + "/" + std::to_string(i);
        auto encrypted = CryptographyHelper::EncryptString(text, pass);
        auto decrypted = CryptographyHelper::DecryptString(encrypted.Value(), pass);
        allGood = allGood && decrypted.Ok() && decrypted.Value() == text;
      }
      ok[t] = allGood;
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t t = 0; t < ok.size(); ++t) EXPECT_TRUE(ok[t]) << "thread " << t;
}

}  // namespace
}  // namespace sixths
