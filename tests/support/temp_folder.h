/*
 * Creates a uniquely named folder under the system temp directory when constructed, and removes it
 * with everything inside when destroyed; copying is deleted so only one object owns it.
 */
#pragma once
// A temporary folder for one test, removed with its content afterwards.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace supporttest {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrum-support-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX in place, hence the writable buffer from data().
    path_ = mkdtemp(pattern.data());
    path_ += "/";
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Ends with "/".
  const std::string& path() const { return path_; }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + name, std::ios::binary) << bytes;
  }

 private:
  std::string path_;
};

}  // namespace supporttest
