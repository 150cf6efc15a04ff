#pragma once
// The settings file "tarmelinconf.ini" beside the executable, section "dados": which server
// (SQLSERVER), the server host (host), the database (caminho) and the enciphered password (senha).
// The program reads it; the settings tool writes it.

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
// readSettingsFrom gives these values back, the password enciphered with `key`; the file's other
// sections stay as they are, and the new file takes the old one's place at once. Raises
// PasswordError for a password that cannot be stored (a control character), std::invalid_argument
// for a value with a line break, std::runtime_error for a file there that cannot be read whole (it
// is kept) and std::system_error when the file cannot be written.
void writeSettingsTo(const std::string& folder, const std::string& host, const std::string& caminho,
                     const std::string& senha, bool sqlServer, const PasswordKey& key);

}  // namespace support
