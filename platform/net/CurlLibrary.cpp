#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include <cstdint>
#include <mutex>

#include "platform/engine/SharedLibrary.h"
#include "platform/engine/StartupTrace.h"

namespace sixths {

using SharedLibrary::Find;

namespace {

// OpenSSL's initialisation options (openssl/crypto.h, openssl/ssl.h); stable across its versions.
constexpr std::uint64_t NO_LOAD_CRYPTO_STRINGS = 0x00000001;
constexpr std::uint64_t LOAD_CONFIG = 0x00000040;
constexpr std::uint64_t NO_LOAD_SSL_STRINGS = 0x00100000;

// When libcurl brought OpenSSL in, initialises it first without its error strings: they are about
// 0.6 MiB resident for text that a failed transfer's message then gives as an error code (CurlTransfer
// names the failure beside it). Each part of OpenSSL's set-up runs once, so libcurl's own call in
// curl_global_init finds it done. The system configuration is still read: it may set TLS policy.
// A libcurl built on another TLS library has no libssl in the process.
void StartOpenSslWithoutErrorStrings() {
  void* ssl = dlopen("libssl.so.3", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (ssl == nullptr) return;
  using InitSsl = int (*)(std::uint64_t, const void*);
  if (auto init = reinterpret_cast<InitSsl>(dlsym(ssl, "OPENSSL_init_ssl"))) {
    init(NO_LOAD_SSL_STRINGS | NO_LOAD_CRYPTO_STRINGS | LOAD_CONFIG, nullptr);
  }
  dlclose(ssl);
}

}  // namespace

bool CurlLibrary::Open(const char* fileName, std::string& error) {
  void* handle = SharedLibrary::Open(fileName, error);
  if (handle == nullptr) return false;
  std::string missing;
  Find(handle, "curl_global_init", global_init, missing);
  Find(handle, "curl_easy_init", easy_init, missing);
  Find(handle, "curl_easy_cleanup", easy_cleanup, missing);
  Find(handle, "curl_easy_setopt", easy_setopt, missing);
  Find(handle, "curl_easy_getinfo", easy_getinfo, missing);
  Find(handle, "curl_easy_perform", easy_perform, missing);
  Find(handle, "curl_easy_strerror", easy_strerror, missing);
  Find(handle, "curl_slist_append", slist_append, missing);
  Find(handle, "curl_slist_free_all", slist_free_all, missing);
  Find(handle, "curl_multi_init", multi_init, missing);
  Find(handle, "curl_multi_cleanup", multi_cleanup, missing);
  Find(handle, "curl_multi_setopt", multi_setopt, missing);
  Find(handle, "curl_multi_add_handle", multi_add_handle, missing);
  Find(handle, "curl_multi_remove_handle", multi_remove_handle, missing);
  Find(handle, "curl_multi_perform", multi_perform, missing);
  Find(handle, "curl_multi_poll", multi_poll, missing);
  Find(handle, "curl_multi_wakeup", multi_wakeup, missing);
  Find(handle, "curl_multi_info_read", multi_info_read, missing);
  if (!missing.empty()) {
    error = std::string(fileName) + " has no " + missing + " (libcurl 7.68 or later is needed)";
    SharedLibrary::Close(handle);
    *this = CurlLibrary{};
    return false;
  }
  StartOpenSslWithoutErrorStrings();
  if (const CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    error = std::string("cannot start ") + fileName + " (curl_global_init failed with code " +
            std::to_string(static_cast<int>(code)) + ")";
    return false;
  }
  // Never unloaded: libcurl and its TLS library keep process-wide state.
  return true;
}

const CurlLibrary* CurlLibrary::Get(std::string* error) {
  static std::once_flag once;
  static CurlLibrary library;
  static std::string loadError;
  // Concurrent first callers block here until the load ends, so the lines after it read both
  // statics without a lock.
  std::call_once(once, [] {
    // An empty loadError means success below, so a failure without a reason gets a general text.
    if (!library.Open(FILE_NAME, loadError) && loadError.empty()) loadError = "cannot load libcurl";
    StartupTrace::Mark("HTTP library loaded, off the main thread");
  });
  if (!loadError.empty()) {
    if (error) *error = loadError;
    return nullptr;
  }
  return &library;
}

}  // namespace sixths
