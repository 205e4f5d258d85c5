/*
 * Converts text to and from encrypted Base64, and computes two plain encodings. The two-argument
 * operations hold the lock of one process-wide State while CipherFor finds or builds the cipher
 * and the cipher runs. The one-argument forms copy the default pass phrase under that lock,
 * release it and call the two-argument forms, which lock again. Failures travel back as Error
 * values. The Base64 variant and the MD5 digest use no shared state and take no lock.
 */
#include "kit/core/CryptographyHelper.h"

#include <map>
#include <memory>
#include <mutex>

#include "kit/core/TextEncoding.h"
#include "platform/crypto/AesCbcCipher.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/SecureMemory.h"

namespace sixths {

namespace {

constexpr char ASCII_REPLACEMENT = '?';
constexpr unsigned char ASCII_LIMIT = 0x80;

// All state of the helper. One lock serialises every cipher use, because a cipher context may only
// be used from one thread at a time.
struct State {
  std::mutex mutex;
  std::string passDefault;
  bool hasPassDefault = false;
  // The transparent std::less<> lets find take a string_view without building a string for each
  // look-up. Entries are never erased, so a cipher pointer handed out stays valid.
  std::map<std::string, std::unique_ptr<AesCbcCipher>, std::less<>> _encryptors;
};

// The function-local static is built on the first call, and the language makes that construction
// thread-safe.
State& GetState() {
  static State state;
  return state;
}

// The cipher for `password`, made on first use. Called with the state's lock held.
Result<AesCbcCipher*> CipherFor(State& state, std::string_view password) {
  if (auto it = state._encryptors.find(password); it != state._encryptors.end()) return it->second.get();
  // Hashing turns a pass phrase of any length, even an empty one, into a key of the fixed size the
  // cipher takes.
  AesCbcCipher::Key key = Digest::Sha256(password);
  const AesCbcCipher::Iv zeroIv{};
  auto cipher = AesCbcCipher::Create(key, zeroIv);
  // Wiped before the result is tested, so the key bytes are cleared on the failure path too.
  SecureMemory::Wipe(key.data(), key.size());
  if (!cipher) return Error{cipher.ErrorMessage()};
  // The raw pointer is taken first because the next line moves ownership into the map. A failed
  // creation has returned by now, so it leaves no entry and the next call tries again.
  AesCbcCipher* raw = cipher.Value().get();
  state._encryptors.emplace(std::string(password), std::move(cipher).Value());
  return raw;
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The ASCII form that the hashes are taken of: one "?" per UTF-16 unit that is
// not ASCII (two for a character beyond U+FFFF), and one per byte that is not UTF-8.
std::string ToAscii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char32_t codePoint = 0;
  while (!text.empty()) {
    const std::size_t length = TextEncoding::DecodeUtf8(text, &codePoint);
    // Length 0 means that no valid character starts here. Dropping a single byte keeps the loop
    // advancing and lets decoding resume at the next one.
    if (length == 0) {
      out += ASCII_REPLACEMENT;
      text.remove_prefix(1);
      continue;
    }
    if (codePoint < ASCII_LIMIT) {
      out += static_cast<char>(codePoint);
    } else {
      out.append(codePoint > 0xFFFF ? 2 : 1, ASCII_REPLACEMENT);
    }
    text.remove_prefix(length);
  }
  return out;
}

Error PassDefaultMissing() { return Error{"CryptographyHelper: the default pass phrase is not configured"}; }

}  // namespace

void CryptographyHelper::SetPassDefault(std::string passPhrase) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  // The old phrase is cleared before the move assignment, which may free its buffer or hand it
  // over with the old characters still in it.
  SecureMemory::Wipe(state.passDefault.data(), state.passDefault.size());
  state.passDefault = std::move(passPhrase);
  state.hasPassDefault = true;
}

bool CryptographyHelper::HasPassDefault() {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  return state.hasPassDefault;
}

