// kestrum-settings run as a process, as a host sets a program folder up: what it writes runs an
// order through kestrum, and what it refuses it refuses in one line, leaving the settings as they
// were and no new key file.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/password_cipher.h"
#include "support/settings.h"
#include "tests/testlib/child_process.h"
#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"
#include "tests/testlib/test_database.h"

using namespace testlib;

namespace {

struct ToolRun {
  int exitCode = -1;
  std::string err;
};

// Runs the tool with `input` as its standard input; `wrapper` goes before it, `environment` is added
// to the test's own (without a key in it).
ToolRun runSettingsTool(const std::vector<std::string>& arguments, const std::string& input,
                        const std::vector<std::string>& wrapper = {},
                        const std::vector<std::string>& environment = {}) {
  TempFolder io;
  io.write("in", input);
  std::vector<std::string> argv = wrapper;
  argv.insert(argv.end(), {"/bin/sh", "-c", "in=$1; shift; exec \"$@\" <\"$in\"", "sh", io.path() + "in",
                           KESTRUM_SETTINGS_TOOL});
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env = environmentWithout({"KESTRUM_SENHA_KEY"});
  env.insert(env.end(), environment.begin(), environment.end());
  ChildProcess child(argv, env, io.path() + "out", io.path() + "err");
  ToolRun run;
  run.exitCode = child.waitFor(std::chrono::minutes(1)).value_or(-1);
  EXPECT_EQ(readFile(io.path() + "out"), "");
  run.err = readFile(io.path() + "err");
  return run;
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(KestrumSettings, AFolderItSetsUpRunsAnOrder) {
  unsetenv("KESTRUM_SENHA_KEY");
  testlib::TestDatabase db;
  loadDemoRules(db);
  TempFolder program;
  // A new folder: the password from standard input, a new key beside it.
  ToolRun run = runSettingsTool({"--database", db.path(), program.path()}, "masterkey\r\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string key = readFile(program.path() + "tarmelinconf.key");
  EXPECT_EQ(key.size(), 33u) << key;
  EXPECT_NO_THROW(support::parsePasswordKey(key));
  EXPECT_EQ(modeOf(program.path() + "tarmelinconf.key"), 0600u);
  const support::DatabaseSettings first = support::readDatabaseSettings(program.path());
  EXPECT_EQ(first.caminho, db.path());
  EXPECT_EQ(first.host, "");
  EXPECT_EQ(first.senha(), "masterkey");
  EXPECT_FALSE(first.sqlServer);

  // Once more, on a server with the password in a file: the key stays, and so does a section of the
  // host's own.
  writeFile(program.path() + "tarmelinconf.ini",
            readFile(program.path() + "tarmelinconf.ini") + "[outra]\r\nchave=valor\r\n");
  program.write("senha", "s3nh@ x\n");
  run = runSettingsTool({"--sqlserver", "--host", "srv ", "--password-file", program.path() + "senha",
                         "--database", "base", program.path()},
                        "");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(readFile(program.path() + "tarmelinconf.key"), key);
  EXPECT_NE(readFile(program.path() + "tarmelinconf.ini").find("[outra]\r\nchave=valor\r\n"),
            std::string::npos);
  const support::DatabaseSettings second = support::readDatabaseSettings(program.path());
  EXPECT_EQ(second.host, "srv ");
  EXPECT_EQ(second.caminho, "base");
  EXPECT_EQ(second.senha(), "s3nh@ x");
  EXPECT_TRUE(second.sqlServer);

  // Back to the database, and kestrum runs an order there.
  run = runSettingsTool({"--database", db.path(), program.path()}, "masterkey\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const ProcessResult r = runKestrum(program.path(), {"<OS>1001</OS>"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto connection = db.connect();
  EXPECT_EQ(connection->openQuery("select valorprodutos from os where os = 1001")->field(0).asString(),
            "7275,9655");
}

// With the key in the environment, kestrum takes that one: the password is stored with it, and no
// key file is made.
TEST(KestrumSettings, AKeyInTheEnvironmentIsTheOneUsed) {
  TempFolder program;
  const std::string environmentKey = "0123456789abcdef0123456789abcdef";
  const ToolRun run = runSettingsTool({"--database", "/b.fdb", program.path()}, "masterkey\n", {},
                                      {"KESTRUM_SENHA_KEY=" + environmentKey});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(filesIn(program.path()), std::vector<std::string>{"tarmelinconf.ini"});
  setenv("KESTRUM_SENHA_KEY", environmentKey.c_str(), 1);
  const support::DatabaseSettings read = support::readDatabaseSettings(program.path());
  unsetenv("KESTRUM_SENHA_KEY");
  EXPECT_EQ(read.senha(), "masterkey");
}

TEST(KestrumSettings, WhatItRefusesItRefusesInOneLine) {
  TempFolder program;
  const std::string& p = program.path();
  // Large enough to outgrow a file size limit that a key file fits under.
  std::string before = "[dados]\r\nhost=antes\r\n[bibliotecas]\r\n";
  for (int n = 0; n < 1000; ++n)
    before += "lib" + std::to_string(n) + "=/opt/lib/lib" + std::to_string(n) + ".so\r\n";
  // The folder seen read-only by the tool alone, in a namespace of its own.
  const std::vector<std::string> readOnlyFolder = {
      "/usr/bin/unshare",
      "--user",
      "--map-root-user",
      "--mount",
      "sh",
      "-c",
      "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec \"$@\"",
      "sh",
      p};
  struct Case {
    std::string what;
    std::function<void()> make;
    std::vector<std::string> arguments;
    std::string input;
    std::string said;
    std::vector<std::string> wrapper = {};
  };
  const std::vector<std::string> database = {"--database", "/b.fdb"};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), database.begin(), database.end());
    return more;
  };
  const Case cases[] = {
      {"a folder it cannot write", [] {}, with({p}), "x\n",
       "cannot write " + p + "tarmelinconf.key: Read-only file system", readOnlyFolder},
      {"a folder that is not there", [] {}, with({p + "nenhuma"}), "x\n",
       "cannot write " + p + "nenhuma/tarmelinconf.key: No such file or directory"},
      {"a password file that is a folder", [&] { std::filesystem::create_directory(p + "senha"); },
       with({"--password-file", p + "senha", p}), "",
       "cannot read the password file " + p + "senha: Not a regular file"},
      {"a password file that is a pipe", [&] { ASSERT_EQ(::mkfifo((p + "senha").c_str(), 0600), 0); },
       with({"--password-file", p + "senha", p}), "",
       "cannot read the password file " + p + "senha: Not a regular file"},
      {"a key file it cannot read", [&] { std::filesystem::create_directory(p + "tarmelinconf.key"); },
       with({p}), "x\n", "The key file \"" + p + "tarmelinconf.key\" cannot be read (Not a regular file)"},
      {"a key file that holds no key", [&] { program.write("tarmelinconf.key", "0011\n"); }, with({p}), "x\n",
       "The key in \"" + p + "tarmelinconf.key\" is not 32 hexadecimal digits"},
      {"a settings file it cannot read whole",
       [&] {
         program.write("tarmelinconf.key", "00112233445566778899aabbccddeeff\n");
         std::filesystem::remove(p + "tarmelinconf.ini");
         std::filesystem::create_directory(p + "tarmelinconf.ini");
       },
       with({p}), "x\n", "cannot read " + p + "tarmelinconf.ini: Not a regular file"},
      {"a settings file it cannot read whole, and no key yet",
       [&] {
         std::filesystem::remove(p + "tarmelinconf.ini");
         std::filesystem::create_directory(p + "tarmelinconf.ini");
       },
       with({p}), "x\n", "cannot read " + p + "tarmelinconf.ini: Not a regular file"},
      {"a settings file that outgrows the file size limit",
       [] {},
       with({p}),
       "x\n",
       "cannot write " + p + "tarmelinconf.ini: File too large",
       {"/bin/sh", "-c", "ulimit -f 8 && exec \"$@\"", "sh"}},
      {"no password", [] {}, with({p}), "", "no password on standard input"},
      {"a password kestrum could not read back", [] {}, with({p}), "tab\tsenha\n",
       "The database password holds a control character, which cannot be stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(p))
      std::filesystem::remove_all(entry.path());
    program.write("tarmelinconf.ini", before);
    c.make();
    const bool keyBefore = std::filesystem::exists(p + "tarmelinconf.key");
    const ToolRun run = runSettingsTool(c.arguments, c.input, c.wrapper);
    if (!c.wrapper.empty() && run.err.find("unshare:") != std::string::npos) {
      std::cerr << "no private mounts here, case skipped: " << run.err;
      continue;
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("kestrum-settings: " + c.said, 0), 0u) << run.err;
    EXPECT_EQ(occurrences(run.err, "\n"), 1) << run.err;
    if (!std::filesystem::is_directory(p + "tarmelinconf.ini")) {
      EXPECT_EQ(readFile(p + "tarmelinconf.ini"), before);
    }
    // Nor a new key file, nor a file half written.
    EXPECT_EQ(std::filesystem::exists(p + "tarmelinconf.key"), keyBefore);
    for (const auto& entry : std::filesystem::directory_iterator(p))
      EXPECT_FALSE(entry.path().filename().string().starts_with("tarmelinconf.ini.")) << entry.path();
  }
  // A wrong command line: what is wrong, then how it goes.
  const ToolRun run = runSettingsTool({p}, "x\n");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(
      run.err.rfind("kestrum-settings: --database is required\nusage: kestrum-settings --database DB", 0), 0u)
      << run.err;
}

}  // namespace
