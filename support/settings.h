#pragma once
// The settings file "tarmelinconf.ini" beside the executable, section "dados": which server
// (SQLSERVER), the server host (host), the database (caminho) and the enciphered password (senha).
// The program reads it; the settings tool writes it.

#include <exception>
#include <functional>
#include <string>

#include "support/password_cipher.h"

namespace support {

// Fills the four out-values from the settings file beside the executable. A missing file reads
// as all keys missing. The password is deciphered (see password_cipher.h); its errors leave this
// routine with host and path already filled.
void LeConfiguracao(std::string& host, std::string& caminho, std::string& senha, bool& sqlServer);

// The same from the settings file in the given folder (ending with "/"), with the password key
// looked up for that folder.
void readSettingsFrom(const std::string& folder, std::string& host, std::string& caminho, std::string& senha,
                      bool& sqlServer);

// Writes the section "dados" of the settings file in the given folder (ending with "/") so that
// readSettingsFrom gives these values back, the password enciphered with the key that `key` gives;
// the file's other sections stay as they are, and the new file takes the old one's place at once.
// Raises PasswordError for a password that cannot be stored (a control character),
// std::invalid_argument for a value with a line break, std::runtime_error for a file there that
// cannot be read whole (it is kept) and std::system_error when the file cannot be written. `key` is
// asked for once none of the first three is raised: a key it makes is not left behind by them.
void writeSettingsTo(const std::string& folder, const std::string& host, const std::string& caminho,
                     const std::string& senha, bool sqlServer, const std::function<PasswordKey()>& key);

// The settings of the database, read once at the start for everyone who needs them. Reading them
// raises nothing: a password that could not be deciphered raises its error when it is taken, where
// the reading would have raised it (host and path are there all the same).
class DatabaseSettings {
 public:
  DatabaseSettings() = default;
  DatabaseSettings(const DatabaseSettings&) = default;
  DatabaseSettings& operator=(const DatabaseSettings&) = default;
  ~DatabaseSettings();  // the password does not stay behind in freed memory

  std::string host;
  std::string caminho;
  bool sqlServer = false;

  const std::string& senha() const;
  // The database as a Firebird connection opens it (the bare path when the host is empty).
  std::string firebirdDatabase() const;

 private:
  friend DatabaseSettings readDatabaseSettings(const std::string& folder);
  std::string senha_;
  std::exception_ptr senhaError_;
};

// The settings file in the given folder (ending with "/"), with the password key looked up for it.
DatabaseSettings readDatabaseSettings(const std::string& folder);

}  // namespace support
