// libFuzzer target for the settings file "tarmelinconf.ini", read the way kestrum reads it at its
// start (support/settings.h over support/ini_file.h). Each input is the settings file of a program
// folder that holds the password key:
//  - readSettingsFrom fills the four values or raises PasswordError, nothing else; a password it
//    gives holds no control character and enciphers to a text that deciphers back to it;
//  - the file read from disk and its bytes read as text give the same values;
//  - in the sections kestrum reads ("dados", "bibliotecas"), no two keys have one name (letter case
//    aside), and each key reads back with the value the section lists for it.
// Any other outcome, a crash or a sanitizer report, is a finding.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <string>

#include "fuzz/fuzz_common.h"
#include "platform/text/letter_case.h"
#include "support/ini_file.h"
#include "support/password_cipher.h"
#include "support/settings.h"

namespace {

using fuzz::Finding;

const char kKeyText[] = "000102030405060708090a0b0c0d0e0f";
std::string g_folder;  // ending with "/"

void readSettings(const std::string& bytes) {
  std::string host, caminho, senha;
  bool sqlServer = false;
  try {
    support::readSettingsFrom(g_folder, host, caminho, senha, sqlServer);
  } catch (const support::PasswordError&) {
    return;
  } catch (const std::exception& e) {
    Finding(std::string("readSettingsFrom: uncaught ") + e.what());
  }
  for (unsigned char c : senha)
    if (c < 0x20 || c == 0x7F) Finding("a password with a control character");
  const support::PasswordKey key = support::parsePasswordKey(kKeyText);
  if (support::decipherPassword(support::encipherPassword(senha, key), key) != senha)
    Finding("a password does not encipher back to itself");
  if (bytes.size() > support::kSettingsFileLimit) Finding("a file beyond the limit gave a password");
}

void sameSection(const support::IniFile& file, const support::IniFile& text, const char* section) {
  const auto keys = file.readSection(section);
  if (keys != text.readSection(section)) Finding(std::string("the file and its text differ in ") + section);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j)
      if (platform::text::SameIgnoringCase(keys[i].first, keys[j].first,
                                           platform::text::Letters::kWindows1252))
        Finding(std::string("a key listed twice in ") + section);
    if (file.readString(section, keys[i].first, "\x01") != keys[i].second)
      Finding(std::string("a key reads otherwise than listed in ") + section);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The key comes from the folder, not from whatever the environment holds.
  unsetenv("KESTRUM_SENHA_KEY");
  g_folder = fuzz::MakeScratchFolder("settings-fuzz").string() + "/";
  std::ofstream(g_folder + "tarmelinconf.key", std::ios::binary) << kKeyText << "\r\n";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(g_folder + "tarmelinconf.ini", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Finding("cannot write the settings file");
  }
  readSettings(bytes);
  const support::IniFile file(g_folder + "tarmelinconf.ini");
  const support::IniFile text =
      support::IniFile::fromText(bytes.size() > support::kSettingsFileLimit ? "" : bytes);
  for (const char* section : {"dados", "bibliotecas"}) sameSection(file, text, section);
  for (const char* key : {"SQLSERVER", "host", "caminho", "senha"})
    if (file.readString("dados", key, "") != text.readString("dados", key, ""))
      Finding(std::string("the file and its text differ in ") + key);
  return 0;
}
