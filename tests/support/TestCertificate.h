// A self-signed certificate for 127.0.0.1, made afresh for a test run with the openssl tool, so that
// no key is ever shared or reused. Tests serve HTTPS with it and trust it as the only extra authority.
#pragma once

#include <filesystem>
#include <optional>

namespace sixths::test {

struct TestCertificate {
  std::filesystem::path certificate;
  std::filesystem::path key;

  // Writes cert.pem and key.pem into `folder`; nullopt when the tool is missing or fails.
  [[nodiscard]] static std::optional<TestCertificate> Make(const std::filesystem::path& folder);
};

}  // namespace sixths::test
