// The platform's cryptography library (libcrypto), loaded at run time the first time a digest or a
// cipher is needed rather than by the dynamic linker at start-up: nothing on the way to the first
// frame uses it, and linked normally its relocations and pages cost every start about 2 ms and
// 1.5 MiB. Loaded once, on whichever thread asks first; never unloaded.
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>

#include <string>

namespace sixths {

struct CryptoLibrary {
  static constexpr const char* FILE_NAME = "libcrypto.so.3";

  // The loaded library, or nullptr when it cannot be loaded (the reason in `error`, if given).
  // Thread safe.
  [[nodiscard]] static const CryptoLibrary* Get(std::string* error = nullptr);
  // Loads `fileName`: false with the reason in `error` when the file cannot be loaded or lacks a
  // function. Get() does this once, for FILE_NAME.
  [[nodiscard]] bool Open(const char* fileName, std::string& error);

  decltype(&::EVP_Digest) Digest = nullptr;
  decltype(&::EVP_sha256) Sha256 = nullptr;
  decltype(&::EVP_md5) Md5 = nullptr;
  decltype(&::EVP_aes_256_cbc) Aes256Cbc = nullptr;
  decltype(&::EVP_CIPHER_CTX_new) CipherContextNew = nullptr;
  decltype(&::EVP_CIPHER_CTX_free) CipherContextFree = nullptr;
  decltype(&::EVP_EncryptInit_ex) EncryptInit = nullptr;
  decltype(&::EVP_EncryptUpdate) EncryptUpdate = nullptr;
  decltype(&::EVP_EncryptFinal_ex) EncryptFinal = nullptr;
  decltype(&::EVP_DecryptInit_ex) DecryptInit = nullptr;
  decltype(&::EVP_DecryptUpdate) DecryptUpdate = nullptr;
  decltype(&::EVP_DecryptFinal_ex) DecryptFinal = nullptr;
  decltype(&::ERR_clear_error) ClearErrors = nullptr;
};

}  // namespace sixths
