/*
 * Turns the stored password text into the password and back, and finds the key for it. Deciphering
 * runs decodeBase64, then Cipher block by block, then reads the count in the last block and checks
 * the result with isStorablePassword. Enciphering pads and counts, runs Cipher and encodes. The
 * key comes from the environment first, otherwise from the key file, both through
 * parsePasswordKey. loadOrMakePasswordKey may write that file with a random key before reading it.
 */
#include "support/password_cipher.h"

#include <nettle/blowfish.h>
#include <sys/random.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/os/file_replacement.h"
#include "platform/os/regular_file.h"
#include "platform/text/encoding.h"

namespace support {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The cipher reads each half of a block as a little-endian word; nettle reads big-endian words.
void swapHalves(std::uint8_t* block) {
  // File bytes 01 02 03 04 reach nettle as 04 03 02 01, whose big-endian word equals the
  // little-endian word of the original. The swap after the call puts the bytes back in file order.
  std::swap(block[0], block[3]);
  std::swap(block[1], block[2]);
  std::swap(block[4], block[7]);
  std::swap(block[5], block[6]);
}

struct Cipher {
  explicit Cipher(const PasswordKey& key) { blowfish_set_key(&ctx, key.size(), key.data()); }
  // Clears the key schedule when the Cipher leaves scope, also when a throw unwinds it.
  ~Cipher() { std::memset(&ctx, 0, sizeof ctx); }
  void decrypt(std::uint8_t* block) {
    swapHalves(block);
    blowfish_decrypt(&ctx, BLOWFISH_BLOCK_SIZE, block, block);
    swapHalves(block);
  }
  void encrypt(std::uint8_t* block) {
    swapHalves(block);
    blowfish_encrypt(&ctx, BLOWFISH_BLOCK_SIZE, block, block);
    swapHalves(block);
  }
  blowfish_ctx ctx;
};

const char kKeyPlace[] =
    "put the 128-bit key as 32 hexadecimal digits in the file tarmelinconf.key beside the program, "
    "or in the environment variable KESTRUM_SENHA_KEY";

const char kCannotDecipher[] =
    "The database password in tarmelinconf.ini cannot be deciphered: the key does not match the one "
    "it was stored with, or the stored text is damaged";

// The key KESTRUM_SENHA_KEY gives, which comes before the key file; null when it is unset or empty.
const char* environmentKey() {
  const char* key = std::getenv("KESTRUM_SENHA_KEY");
  // An empty variable counts as unset, so the key file is used instead.
  return key != nullptr && *key != '\0' ? key : nullptr;
}

}  // namespace

