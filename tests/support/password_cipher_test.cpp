// The stored password: Base64, little-endian Blowfish blocks, count byte, and its key.
#include "support/password_cipher.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "tests/testlib/temp_folder.h"

namespace {

using support::PasswordError;
using support::PasswordKey;

// Keys are parsed from 32 hex digits; upper- and lower-case digits give the same key, as the
// environment check shows.
const PasswordKey kTestKey = support::parsePasswordKey("00CF3BA3E3CC6CC2887CA4115725F521");
const PasswordKey kOtherKey = support::parsePasswordKey("f02a3420b386b215755195d283d9b80b");

// Runs f and returns the PasswordError message, or "<no error>" when nothing is thrown. Any other
// exception goes on to the test.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const PasswordError& e) {
    return e.what();
  }
  return "<no error>";
}

// The stream is the password plus one byte, rounded up to whole 8-byte blocks. So 0 or 7
// characters give 8 bytes, and 8, 9 or 14 characters give 16.
TEST(PasswordCipher, RoundTripsAndBlockCounts) {
  struct Case {
    std::string password;
    std::size_t streamBytes;
  } cases[] = {
      {"", 8}, {"segredo", 8}, {"12345678", 16}, {"123456789", 16}, {"Senha\xE7\xE3o-15!xy", 16},
  };
  for (const auto& c : cases) {
    const std::string stored = support::encipherPassword(c.password, kTestKey);
    EXPECT_EQ(support::decodeBase64(stored).size(), c.streamBytes) << c.password.size();
    EXPECT_EQ(support::decipherPassword(stored, kTestKey), c.password) << c.password.size();
  }
}

TEST(PasswordCipher, BlocksAreBlowfishOnLittleEndianWords) {
  // Published vector: key F0E1D2C3B4A5968778695A4B3C2D1E0F, plain FEDCBA9876543210, cipher
  // 93142887EE3BE15C, in big-endian words. Read as little-endian words, each half's bytes turn round.
  const std::string plain = "\x98\xBA\xDC\xFE\x10\x32\x54\x76";
  // Only the first 8 bytes are checked; an 8-byte password takes a second block for its extra
  // byte.
  const std::string stream = support::decodeBase64(support::encipherPassword(plain, kOtherKey));
  EXPECT_EQ(stream.substr(0, 8), std::string("\x87\x28\x14\x93\x5C\xE1\x3B\xEE", 8));
}

TEST(PasswordCipher, LastCompleteBlockIsTheFinalOne) {
  // The 4-byte tail is dropped rather than refused, and "abc" still comes back.
  const std::string stream = support::decodeBase64(support::encipherPassword("abc", kTestKey));
  // Four stray bytes after the only complete block are not a block.
  EXPECT_EQ(support::decipherPassword(support::encodeBase64(stream + "xyzw"), kTestKey), "abc");
}

TEST(PasswordCipher, ErrorTexts) {
  struct Case {
    const char* stored;
    const char* message;
  } cases[] = {
      {"", "Invalid file format"},
      {"QUJD", "Invalid file format"},  // three bytes, no block
      {"QUJDREVGR0g*", "Invalid Base64 Character"},
      {"QUJDREVG\r\nR0hJ", "Invalid Base64 Character"},
      {"QUJDREVGR0hJ\n", "Invalid Base64 Character"},
      {" QUJDREVGR0hJ", "Invalid Base64 Character"},
      {"QUJ=DREVGR0hJ", "Invalid Base64 Character"},
  };
  // Decoding is strict: a blank, a line break, a trailing newline or an '=' before the end is an
  // invalid character. Text that decodes to fewer than 8 bytes, empty included, is a format error
  // instead.
  for (const auto& c : cases)
    EXPECT_EQ(errorOf([&] { support::decipherPassword(c.stored, kTestKey); }), c.message) << c.stored;
}

TEST(PasswordCipher, WrongKeyIsAClearErrorWithoutThePassword) {
  // The message must point at the key and must not show any part of the password.
  const std::string stored = support::encipherPassword("minha-senha", kTestKey);
  const std::string message = errorOf([&] { support::decipherPassword(stored, kOtherKey); });
  EXPECT_NE(message.find("key"), std::string::npos) << message;
  EXPECT_EQ(message.find("minha"), std::string::npos);
}

