#include "support/settings.h"

#include "support/general.h"
#include "support/ini_file.h"
#include "support/password_cipher.h"

#include "platform/db/firebird/firebird_connection.h"
#include "platform/os/regular_file.h"
#include "platform/text/blanks.h"

namespace support {
namespace {

std::string trimmedBlanks(const std::string& s) {
  return std::string(platform::text::Trim(s, platform::text::Blank::kControl));
}

// Why the settings file gave no password, for the person who must fix it; empty when it was read.
std::string unreadable(const std::string& path) {
  const platform::os::FileContents file = platform::os::ReadRegularFile(path, kSettingsFileLimit);
  if (file.outcome == platform::os::FileRead::kTooLarge)
    return "o arquivo de configura\xE7\xE3o \"" + path + "\" \xE9 grande demais (mais de " +
           std::to_string(kSettingsFileLimit / 1024) + " KB)";
  if (!file.read() || file.bytes.empty())
    return "o arquivo de configura\xE7\xE3o \"" + path +
           "\" n\xE3o existe ou n\xE3o p\xF4"
           "de ser lido";
  return {};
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
    const std::string why = unreadable(folder + "tarmelinconf.ini");
    throw PasswordError(why.empty() ? "Invalid file format" : "Invalid file format: " + why);
  }
  senha = decipherPassword(stored, loadPasswordKey(folder));
}

DatabaseSettings::~DatabaseSettings() {
  senha_.assign(senha_.size(), '\0');
}

const std::string& DatabaseSettings::senha() const {
  if (senhaError_) std::rethrow_exception(senhaError_);
  return senha_;
}

std::string DatabaseSettings::firebirdDatabase() const {
  return platform::db::firebirdAttachName(host + ":" + caminho);
}

DatabaseSettings readDatabaseSettings(const std::string& folder) {
  DatabaseSettings settings;
  try {
    readSettingsFrom(folder, settings.host, settings.caminho, settings.senha_, settings.sqlServer);
  } catch (...) {
    settings.senhaError_ = std::current_exception();
  }
  return settings;
}

void LeConfiguracao(std::string& host, std::string& caminho, std::string& senha, bool& sqlServer) {
  readSettingsFrom(PastaAplicacao(), host, caminho, senha, sqlServer);
}

}  // namespace support
