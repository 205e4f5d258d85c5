#include "support/TestCertificate.h"

#include <fmt/format.h>

#include <cstdlib>

namespace sixths::test {

std::optional<TestCertificate> TestCertificate::Make(const std::filesystem::path& folder) {
  TestCertificate made{folder / "cert.pem", folder / "key.pem"};
  // An elliptic-curve key: made in milliseconds, where RSA takes a noticeable part of a second.
  const std::string command = fmt::format(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout '{}' -out '{}' >/dev/null 2>&1",
      made.key.string(), made.certificate.string());
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return made;
}

}  // namespace sixths::test