// One changed character of the stored text passes the count check now and then; what it gives then
// is noise, never handed on as a password: the engine would refuse it with words of its own.
TEST(PasswordCipher, ADamagedTextGivesNoPasswordWithControlCharacters) {
  // Each position is replaced in turn by every other Base64 character. Each result is either
  // refused as undecipherable or gives a password free of control characters.
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string stored = support::encipherPassword("masterkey", kTestKey);
  int passed = 0, refused = 0;
  // Stopping at the '=' padding keeps it valid, so only data characters are damaged.
  for (std::size_t at = 0; at < stored.size() && stored[at] != '='; ++at) {
    for (const char c : std::string(alphabet)) {
      if (c == stored[at]) continue;
      std::string damaged = stored;
      damaged[at] = c;
      try {
        const std::string password = support::decipherPassword(damaged, kTestKey);
        ++passed;
        for (const char p : password)
          EXPECT_FALSE(static_cast<unsigned char>(p) < 0x20 || p == 0x7F) << damaged;
      } catch (const PasswordError& e) {
        ++refused;
        EXPECT_NE(std::string(e.what()).find("cannot be deciphered"), std::string::npos) << e.what();
      }
    }
  }
  // Both outcomes must occur.
  EXPECT_GT(refused, 0);
  // A damage in the first block alone keeps the count, so some still pass: with printable noise.
  EXPECT_GT(passed, 0);
}

TEST(PasswordCipher, APasswordWithAControlCharacterCannotBeDeciphered) {
  for (const std::string& password :
       std::vector<std::string>{"mast\x01rkey", std::string("senha\0", 6), "tab\tsenha", "fim\x7F"}) {
    const std::string stored = support::encipherPassword(password, kTestKey);
    EXPECT_NE(errorOf([&] { support::decipherPassword(stored, kTestKey); }).find("cannot be deciphered"),
              std::string::npos)
        << password;
  }
}

TEST(PasswordKey, ComesFromTheEnvironmentOrTheFileBesideTheProgram) {
  // The variable is cleared so that, at first, the file is the only source of the key.
  unsetenv("KESTRUM_SENHA_KEY");
  testlib::TempFolder folder;
  const std::string missing = errorOf([&] { support::loadPasswordKey(folder.path()); });
  // The message names both places a key can come from.
  EXPECT_NE(missing.find("tarmelinconf.key"), std::string::npos) << missing;
  EXPECT_NE(missing.find("KESTRUM_SENHA_KEY"), std::string::npos) << missing;

  folder.write("tarmelinconf.key", "f02a3420b386b215755195d283d9b80b\r\n");
  EXPECT_EQ(support::loadPasswordKey(folder.path()), kOtherKey);

  // With both present, the variable wins: it parses to kTestKey, not the file's key.
  setenv("KESTRUM_SENHA_KEY", "000102030405060708090a0b0c0d0e0f", 1);
  EXPECT_EQ(support::loadPasswordKey(folder.path()), kTestKey);
  unsetenv("KESTRUM_SENHA_KEY");

  // As a Windows editor saves it.
  folder.write("tarmelinconf.key",
               "\xEF\xBB\xBF"
               "f02a3420b386b215755195d283d9b80b\r\n");
  // The byte-order mark and the trailing line break are skipped.
  EXPECT_EQ(support::loadPasswordKey(folder.path()), kOtherKey);

  const std::string path = folder.path() + "tarmelinconf.key";
  folder.write("tarmelinconf.key", "f0e1d2c3b4a5968778695a4b3c2d1e0");  // 31 digits
  const std::string bad = errorOf([&] { support::loadPasswordKey(folder.path()); });
  // The message names the file and the rule but never the digits themselves.
  EXPECT_NE(bad.find("The key in \"" + path + "\" is not 32 hexadecimal digits"), std::string::npos) << bad;
  EXPECT_EQ(bad.find("f0e1d2"), std::string::npos) << "the key must not be shown";

  std::filesystem::remove(path);
  // A directory in the file's place is reported as unreadable, not as missing.
  std::filesystem::create_directory(path);
  const std::string unreadable = errorOf([&] { support::loadPasswordKey(folder.path()); });
  EXPECT_NE(unreadable.find("The key file \"" + path + "\" cannot be read (Not a regular file)"),
            std::string::npos)
      << unreadable;
}

}  // namespace
