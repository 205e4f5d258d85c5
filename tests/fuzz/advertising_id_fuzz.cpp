// Writes arbitrary bytes as the advertising-id file and reads it: reading must never crash, an id
// it accepts is well formed, and the file is never changed (a bad file is left for the user).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "platform/sdk/AdvertisingIdFile.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sixths;
  // One file per run, beside the others in the temporary folder; removed after each input, since
  // the fuzzer may end the process without running destructors.
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("sixths-advertising-id-fuzz-" + std::to_string(::getpid()));
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  const auto id = AdvertisingIdFile(file).LoadOrCreate();
  if (id && !AdvertisingIdFile::IsWellFormed(id.Value())) std::abort();
  if (ReadAll(file) != bytes) std::abort();
  (void)AdvertisingIdFile::IsWellFormed(bytes);
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return 0;
}
