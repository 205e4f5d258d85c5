#include "platform/crypto/AesCbcCipher.h"

#include <climits>

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include "platform/crypto/SecureMemory.h"

namespace sixths {

struct AesCbcCipher::Contexts {
  EVP_CIPHER_CTX* encrypt = nullptr;
  EVP_CIPHER_CTX* decrypt = nullptr;
  Iv iv{};

  ~Contexts() {
    // Freeing a context also wipes the key schedule held in it.
    EVP_CIPHER_CTX_free(encrypt);
    EVP_CIPHER_CTX_free(decrypt);
  }
};

namespace {

// Leaves no stale entries on this thread's library error queue for unrelated code to find.
Error LibraryError(const char* what) {
  ERR_clear_error();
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

AesCbcCipher::~AesCbcCipher() = default;

Result<std::unique_ptr<AesCbcCipher>> AesCbcCipher::Create(const Key& key, const Iv& iv) {
  auto contexts = std::make_unique<Contexts>();
  contexts->iv = iv;
  contexts->encrypt = EVP_CIPHER_CTX_new();
  contexts->decrypt = EVP_CIPHER_CTX_new();
  if (contexts->encrypt == nullptr || contexts->decrypt == nullptr) return LibraryError("out of memory");
  // PKCS#7 padding is the library's default for block ciphers.
  if (EVP_EncryptInit_ex(contexts->encrypt, EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1 ||
      EVP_DecryptInit_ex(contexts->decrypt, EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1) {
    return LibraryError("cannot set up the cipher");
  }
  return std::unique_ptr<AesCbcCipher>(new AesCbcCipher(std::move(contexts)));
}

Result<std::vector<std::uint8_t>> AesCbcCipher::Encrypt(std::span<const std::uint8_t> plain) {
  if (plain.size() > static_cast<std::size_t>(INT_MAX) - BLOCK_SIZE) return LibraryError("text too long");
  EVP_CIPHER_CTX* ctx = contexts_->encrypt;
  // Passing no cipher and no key keeps both and only restarts the chain at the IV.
  if (EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, contexts_->iv.data()) != 1) {
    return LibraryError("cannot restart the cipher");
  }
  std::vector<std::uint8_t> out(plain.size() + BLOCK_SIZE);
  int written = 0;
  int last = 0;
  if (EVP_EncryptUpdate(ctx, out.data(), &written, plain.data(), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx, out.data() + written, &last) != 1) {
    return LibraryError("encryption failed");
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

Result<std::vector<std::uint8_t>> AesCbcCipher::Decrypt(std::span<const std::uint8_t> cipher) {
  if (cipher.empty() || cipher.size() % BLOCK_SIZE != 0) {
    return Error{fmt::format("AES-256-CBC: cipher text of {} bytes is not a whole number of {}-byte blocks",
                             cipher.size(), BLOCK_SIZE)};
  }
  if (cipher.size() > static_cast<std::size_t>(INT_MAX) - BLOCK_SIZE) return LibraryError("text too long");
  EVP_CIPHER_CTX* ctx = contexts_->decrypt;
  if (EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, contexts_->iv.data()) != 1) {
    return LibraryError("cannot restart the cipher");
  }
  WipedBuffer out(cipher.size() + BLOCK_SIZE);
  int written = 0;
  int last = 0;
  if (EVP_DecryptUpdate(ctx, out.Data(), &written, cipher.data(), static_cast<int>(cipher.size())) != 1) {
    return LibraryError("decryption failed");
  }
  if (EVP_DecryptFinal_ex(ctx, out.Data() + written, &last) != 1) {
    return LibraryError("bad padding (another pass phrase, or a damaged text)");
  }
  return out.Release(static_cast<std::size_t>(written + last));
}

}  // namespace sixths
