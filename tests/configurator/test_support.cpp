/*
 * Helpers for the kestrum process tests: a temporary folder that is deleted with its contents,
 * whole-file reads and writes, and a settings pair that points kestrum at a test database.
 * startKestrum copies the built program into the folder and runs it there, sending stdout and
 * stderr to hidden files in the same folder. outputOf reads those files and then deletes them.
 * runKestrum joins the two steps and waits at most five minutes.
 */
#include "test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/password_cipher.h"

namespace kestrum_test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "kestrum-test-XXXXXX").string();
  // mkdtemp creates the directory and writes the unique name over the XXXXXX in place, so the
  // string's buffer must be writable.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // The trailing slash lets callers append file names directly, as in folder + "kestrum".
  path_ = pattern + "/";
}

TempFolder::~TempFolder() {
  // With the error_code overload, a failed removal is ignored instead of throwing from the
  // destructor.
  std::error_code error;
  fs::remove_all(path_, error);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Binary mode keeps bytes such as \r\n unchanged, and a missing file gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

void writeSettings(const std::string& folder, const std::string& databasePath, const std::string& password) {
  const std::string hexKey = "00112233445566778899aabbccddeeff";
  writeFile(folder + "tarmelinconf.key", hexKey + "\n");
  // The password is enciphered with the same key that was just written to tarmelinconf.key.
  const std::string senha = support::encipherPassword(password, support::parsePasswordKey(hexKey));
  writeFile(folder + "tarmelinconf.ini",
            "[dados]\r\nSQLSERVER=0\r\nhost=\r\ncaminho=" + databasePath + "\r\nsenha=" + senha + "\r\n");
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  // The names are sorted so results do not depend on directory order, and a missing folder yields
  // an empty list.
  std::sort(names.begin(), names.end());
  return names;
}

std::unique_ptr<testlib::ChildProcess> startKestrum(const std::string& folder,
                                                    const std::vector<std::string>& arguments,
                                                    const std::vector<std::string>& wrapper) {
  const std::string program = folder + "kestrum";
  // The program is copied only once per folder, so later runs in that folder reuse the copy.
  if (!fs::exists(program)) fs::copy_file(std::string(KESTRUM_BINARY_DIR) + "/configurator/kestrum", program);
  std::vector<std::string> environment = testlib::environmentWithout(
      {"KESTRUM_SENHA_KEY", "DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_CTYPE", "LANG"});
  // The locale and display variables are dropped and C.UTF-8 is set, so stderr comes out in UTF-8
  // whatever the caller's environment.
  environment.push_back("LC_ALL=C.UTF-8");
  std::vector<std::string> args = wrapper;
  args.push_back(program);
  args.insert(args.end(), arguments.begin(), arguments.end());
  return std::make_unique<testlib::ChildProcess>(args, environment, folder + ".stdout", folder + ".stderr");
}

ProcessResult outputOf(const std::string& folder, int exitCode) {
  ProcessResult result;
  result.exitCode = exitCode;
  result.out = readFile(folder + ".stdout");
  result.err = readFile(folder + ".stderr");
  fs::remove(folder + ".stdout");
  fs::remove(folder + ".stderr");
  return result;
}

ProcessResult runKestrum(const std::string& folder, const std::vector<std::string>& arguments) {
  auto child = startKestrum(folder, arguments);
  // If the run does not finish within five minutes, the exit code is reported as -1.
  const std::optional<int> status = child->waitFor(std::chrono::minutes(5));
  return outputOf(folder, status.value_or(-1));
}

}  // namespace kestrum_test
