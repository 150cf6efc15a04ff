#pragma once
// Scratch files of a test: a folder of its own under the system's temporary folder, removed with its
// content when the object goes, which a failed assertion or an exception does too.

#include <string>
#include <vector>

namespace testlib {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Ends with "/".
  const std::string& path() const { return path_; }

  // Writes a file of the folder.
  void write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// Whole content of a file ("" when it cannot be read).
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// The names of the files in a folder, sorted; none when it does not exist.
std::vector<std::string> filesIn(const std::string& folder);

}  // namespace testlib