// The lock lasts until the return because the cipher pointer refers to an object shared by all
// callers that use this pass phrase.
Result<std::string> CryptographyHelper::EncryptString(std::string_view plainText, std::string_view password) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  auto cipher = CipherFor(state, password);
  if (!cipher) return Error{cipher.ErrorMessage()};
  auto encrypted = cipher.Value()->Encrypt(AsBytes(plainText));
  if (!encrypted) return Error{encrypted.ErrorMessage()};
  return Base64::Encode(encrypted.Value());
}

Result<std::string> CryptographyHelper::DecryptString(std::string_view cipherText, std::string_view password) {
  State& state = GetState();
  std::lock_guard lock(state.mutex);
  auto cipher = CipherFor(state, password);
  if (!cipher) return Error{cipher.ErrorMessage()};
  auto bytes = Base64::Decode(cipherText);
  if (!bytes) return Error{"CryptographyHelper: cannot decrypt, " + bytes.ErrorMessage()};
  auto decrypted = cipher.Value()->Decrypt(bytes.Value());
  if (!decrypted) return Error{"CryptographyHelper: cannot decrypt, " + decrypted.ErrorMessage()};
  // A reference, not a copy, so that the wipe below clears the very buffer that the cipher filled.
  std::vector<std::uint8_t>& plain = decrypted.Value();
  std::string text(plain.begin(), plain.end());
  SecureMemory::Wipe(plain.data(), plain.size());
  if (!TextEncoding::IsUtf8(text)) {
    // Bad padding catches most texts of another pass phrase; the rest almost never decrypt to UTF-8.
    SecureMemory::Wipe(text.data(), text.size());
    return Error{"CryptographyHelper: cannot decrypt, the result is not UTF-8 text (another pass phrase?)"};
  }
  return text;
}

Result<std::string> CryptographyHelper::EncryptString(std::string_view plainText) {
  std::string password;
  {
    // The inner block ends the lock before the two-argument overload runs. That overload locks the
    // same std::mutex, which is not recursive, so calling it from inside the block would lock
    // twice on one thread.
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (!state.hasPassDefault) return PassDefaultMissing();
    password = state.passDefault;
  }
  auto result = EncryptString(plainText, password);
  // The result is held in a variable so that the copied pass phrase is wiped after success and
  // failure alike.
  SecureMemory::Wipe(password.data(), password.size());
  return result;
}

Result<std::string> CryptographyHelper::DecryptString(std::string_view cipherText) {
  std::string password;
  {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (!state.hasPassDefault) return PassDefaultMissing();
    password = state.passDefault;
  }
  // Same order as in the one-argument EncryptString: copy under the lock, unlock, delegate, wipe.
  auto result = DecryptString(cipherText, password);
  SecureMemory::Wipe(password.data(), password.size());
  return result;
}

Result<std::string> CryptographyHelper::Encrypt(std::string_view s) { return EncryptString(s); }

Result<std::string> CryptographyHelper::Decrypt(std::string_view s) { return DecryptString(s); }

std::string CryptographyHelper::ToBase64(std::string_view str) {
  std::string encoded = Base64::Encode(str);
  for (char& c : encoded) {
    if (c == '/') c = '-';
  }
  return encoded;
}

// Because the hash is taken of the ASCII form, texts that differ only in non-ASCII characters of
// equal UTF-16 length share a digest: "é" and "ü" are both hashed as "?".
std::string CryptographyHelper::CalculateMD5Hash(std::string_view input) {
  return StringComposer(Digest::Md5(ToAscii(input)));
}

std::string CryptographyHelper::StringComposer(std::span<const std::uint8_t> hash) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(hash.size() * 2);
  for (const std::uint8_t b : hash) {
    // The high half comes first and leading zeros stay: 0x0A gives "0A" and 0xAF gives "AF", so
    // the length is always twice the byte count.
    out += HEX[b >> 4];
    out += HEX[b & 0x0F];
  }
  return out;
}

}  // namespace sixths
