#pragma once
// The stored form of the database password in the settings file: Base64 text of a Blowfish byte
// stream (ECB, 8-byte blocks, each block two 32-bit little-endian words, 128-bit key). Every block
// but the last carries 8 data bytes; the last carries its data at its start and their count (0 to 7)
// in its eighth byte.
//
// The key is shared with the host program that writes the file and is never part of the source:
// it comes from the environment variable KESTRUM_SENHA_KEY or, when that is not set, from the file
// "tarmelinconf.key" beside the executable, as 32 hexadecimal digits.
// Neither the key nor a password ever goes into a message.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace support {

// A failure to read the stored password or its key. The message never holds either.
class PasswordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using PasswordKey = std::array<std::uint8_t, 16>;

// The key file's name in a program folder.
inline constexpr char kKeyFileName[] = "tarmelinconf.key";

// Standard Base64 with "=" padding; any other character (line breaks included) raises
// "Invalid Base64 Character".
std::string decodeBase64(std::string_view text);
std::string encodeBase64(std::string_view bytes);

// Deciphers the stored text: "Invalid Base64 Character", "Invalid file format" (no complete block),
// or PasswordError when the last block's count is above 7 or the password holds a control
// character (a wrong key or a damaged text gives that).
std::string decipherPassword(std::string_view stored, const PasswordKey& key);
// The stored text for a password (for the program that writes the settings, and for tests).
std::string encipherPassword(std::string_view password, const PasswordKey& key);
// True when decipherPassword gives the password back: it holds no control character.
bool isStorablePassword(std::string_view password);

// 32 hexadecimal digits (blanks around them ignored); PasswordError otherwise.
PasswordKey parsePasswordKey(std::string_view text);
// The key from KESTRUM_SENHA_KEY, else from folder + "tarmelinconf.key" (a UTF-8 byte-order mark
// before the digits is skipped); PasswordError saying where the key goes when neither is there, and
// naming the file that cannot be read or holds no key.
PasswordKey loadPasswordKey(const std::string& folder);

// The key loadPasswordKey gives, after making folder + "tarmelinconf.key" with a new random key,
// readable by its owner alone, when KESTRUM_SENHA_KEY does not give one and there is no key file (one
// that is there is left as it is); `made` (when given) tells whether this call made it. Raises
// std::system_error ("cannot write <file>: <why>") when the file cannot be made.
PasswordKey loadOrMakePasswordKey(const std::string& folder, bool* made = nullptr);

}  // namespace support
