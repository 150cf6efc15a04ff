#include "support/settings.h"

#include "support/general.h"
#include "support/ini_file.h"
#include "support/password_cipher.h"

#include "platform/os/regular_file.h"
#include "platform/text/blanks.h"

namespace support {
namespace {

std::string trimmedBlanks(const std::string& s) {
  return std::string(platform::text::Trim(s, platform::text::Blank::kControl));
}

bool readable(const std::string& path) {
  const platform::os::FileContents file = platform::os::ReadRegularFile(path, kSettingsFileLimit);
  return file.read() && !file.bytes.empty();
}

}  // namespace

void readSettingsFrom(const std::string& folder, std::string& host, std::string& caminho, std::string& senha,
                      bool& sqlServer) {
  const IniFile ini(folder + "tarmelinconf.ini");
  sqlServer = trimmedBlanks(ini.readString("dados", "SQLSERVER", "")) == "1";
  host = ini.readString("dados", "host", "");
  caminho = ini.readString("dados", "caminho", "");
  const std::string stored = ini.readString("dados", "senha", "");
  // The format is checked before the key is needed: an empty or damaged text fails the same way
  // whatever the key.
  if (decodeBase64(stored).size() < 8) {
    // A person who must fix it is told which file is not there.
    const std::string path = folder + "tarmelinconf.ini";
    if (!readable(path))
      throw PasswordError("Invalid file format: o arquivo de configura\xE7\xE3o \"" + path +
                          "\" n\xE3o existe ou n\xE3o p\xF4"
                          "de ser lido");
    throw PasswordError("Invalid file format");
  }
  senha = decipherPassword(stored, loadPasswordKey(folder));
}

void LeConfiguracao(std::string& host, std::string& caminho, std::string& senha, bool& sqlServer) {
  readSettingsFrom(PastaAplicacao(), host, caminho, senha, sqlServer);
}

}  // namespace support
