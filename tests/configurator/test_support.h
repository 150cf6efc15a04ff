#pragma once
// Helpers of the configurator tests: a scratch program folder, the settings file with its key, and
// running kestrum as a process from such a folder.

#include <string>
#include <vector>

namespace kestrum_test {

// A new empty folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Ends with "/".
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes "tarmelinconf.ini" (an embedded Firebird database: empty host) and the key file
// "tarmelinconf.key" into the folder.
void writeSettings(const std::string& folder, const std::string& databasePath,
                   const std::string& password = "masterkey");

// Whole content of a file ("" when it cannot be read).
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

// The names of the files in a folder, sorted; none when it does not exist.
std::vector<std::string> filesIn(const std::string& folder);

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Copies the built kestrum into the folder and runs it there with the arguments, without a display,
// without the password key in the environment, and with a UTF-8 locale, as a person's terminal here.
ProcessResult runKestrum(const std::string& folder, const std::vector<std::string>& arguments);

}  // namespace kestrum_test
