#pragma once
// The settings file "tarmelinconf.ini" beside the executable, section "dados": which server
// (SQLSERVER), the server host (host), the database (caminho) and the enciphered password (senha).
// The system only reads it.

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

}  // namespace support
