/*
 * Keeps two cipher contexts, one per direction, which Create keys once and each Encrypt or Decrypt
 * call rewinds to the stored IV. A call then runs the library's update and final steps in that
 * order, the final step writing directly behind what the update wrote. The library is reached
 * through CryptoLibrary's function pointers, and failures come back as Error values. Decrypted
 * bytes stay in a WipedBuffer until the final step has accepted the padding.
 */
#include "platform/crypto/AesCbcCipher.h"

#include <climits>
#include <string>

#include <fmt/format.h>

#include "platform/crypto/CryptoLibrary.h"
#include "platform/crypto/SecureMemory.h"

namespace sixths {

// Owns both contexts through raw pointers, so copying is off: two owners would free them twice.
// The pointers start as null, which lets the destructor run after a half-finished Create, because
// the library's free function ignores null.
struct AesCbcCipher::Contexts {
  explicit Contexts(const CryptoLibrary& library) : lib(library) {}
  ~Contexts() {
    // Freeing a context also wipes the key schedule held in it.
    lib.CipherContextFree(encrypt);
    lib.CipherContextFree(decrypt);
  }
  Contexts(const Contexts&) = delete;
  Contexts& operator=(const Contexts&) = delete;

  const CryptoLibrary& lib;
  EVP_CIPHER_CTX* encrypt = nullptr;
  EVP_CIPHER_CTX* decrypt = nullptr;
  Iv iv{};
};

namespace {

// Leaves no stale entries on this thread's library error queue for unrelated code to find.
Error LibraryError(const CryptoLibrary& library, const char* what) {
  library.ClearErrors();
  return Error{fmt::format("AES-256-CBC: {}", what)};
}

// A buffer for decrypted bytes that is wiped whenever it is dropped without being handed out.
class WipedBuffer {
 public:
  explicit WipedBuffer(std::size_t size) : bytes_(size) {}
  ~WipedBuffer() { SecureMemory::Wipe(bytes_.data(), bytes_.size()); }
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;
  std::uint8_t* Data() { return bytes_.data(); }
  // Needs a size no larger than the buffer. The tail is wiped before the resize, which shrinks in
  // place and leaves no second copy. The move empties bytes_, so the destructor then has nothing
  // to wipe.
  std::vector<std::uint8_t> Release(std::size_t size) {
    SecureMemory::Wipe(bytes_.data() + size, bytes_.size() - size);
    bytes_.resize(size);
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

AesCbcCipher::AesCbcCipher(std::unique_ptr<Contexts> contexts) : contexts_(std::move(contexts)) {}

// Defined here because unique_ptr needs the complete Contexts to delete it, and the header only
// declares that type.
AesCbcCipher::~AesCbcCipher() = default;

Result<std::unique_ptr<AesCbcCipher>> AesCbcCipher::Create(const Key& key, const Iv& iv) {
  std::string loadError;
  const CryptoLibrary* library = CryptoLibrary::Get(&loadError);
  if (library == nullptr) return Error{"AES-256-CBC: " + loadError};
  const CryptoLibrary& lib = *library;
  auto contexts = std::make_unique<Contexts>(lib);
  contexts->iv = iv;
  contexts->encrypt = lib.CipherContextNew();
  contexts->decrypt = lib.CipherContextNew();
  if (contexts->encrypt == nullptr || contexts->decrypt == nullptr) return LibraryError(lib, "out of memory");
  // PKCS#7 padding is the library's default for block ciphers.
  if (lib.EncryptInit(contexts->encrypt, lib.Aes256Cbc(), nullptr, key.data(), iv.data()) != 1 ||
      lib.DecryptInit(contexts->decrypt, lib.Aes256Cbc(), nullptr, key.data(), iv.data()) != 1) {
    return LibraryError(lib, "cannot set up the cipher");
  }
  return std::unique_ptr<AesCbcCipher>(new AesCbcCipher(std::move(contexts)));
}

Result<std::vector<std::uint8_t>> AesCbcCipher::Encrypt(std::span<const std::uint8_t> plain) {
  const CryptoLibrary& lib = contexts_->lib;
  // The library takes lengths as int, so this limit keeps both the cast and the padded length in
  // range.
  if (plain.size() > static_cast<std::size_t>(INT_MAX) - BLOCK_SIZE) return LibraryError(lib, "text too long");
  EVP_CIPHER_CTX* ctx = contexts_->encrypt;
  // Passing no cipher and no key keeps both and only restarts the chain at the IV.
  if (lib.EncryptInit(ctx, nullptr, nullptr, nullptr, contexts_->iv.data()) != 1) {
    return LibraryError(lib, "cannot restart the cipher");
  }
  // Padding adds 1 to 16 bytes, so one extra block is enough: 20 bytes give 16 from the update and
  // 16 from the final step, and an empty text gives 16 in all.
  std::vector<std::uint8_t> out(plain.size() + BLOCK_SIZE);
  int written = 0;
  int last = 0;
  if (lib.EncryptUpdate(ctx, out.data(), &written, plain.data(), static_cast<int>(plain.size())) != 1 ||
      lib.EncryptFinal(ctx, out.data() + written, &last) != 1) {
    return LibraryError(lib, "encryption failed");
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

Result<std::vector<std::uint8_t>> AesCbcCipher::Decrypt(std::span<const std::uint8_t> cipher) {
  if (cipher.empty() || cipher.size() % BLOCK_SIZE != 0) {
    return Error{fmt::format("AES-256-CBC: cipher text of {} bytes is not a whole number of {}-byte blocks",
                             cipher.size(), BLOCK_SIZE)};
  }
  const CryptoLibrary& lib = contexts_->lib;
  if (cipher.size() > static_cast<std::size_t>(INT_MAX) - BLOCK_SIZE) return LibraryError(lib, "text too long");
  EVP_CIPHER_CTX* ctx = contexts_->decrypt;
  if (lib.DecryptInit(ctx, nullptr, nullptr, nullptr, contexts_->iv.data()) != 1) {
    return LibraryError(lib, "cannot restart the cipher");
  }
  // The update holds back the last block until its padding can be checked: for the 32 bytes made
  // from a 20-byte text it writes 16, and the final step writes the other 4.
  WipedBuffer out(cipher.size() + BLOCK_SIZE);
  int written = 0;
  int last = 0;
  if (lib.DecryptUpdate(ctx, out.Data(), &written, cipher.data(), static_cast<int>(cipher.size())) != 1) {
    return LibraryError(lib, "decryption failed");
  }
  if (lib.DecryptFinal(ctx, out.Data() + written, &last) != 1) {
    return LibraryError(lib, "bad padding (another pass phrase, or a damaged text)");
  }
  return out.Release(static_cast<std::size_t>(written + last));
}

}  // namespace sixths
