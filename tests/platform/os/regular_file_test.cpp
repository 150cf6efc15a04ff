// Files read from outside: only regular files within the limit, and never a wait.

#include "platform/os/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/os/stop_request.h"
#include "tests/testlib/temp_folder.h"

using platform::os::FileRead;
using platform::os::ReadRegularFile;

namespace {

// kLimit is 204800 bytes, so the large files below need more than one read.
constexpr std::size_t kLimit = 200 * 1024;  // beyond one read chunk

TEST(RegularFile, OnlyARegularFileWithinTheLimitIsRead) {
  testlib::TempFolder folder;
  const std::string& dir = folder.path();
  const std::string atLimit(kLimit, 'a');
  folder.write("plain", "abc\r\n");
  folder.write("empty", "");
  folder.write("atLimit", atLimit);
  // atLimit is exactly kLimit bytes and is read, while one byte more gives kTooLarge. The limit is
  // therefore inclusive.
  folder.write("oversized", atLimit + "b");
  // A symlink to a regular file is followed and read like the file itself.
  std::filesystem::create_symlink(dir + "plain", dir + "link");
  // A FIFO with no writer must be refused as kNotRegular without blocking on it.
  ASSERT_EQ(::mkfifo((dir + "fifo").c_str(), 0600), 0);
  // /dev/zero reached through a symlink is a character device that never ends. It must be refused,
  // not read up to the limit.
  std::filesystem::create_symlink("/dev/zero", dir + "zero");
  std::filesystem::create_directory(dir + "folder");

  struct Case {
    std::string path;
    FileRead outcome;
    std::string bytes;
  };
  // "plain/under" treats a regular file as a folder, and the test expects kMissing for it. Every
  // outcome other than kRead leaves bytes empty.
  const Case cases[] = {
      {dir + "plain", FileRead::kRead, "abc\r\n"},   {dir + "empty", FileRead::kRead, ""},
      {dir + "link", FileRead::kRead, "abc\r\n"},    {dir + "atLimit", FileRead::kRead, atLimit},
      {dir + "oversized", FileRead::kTooLarge, ""},  {dir + "missing", FileRead::kMissing, ""},
      {dir + "plain/under", FileRead::kMissing, ""}, {dir + "fifo", FileRead::kNotRegular, ""},
      {dir + "zero", FileRead::kNotRegular, ""},     {dir + "folder", FileRead::kNotRegular, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto file = ReadRegularFile(c.path, kLimit);
    EXPECT_EQ(file.outcome, c.outcome);
    EXPECT_EQ(file.bytes, c.bytes);
    // read() is true only for kRead.
    EXPECT_EQ(file.read(), c.outcome == FileRead::kRead);
  }
  // reason() gives a text for each outcome. For a missing file it is the system's description of
  // ENOENT.
  EXPECT_EQ(ReadRegularFile(dir + "folder", kLimit).reason(), "Not a regular file");
  EXPECT_EQ(ReadRegularFile(dir + "missing", kLimit).reason(), "No such file or directory");
}

// A /proc file says it has size 0 and is read to its end all the same.
TEST(RegularFile, AProcFileReadsWhole) {
  // /proc/meminfo reports size 0, so the read has to go on to end of file instead of trusting the
  // size.
  const auto file = ReadRegularFile("/proc/meminfo", 64 * 1024);
  ASSERT_TRUE(file.read());
  EXPECT_EQ(file.bytes.rfind("MemTotal:", 0), 0u);
  EXPECT_EQ(file.bytes.back(), '\n');
}

// A stop request ends a read that takes more than one chunk, unless the caller reads without the
// check; a small file is read regardless.
TEST(RegularFile, AStopRequestEndsALongRead) {
  testlib::TempFolder folder;
  folder.write("small", "abc");
  folder.write("large", std::string(kLimit, 'a'));
  // The stop request is set just before the reads and cleared right after them, before any
  // assertion, so a failed expectation cannot leave it set for other tests.
  platform::os::RequestStop();
  const auto large = ReadRegularFile(folder.path() + "large", kLimit);
  // A nullptr third argument turns the stop check off, and all kLimit bytes come back.
  const auto unchecked = ReadRegularFile(folder.path() + "large", kLimit, nullptr);
  // The small file fits in one chunk and is read in full despite the request.
  const auto small = ReadRegularFile(folder.path() + "small", kLimit);
  platform::os::ClearStopRequest();
  // A stopped read returns no partial bytes.
  EXPECT_EQ(large.outcome, FileRead::kStopped);
  EXPECT_TRUE(large.bytes.empty());
  EXPECT_EQ(unchecked.bytes.size(), kLimit);
  EXPECT_EQ(small.bytes, "abc");
}

TEST(RegularFile, OnlyARegularFileIsAMarker) {
  testlib::TempFolder folder;
  const std::string& dir = folder.path();
  folder.write("plain", "");
  std::filesystem::create_symlink(dir + "plain", dir + "link");
  // A dangling link counts as not regular, the same as a missing path.
  std::filesystem::create_symlink(dir + "missing", dir + "dangling");
  std::filesystem::create_directory(dir + "folder");
  ASSERT_EQ(::mkfifo((dir + "fifo").c_str(), 0600), 0);
  for (const char* name : {"plain", "link"}) EXPECT_TRUE(platform::os::IsRegularFile(dir + name)) << name;
  for (const char* name : {"missing", "dangling", "folder", "fifo"})
    EXPECT_FALSE(platform::os::IsRegularFile(dir + name)) << name;
  // /dev/null is a character device, so it is not a marker.
  EXPECT_FALSE(platform::os::IsRegularFile("/dev/null"));
}

}  // namespace
