/*
 * Gives each test a scratch folder that mkdtemp creates and the destructor removes with everything
 * in it. It also has free helpers that read, write and list files by path. TempFolder::write goes
 * through writeFile, and none of these helpers throws on a missing or unreadable file.
 */
#include "tests/testlib/temp_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testlib {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // A unique name from the system, so that parallel tests and parameterized names never meet.
  std::string pattern = (fs::temp_directory_path() / "kestrum-test-XXXXXX").string();
  // mkdtemp fills in the six X characters in place, so pattern then holds the created folder's
  // name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("Cannot create a temporary folder");
  path_ = pattern + "/";
}

TempFolder::~TempFolder() {
  std::error_code error;
  fs::remove_all(path_, error);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const {
  writeFile(path_ + name, bytes);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The error_code overload turns a missing folder into an empty list instead of an exception.
// Subfolders are listed as well as files, and sorting fixes the directory's unspecified order.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testlib
