// Run log files: unfinished until their run ends, never a cut log under a final name.

#include "configurator/rules/run_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/testlib/file_size_limit.h"
#include "tests/testlib/temp_folder.h"

using namespace configurator;
using namespace testlib;

namespace {

// Adds the texts in the order given, so that order is the order of the entries in the file.
RunLog logOf(std::initializer_list<std::string> texts) {
  RunLog log;
  for (const std::string& text : texts) log.add(text);
  return log;
}

// Keeps the trailing separator, so a file name from filesIn can be appended to it directly.
std::string logFolder(const TempFolder& folder) {
  return folder.path() + "regrasNF/LogNF/";
}

}  // namespace

// The file is first written under a ".inacabado" name and renamed by finish. Each entry, including
// one with an embedded CRLF, gets a single stamp followed by "-" and ends with CRLF.
TEST(RunLogFile, UnfinishedUntilTheRunEnds) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() + "regrasNF");
  RunLogFile file =
      RunLogFile::write(logOf({"update os set a = 1\r\nwhere os = 1", "update b"}), folder.path());
  ASSERT_TRUE(file.enabled());
  EXPECT_FALSE(file.finished());
  const std::regex unfinished(R"(Log_RegrasNF_\d\d_\d\d_\d{4}_\d\d_\d\d_\d\d\.log\.inacabado)");
  ASSERT_EQ(filesIn(logFolder(folder)).size(), 1u);
  EXPECT_TRUE(std::regex_match(filesIn(logFolder(folder))[0], unfinished)) << filesIn(logFolder(folder))[0];

  // Appended entries follow the ones given to write, in the same file, before the rename.
  file.append({"ERRO: x", "desfeito"});
  file.finish();
  EXPECT_TRUE(file.finished());
  const std::regex finished(R"(Log_RegrasNF_\d\d_\d\d_\d{4}_\d\d_\d\d_\d\d\.log)");
  ASSERT_EQ(filesIn(logFolder(folder)).size(), 1u);
  EXPECT_TRUE(std::regex_match(filesIn(logFolder(folder))[0], finished));
  // path() follows the rename and names the finished file, not the ".inacabado" one.
  EXPECT_EQ(file.path(), logFolder(folder) + filesIn(logFolder(folder))[0]);
  const std::string stamp = R"(\d\d_\d\d_\d{4}_\d\d_\d\d_\d\d-)";
  const std::regex text(stamp + "update os set a = 1\r\nwhere os = 1\r\n" + stamp + "update b\r\n" + stamp +
                        "ERRO: x\r\n" + stamp + "desfeito\r\n");
  EXPECT_TRUE(std::regex_match(readFile(file.path()), text)) << readFile(file.path());
}

// Three writes in quick succession, finished out of order, must leave three files with different
// contents, so no log has taken or overwritten another's name.
TEST(RunLogFile, LogsOfTheSameSecondKeepTheirOwnNames) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() + "regrasNF");
  RunLogFile first = RunLogFile::write(logOf({"1"}), folder.path());
  RunLogFile second = RunLogFile::write(logOf({"2"}), folder.path());
  second.finish();
  RunLogFile third = RunLogFile::write(logOf({"3"}), folder.path());
  first.finish();
  third.finish();
  EXPECT_EQ(filesIn(logFolder(folder)).size(), 3u);
  EXPECT_NE(readFile(first.path()), readFile(second.path()));
  EXPECT_NE(readFile(third.path()), readFile(second.path()));
  EXPECT_NE(readFile(third.path()), readFile(first.path()));
}

// With dezabLog.par in the program folder, append and finish can still be called and create no
// file.
TEST(RunLogFile, SwitchedOffOnPurposeWritesNothing) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() + "regrasNF");
  writeFile(folder.path() + "dezabLog.par", "");
  RunLogFile file = RunLogFile::write(logOf({"update"}), folder.path());
  EXPECT_FALSE(file.enabled());
  file.append({"x"});
  file.finish();
  EXPECT_TRUE(filesIn(logFolder(folder)).empty());
}

// Two failures: with no regrasNF folder the first write throws, and under a 1000-byte limit 8000
// bytes of entries throw RunLogError naming the log file.
TEST(RunLogFile, ALogThatCannotBeWrittenSaysSo) {
  TempFolder folder;
  // No regrasNF folder: LogNF cannot be made.
  EXPECT_THROW(RunLogFile::write(logOf({"update"}), folder.path()), RunLogError);

  std::filesystem::create_directory(folder.path() + "regrasNF");
  const std::string statement(4000, 'u');
  try {
    // The limit lives only inside this block, so the checks after the catch read the file without
    // it.
    FileSizeLimit full(1000);
    RunLogFile::write(logOf({statement, statement}), folder.path());
    FAIL() << "a cut log was reported as written";
  } catch (const RunLogError& error) {
    EXPECT_NE(std::string(error.what()).find("Log_RegrasNF_"), std::string::npos) << error.what();
  }
  // What was written keeps the name that says it is unfinished.
  ASSERT_EQ(filesIn(logFolder(folder)).size(), 1u);
  EXPECT_NE(filesIn(logFolder(folder))[0].find(".inacabado"), std::string::npos);
  EXPECT_LE(readFile(logFolder(folder) + filesIn(logFolder(folder))[0]).size(), 1000u);
}
