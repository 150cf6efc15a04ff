// Writes the settings file "tarmelinconf.ini" and the password key "tarmelinconf.key" into a
// program folder, as the host application would, for a Firebird database opened by the embedded
// engine (empty host). The key already in the folder is kept; a new one is drawn at random.
//
//   write_settings <folder> <database file> <password>

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "support/password_cipher.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "uso: write_settings <pasta> <arquivo do banco> <senha>\n");
    return 2;
  }
  std::string folder = argv[1];
  if (folder.back() != '/') folder += '/';
  const std::string keyPath = folder + "tarmelinconf.key";
  try {
    if (!std::ifstream(keyPath)) {
      std::random_device random;
      std::string hex;
      for (int n = 0; n < 16; ++n) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>(random() & 0xFF));
        hex += byte;
      }
      std::ofstream(keyPath, std::ios::binary) << hex << "\n";
    }
    const support::PasswordKey key = support::loadPasswordKey(folder);
    std::ofstream ini(folder + "tarmelinconf.ini", std::ios::binary | std::ios::trunc);
    ini << "[dados]\r\nSQLSERVER=0\r\nhost=\r\ncaminho=" << argv[2]
        << "\r\nsenha=" << support::encipherPassword(argv[3], key) << "\r\n";
    if (!ini) throw std::runtime_error("cannot write " + folder + "tarmelinconf.ini");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