std::string decodeBase64(std::string_view text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    if (c == '=') {
      padding = true;
      continue;
    }
    const int v = base64Value(c);
    // Once '=' is seen, any later data character raises. The number of '=' signs is not checked,
    // so "QQ" and "QQ==" decode alike.
    if (v < 0 || padding) throw PasswordError("Invalid Base64 Character");
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    // Each character adds 6 bits, and a byte is taken once 8 are waiting. For "QQ", buffer goes
    // 16, then 16*64+16 = 1040 with 12 bits; 1040 >> 4 = 65 gives "A", and the 4 bits left over
    // are dropped.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

std::string encodeBase64(std::string_view bytes) {
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                       (static_cast<std::uint8_t>(bytes[i + 1]) << 8) |
                       static_cast<std::uint8_t>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One trailing byte gives two characters and "==", and two bytes give three characters and "=".
  // For example, "A" (0x41) makes v 0x410000, whose first two 6-bit groups are 16 and 16, giving
  // "QQ==".
  if (i < bytes.size()) {
    unsigned v = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string decipherPassword(std::string_view stored, const PasswordKey& key) {
  std::string stream = decodeBase64(stored);
  // Bytes past the last whole 8-byte block are ignored, and fewer than 8 bytes make no block at
  // all.
  const std::size_t blocks = stream.size() / BLOWFISH_BLOCK_SIZE;
  if (blocks == 0) throw PasswordError("Invalid file format");
  Cipher cipher(key);
  std::string password;
  for (std::size_t b = 0; b < blocks; ++b) {
    auto* block = reinterpret_cast<std::uint8_t*>(stream.data() + b * BLOWFISH_BLOCK_SIZE);
    cipher.decrypt(block);
    if (b + 1 < blocks) {
      password.append(reinterpret_cast<char*>(block), BLOWFISH_BLOCK_SIZE);
      continue;
    }
    // The eighth byte counts the data bytes before it, so a count above 7 would take in the count
    // byte itself.
    const unsigned count = block[BLOWFISH_BLOCK_SIZE - 1];
    if (count > 7) {
      // Both buffers hold deciphered bytes by now, so both are cleared before the throw.
      std::memset(stream.data(), 0, stream.size());
      std::memset(password.data(), 0, password.size());
      throw PasswordError(kCannotDecipher);
    }
    password.append(reinterpret_cast<char*>(block), count);
  }
  std::memset(stream.data(), 0, stream.size());
  // A wrong key or a damaged text passes the count check now and then; what it gives is noise, with
  // control characters that no password holds (and that the server would refuse in other words).
  if (!isStorablePassword(password)) {
    std::memset(password.data(), 0, password.size());
    throw PasswordError(kCannotDecipher);
  }
  return password;
}

std::string encipherPassword(std::string_view password, const PasswordKey& key) {
  const std::size_t full = password.size() / BLOWFISH_BLOCK_SIZE;
  const std::size_t rest = password.size() % BLOWFISH_BLOCK_SIZE;
  std::string stream(password.substr(0, full * BLOWFISH_BLOCK_SIZE));
  // The count block is always added. An 11-byte password gives one full block and a last block of
  // 3 data bytes, 4 zeros and the count 3. An 8-byte password gets a last block with count 0, and
  // an empty one gets that block alone.
  std::string last(BLOWFISH_BLOCK_SIZE, '\0');
  last.replace(0, rest, password.substr(full * BLOWFISH_BLOCK_SIZE));
  last[BLOWFISH_BLOCK_SIZE - 1] = static_cast<char>(rest);
  stream += last;
  Cipher cipher(key);
  for (std::size_t b = 0; b < stream.size(); b += BLOWFISH_BLOCK_SIZE)
    cipher.encrypt(reinterpret_cast<std::uint8_t*>(stream.data() + b));
  return encodeBase64(stream);
}

bool isStorablePassword(std::string_view password) {
  return std::none_of(password.begin(), password.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 text is accepted.
    return byte < 0x20 || byte == 0x7F;
  });
}

PasswordKey parsePasswordKey(std::string_view text) {
  while (!text.empty() && std::strchr(" \t\r\n", text.front())) text.remove_prefix(1);
  while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.remove_suffix(1);
  PasswordKey key{};
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Exactly 32 characters are needed after trimming. The loop stops at the first pair that is not
  // two hexadecimal digits.
  bool valid = text.size() == 2 * key.size();
  for (std::size_t i = 0; valid && i < key.size(); ++i) {
    const int hi = hex(text[2 * i]), lo = hex(text[2 * i + 1]);
    valid = hi >= 0 && lo >= 0;
    key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  if (!valid) {
    // Bytes already set from earlier pairs are cleared before the throw.
    key.fill(0);
    throw PasswordError("The key for the database password is not 32 hexadecimal digits: " +
                        std::string(kKeyPlace));
  }
  return key;
}

PasswordKey loadPasswordKey(const std::string& folder) {
  // A set but malformed variable raises from parsePasswordKey, and the file is then not consulted.
  if (const char* env = environmentKey()) return parsePasswordKey(env);
  // 32 digits and a line break; anything far longer is no key.
  constexpr std::size_t kKeyFileLimit = 4096;
  // The folder is joined with no separator added, so it has to end with one.
  const std::string path = folder + kKeyFileName;
  platform::os::FileContents file = platform::os::ReadRegularFile(path, kKeyFileLimit);
  // A missing file and an unreadable one get different messages, and only the second names the
  // file.
  if (file.outcome == platform::os::FileRead::kMissing)
    throw PasswordError("No key to decipher the database password: " + std::string(kKeyPlace));
  if (!file.read())
    throw PasswordError("The key file \"" + path + "\" cannot be read (" + file.reason() +
                        "): " + std::string(kKeyPlace));
  // Windows editors may save it in UTF-8 with a byte-order mark.
  std::string_view digits = file.bytes;
  if (digits.starts_with(platform::text::kUtf8ByteOrderMark))
    digits.remove_prefix(platform::text::kUtf8ByteOrderMark.size());
  try {
    PasswordKey key = parsePasswordKey(digits);
    std::memset(file.bytes.data(), 0, file.bytes.size());
    return key;
  } catch (const PasswordError&) {
    std::memset(file.bytes.data(), 0, file.bytes.size());
    throw PasswordError("The key in \"" + path +
                        "\" is not 32 hexadecimal digits: " + std::string(kKeyPlace));
  }
}

PasswordKey loadOrMakePasswordKey(const std::string& folder, bool* made) {
  if (made != nullptr) *made = false;
  // With the variable set, no file is made and made stays false.
  if (environmentKey() == nullptr) {
    PasswordKey key{};
    // With flags 0, getrandom waits until the system's random pool is ready. A short read counts
    // as failure.
    if (::getrandom(key.data(), key.size(), 0) != static_cast<ssize_t>(key.size()))
      throw std::system_error(errno, std::generic_category(), "cannot draw a new key");
    std::string digits;
    for (const std::uint8_t byte : key) {
      // Digits are written in lower case, and parsePasswordKey takes either case.
      digits += "0123456789abcdef"[byte >> 4];
      digits += "0123456789abcdef"[byte & 0xF];
    }
    key.fill(0);
    // A key file that is there is kept as it is.
    const bool created = platform::os::CreateFileOnce(folder + kKeyFileName, digits + "\n", 0600);
    std::fill(digits.begin(), digits.end(), '\0');
    if (made != nullptr) *made = created;
  }
  // Reading the file back returns what it holds, whether this call wrote it or it was there
  // already.
  return loadPasswordKey(folder);
}

}  // namespace support
