// Whole files written at once: the new content or the old one, never a part, and no file left behind.

#include "platform/os/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/testlib/temp_folder.h"

using platform::os::CreateFileOnce;
using platform::os::ReplaceFile;

namespace {

// Keeps the permission bits together with setuid, setgid and sticky, and drops the file-type bits.
// A failed stat is reported, and the zeroed struct then yields 0.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(FileReplacement, ANewFileGetsItsModeAnOldOneKeepsItsOwn) {
  testlib::TempFolder folder;
  const std::string path = folder.path() + "settings";
  // The mode passed in applies because the file does not exist yet.
  ReplaceFile(path, "one\r\n", 0640);
  EXPECT_EQ(testlib::readFile(path), "one\r\n");
  EXPECT_EQ(modeOf(path), 0640u);
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  // Replacing keeps the 0604 that chmod set and ignores the 0600 passed in.
  ReplaceFile(path, "two", 0600);
  EXPECT_EQ(testlib::readFile(path), "two");
  EXPECT_EQ(modeOf(path), 0604u);
  // After both writes only the target is in the folder, with no leftover temporary file beside it.
  EXPECT_EQ(testlib::filesIn(folder.path()), std::vector<std::string>{"settings"});
}

TEST(FileReplacement, AFileOnceMadeIsNeverReplaced) {
  testlib::TempFolder folder;
  const std::string path = folder.path() + "key";
  EXPECT_TRUE(CreateFileOnce(path, "first\n", 0600));
  EXPECT_EQ(modeOf(path), 0600u);
  // The second call returns false and leaves the first content and mode untouched.
  EXPECT_FALSE(CreateFileOnce(path, "second\n", 0600));
  EXPECT_EQ(testlib::readFile(path), "first\n");
  EXPECT_EQ(testlib::filesIn(folder.path()), std::vector<std::string>{"key"});
}

TEST(FileReplacement, WhatCannotBeWrittenIsNamedAndLeavesNothing) {
  testlib::TempFolder folder;
  std::filesystem::create_directory(folder.path() + "taken");
  // One path has a missing parent folder and the other is an existing directory. Both must fail.
  for (const std::string& path : {folder.path() + "none/file", folder.path() + "taken"}) {
    SCOPED_TRACE(path);
    try {
      ReplaceFile(path, "x", 0600);
      ADD_FAILURE() << "written";
    } catch (const std::system_error& e) {
      // rfind at position 0 checks a prefix: the message starts with "cannot write <path>: " and a
      // reason follows.
      EXPECT_EQ(std::string(e.what()).rfind("cannot write " + path + ": ", 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(CreateFileOnce(folder.path() + "none/file", "x", 0600), std::system_error);
  // The failures leave no stray file, and the directory is neither replaced nor removed.
  EXPECT_EQ(testlib::filesIn(folder.path()), std::vector<std::string>{"taken"});
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "taken"));
}

}  // namespace
