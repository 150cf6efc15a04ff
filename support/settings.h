#pragma once
// The settings file "tarmelinconf.ini" beside the executable, section "dados": which server
// (SQLSERVER), the server host (host), the database (caminho) and the enciphered password (senha).
// The system only reads it.

#include <exception>
#include <string>

namespace support {

// Fills the four out-values from the settings file beside the executable. A missing file reads
// as all keys missing. The password is deciphered (see password_cipher.h); its errors leave this
// routine with host and path already filled.
void LeConfiguracao(std::string& host, std::string& caminho, std::string& senha, bool& sqlServer);

// The same from the settings file in the given folder (ending with "/"), with the password key
// looked up for that folder.
void readSettingsFrom(const std::string& folder, std::string& host, std::string& caminho, std::string& senha,
                      bool& sqlServer);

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
