/*
 * Prepares program folders for the kestrum configurator and runs it there as a ChildProcess, with
 * a copy of the built binary, a reduced environment and optional wrapper commands placed before
 * the program. The wrappers build on each other: fullLogDiskWrapper calls fullDiskWrapper, which
 * starts with ownLockFolderWrapper's env call, then runs unshare and a shell that mounts a tmpfs
 * and execs the rest. The child writes to .stdout and .stderr in the folder, which outputOf reads
 * and then deletes, so two runs in one folder must not overlap.
 */
#include "tests/testlib/kestrum_process.h"

#include <filesystem>

#include "support/password_cipher.h"
#include "support/settings.h"
#include "tests/testlib/temp_folder.h"

namespace testlib {

namespace fs = std::filesystem;

void writeSettings(const std::string& folder, const std::string& databasePath, const std::string& password) {
  // The key file and writeSettingsTo get the same text, so the written settings match the key the
  // program finds beside them.
  const std::string hexKey = "00112233445566778899aabbccddeeff";
  writeFile(folder + "tarmelinconf.key", hexKey + "\n");
  // Removes any earlier settings file, so the one written next is the only settings file in the
  // folder.
  std::filesystem::remove(folder + "tarmelinconf.ini");
  support::writeSettingsTo(folder, "", databasePath, password, false,
                           [&] { return support::parsePasswordKey(hexKey); });
}

std::unique_ptr<ChildProcess> startKestrum(const std::string& folder,
                                           const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& wrapper,
                                           const std::string& display) {
  const std::string program = folder + "kestrum";
  // The binary is copied only once per folder; later runs reuse that copy.
  if (!fs::exists(program))
    fs::copy_file(std::string(KESTRUM_BINARY_DIR) + "/configurator/program/kestrum", program);
  // A host's batch job: no session, so no runtime folder either.
  std::vector<std::string> hidden{
      "KESTRUM_SENHA_KEY", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "LC_ALL", "LC_CTYPE", "LANG"};
  // On a display of its own it draws there, not offscreen.
  if (!display.empty()) hidden.push_back("QT_QPA_PLATFORM");
  // The parent's own LSAN_OPTIONS is dropped; the child gets the value set below instead.
  hidden.push_back("LSAN_OPTIONS");
  std::vector<std::string> environment = environmentWithout(hidden);
  // A fixed locale, so the child's output does not depend on the test's environment.
  environment.push_back("LC_ALL=C.UTF-8");
  if (!display.empty()) environment.push_back("DISPLAY=" + display);
  // In the sanitizer build the leak checker keeps stderr the program's own (no list of the
  // suppressions it used), and lets go what the D-Bus and font libraries keep to the end once Qt
  // has opened a real display (the program's end leaves out their clean-up, as it leaves out every
  // exit handler). Other builds ignore the variable.
  const std::string suppressions = folder + ".leaks-kept";
  writeFile(suppressions, "leak:libdbus-1.so\nleak:libfontconfig.so\n");
  environment.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" + suppressions);
  // The command line is the wrapper words, then the program, then its arguments, e.g. /usr/bin/env
  // FIREBIRD_LOCK=... kestrum followed by the arguments.
  std::vector<std::string> args = wrapper;
  args.push_back(program);
  args.insert(args.end(), arguments.begin(), arguments.end());
  return std::make_unique<ChildProcess>(args, environment, folder + ".stdout", folder + ".stderr");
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

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  // Searching again from at + 1 counts overlapping matches: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string installedEngineFolder() {
  return KESTRUM_FIREBIRD_ROOT;
}

void writeEngineFolder(const std::string& folder, const std::string& settings) {
  fs::create_directories(folder);
  // Every installed file except firebird.conf is linked by absolute path. create_symlink fails on
  // a name that already exists, so the folder must not already hold those links.
  for (const fs::directory_entry& entry : fs::directory_iterator(installedEngineFolder()))
    if (entry.path().filename() != "firebird.conf")
      fs::create_symlink(fs::absolute(entry.path()), folder + entry.path().filename().string());
  writeFile(folder + "firebird.conf", settings);
}

std::string ownLockFolder(const std::string& folder) {
  std::filesystem::create_directories(folder + "lock");
  // `folder` ends with "/", so the value reads "FIREBIRD_LOCK=<folder>lock/".
  return "FIREBIRD_LOCK=" + folder + "lock/";
}

std::vector<std::string> ownLockFolderWrapper(const std::string& folder) {
  // env sets the variable and then execs the rest of the command line.
  return {"/usr/bin/env", ownLockFolder(folder)};
}

std::vector<std::string> fullDiskWrapper(const std::string& folder, const std::string& mounted,
                                         const std::string& size, const std::string& copied) {
  std::filesystem::create_directories(mounted);
  std::vector<std::string> wrapper = ownLockFolderWrapper(folder);
  // In the script, $0 is "sh", $1 the mount point, $2 the size and $3 the file to copy. unshare
  // with a user namespace mapped to root gives the right to mount, and the mount namespace keeps
  // the mount to the child. The 1G write of zeros into "cheio" fills whatever room is left, with
  // its error hidden. shift 3 then leaves the words startKestrum appends (program and arguments)
  // for exec.
  wrapper.insert(
      wrapper.end(),
      {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
       "mount -t tmpfs -o size=\"$2\" tmpfs \"$1\" && { [ -z \"$3\" ] || cp --sparse=always \"$3\" "
       "\"$1/\"; } && head -c 1G /dev/zero > \"$1/cheio\" 2>/dev/null; shift 3; exec \"$@\"",
       "sh", mounted, size, copied});
  return wrapper;
}

std::vector<std::string> fullLogDiskWrapper(const std::string& folder) {
  return fullDiskWrapper(folder, folder + "regrasNF/LogNF", "4k");
}

ProcessResult runKestrum(const std::string& folder, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& wrapper) {
  auto child = startKestrum(folder, arguments, wrapper);
  // A child still running after five minutes gives exit code -1; the ChildProcess destructor kills
  // it when `child` goes out of scope.
  const std::optional<int> status = child->waitFor(std::chrono::minutes(5));
  return outputOf(folder, status.value_or(-1));
}

}  // namespace testlib
