#include "tests/testlib/kestrum_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/password_cipher.h"
#include "tests/testlib/temp_folder.h"

extern char** environ;

namespace testlib {

namespace fs = std::filesystem;

void writeSettings(const std::string& folder, const std::string& databasePath, const std::string& password) {
  const std::string hexKey = "00112233445566778899aabbccddeeff";
  writeFile(folder + "tarmelinconf.key", hexKey + "\n");
  const std::string senha = support::encipherPassword(password, support::parsePasswordKey(hexKey));
  writeFile(folder + "tarmelinconf.ini",
            "[dados]\r\nSQLSERVER=0\r\nhost=\r\ncaminho=" + databasePath + "\r\nsenha=" + senha + "\r\n");
}

ProcessResult runKestrum(const std::string& folder, const std::vector<std::string>& arguments) {
  const std::string program = folder + "kestrum";
  if (!fs::exists(program)) fs::copy_file(std::string(KESTRUM_BINARY_DIR) + "/configurator/kestrum", program);

  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (entry.rfind("KESTRUM_SENHA_KEY=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
        entry.rfind("WAYLAND_DISPLAY=", 0) == 0 || entry.rfind("LC_ALL=", 0) == 0 ||
        entry.rfind("LC_CTYPE=", 0) == 0 || entry.rfind("LANG=", 0) == 0)
      continue;
    environment.push_back(entry);
  }
  environment.push_back("LC_ALL=C.UTF-8");
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::vector<std::string> args{program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const std::string outPath = folder + ".stdout", errPath = folder + ".stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start kestrum");
  int status = 0;
  ::waitpid(pid, &status, 0);

  ProcessResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  fs::remove(outPath);
  fs::remove(errPath);
  return result;
}

}  // namespace testlib
