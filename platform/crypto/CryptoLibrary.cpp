/*
 * Loads the cryptography library at run time and looks its functions up by name into function
 * pointers. Get runs Open once, on the first call from any thread; later calls return the same
 * instance or the same remembered error without trying again.
 */
#include "platform/crypto/CryptoLibrary.h"

#include <mutex>

#include "platform/engine/SharedLibrary.h"

namespace sixths {

using SharedLibrary::Find;

bool CryptoLibrary::Open(const char* fileName, std::string& error) {
  void* handle = SharedLibrary::Open(fileName, error);
  if (handle == nullptr) return false;
  std::string missing;
  Find(handle, "EVP_Digest", Digest, missing);
  Find(handle, "EVP_sha256", Sha256, missing);
  Find(handle, "EVP_md5", Md5, missing);
  Find(handle, "EVP_aes_256_cbc", Aes256Cbc, missing);
  Find(handle, "EVP_CIPHER_CTX_new", CipherContextNew, missing);
  Find(handle, "EVP_CIPHER_CTX_free", CipherContextFree, missing);
  Find(handle, "EVP_EncryptInit_ex", EncryptInit, missing);
  Find(handle, "EVP_EncryptUpdate", EncryptUpdate, missing);
  Find(handle, "EVP_EncryptFinal_ex", EncryptFinal, missing);
  Find(handle, "EVP_DecryptInit_ex", DecryptInit, missing);
  Find(handle, "EVP_DecryptUpdate", DecryptUpdate, missing);
  Find(handle, "EVP_DecryptFinal_ex", DecryptFinal, missing);
  Find(handle, "ERR_clear_error", ClearErrors, missing);
  if (!missing.empty()) {
    error = std::string(fileName) + " has no " + missing;
    // The pointers found so far would lead into an unloaded library, so they are reset together
    // with the close.
    SharedLibrary::Close(handle);
    *this = CryptoLibrary{};
    return false;
  }
  // The handle stays open on success, because the pointers are valid only while the library is
  // loaded.
  return true;
}

const CryptoLibrary* CryptoLibrary::Get(std::string* error) {
  static std::once_flag once;
  static CryptoLibrary library;
  static std::string loadError;
  std::call_once(once, [] {
    // An empty loadError means success below, so a failure that came without a text gets one here.
    if (!library.Open(FILE_NAME, loadError) && loadError.empty()) loadError = "cannot load the cryptography library";
  });
  if (!loadError.empty()) {
    if (error) *error = loadError;
    return nullptr;
  }
  return &library;
}

}  // namespace sixths
