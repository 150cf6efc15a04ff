#include "support/settings.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "support/general.h"
#include "support/ini_file.h"
#include "support/password_cipher.h"

#include "platform/db/firebird/firebird_connection.h"
#include "platform/os/file_replacement.h"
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
  const std::string named = "o arquivo de configura\xE7\xE3o \"" + path + "\" ";
  switch (file.outcome) {
    case platform::os::FileRead::kRead:
      return file.bytes.empty() ? named + "est\xE1 vazio" : std::string();
    case platform::os::FileRead::kMissing:
      return named + "n\xE3o existe";
    case platform::os::FileRead::kTooLarge:
      return named + "\xE9 grande demais (mais de " + std::to_string(kSettingsFileLimit / 1024) + " KB)";
    default:
      return named +
             "n\xE3o p\xF4"
             "de ser lido (" +
             file.reason() + ")";
  }
}

}  // namespace

void readSettingsFrom(const std::string& folder, std::string& host, std::string& caminho, std::string& senha,
                      bool& sqlServer) {
  const IniFile ini(folder + kSettingsFileName);
  sqlServer = trimmedBlanks(ini.readString("dados", "SQLSERVER", "")) == "1";
  host = ini.readString("dados", "host", "");
  caminho = ini.readString("dados", "caminho", "");
  const std::string stored = ini.readString("dados", "senha", "");
  // The format is checked before the key is needed: an empty or damaged text fails the same way
  // whatever the key.
  if (decodeBase64(stored).size() < 8) {
    // A person who must fix it is told which file is not there.
    const std::string why = unreadable(folder + kSettingsFileName);
    throw PasswordError(why.empty() ? "Invalid file format" : "Invalid file format: " + why);
  }
  senha = decipherPassword(stored, loadPasswordKey(folder));
}

void writeSettingsTo(const std::string& folder, const std::string& host, const std::string& caminho,
                     const std::string& senha, bool sqlServer, const std::function<PasswordKey()>& key) {
  if (!isStorablePassword(senha))
    throw PasswordError("The database password holds a control character, which cannot be stored");
  const std::string path = folder + kSettingsFileName;
  platform::os::FileContents file = platform::os::ReadRegularFile(path, kSettingsFileLimit);
  // What cannot be read whole would be lost.
  if (!file.read() && file.outcome != platform::os::FileRead::kMissing)
    throw std::runtime_error("cannot read " + path + ": " + file.reason());
  std::vector<std::pair<std::string, std::string>> keys = {
      {"SQLSERVER", sqlServer ? "1" : "0"}, {"host", host}, {"caminho", caminho}};
  // A value with a line break is refused before the key is asked for.
  WithSection("", "dados", keys);
  keys.emplace_back("senha", encipherPassword(senha, key()));
  platform::os::ReplaceFile(path, WithSection(file.bytes, "dados", keys), 0644);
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
