// Writing to a stderr that its reader does not read: the write waits for room, but a stop ends the
// wait, a pipe that stays full gets no more, and the host's own description of the pipe stays as it
// was. A library that closes the process's descriptors takes none of the writes.

#include "platform/os/stderr_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "platform/os/stop_request.h"

namespace {

// Runs `body` in a child process whose stderr is the write end of a new pipe, and gives the read
// end to `reader` in this process while it runs. The child's exit status, or -1 when it had not
// ended after `bound` (it is killed then).
int inChildWritingToAPipe(const std::function<int()>& body, const std::function<void(int)>& reader,
                          std::chrono::seconds bound) {
  int ends[2];
  if (::pipe(ends) != 0) return -2;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
    ::_exit(body());
  }
  ::close(ends[1]);
  reader(ends[0]);
  const auto end = std::chrono::steady_clock::now() + bound;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ::close(ends[0]);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(ends[0]);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Fills the pipe on stderr to the last byte, through a description of its own.
void fillStderr() {
  const int own = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK);
  const std::string block(4096, 'x');
  while (::write(own, block.data(), block.size()) > 0) {
  }
  while (::write(own, "x", 1) > 0) {
  }
  ::close(own);
}

TEST(StderrWriter, AStopEndsTheWaitForAReaderThatNeverReads) {
  const int status = inChildWritingToAPipe(
      [] {
        fillStderr();
        std::thread stop([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          platform::os::RequestStop();
        });
        const bool written = platform::os::WriteToStderr("[Aviso] nobody reads this\n");
        stop.join();
        // The host's description of the pipe is still a blocking one.
        const bool blocking = (::fcntl(STDERR_FILENO, F_GETFL) & O_NONBLOCK) == 0;
        return written ? 1 : blocking ? 0 : 2;
      },
      [](int) {}, std::chrono::seconds(30));
  EXPECT_EQ(status, 0) << "1: the write claims success, 2: stderr was made non-blocking, -1: it still waits";
}

// A reader that takes nothing for a while will not take the rest in time either: the text that found
// the pipe full is given up, and every later one too, even once the pipe has room again.
TEST(StderrWriter, APipeThatStaysFullGetsNoFurtherText) {
  const int status = inChildWritingToAPipe(
      [&] {
        fillStderr();
        const auto start = std::chrono::steady_clock::now();
        const bool first = platform::os::WriteToStderr("[Aviso] first\n");
        const auto waited = std::chrono::steady_clock::now() - start;
        if (first || waited < platform::os::kStderrStuckAfter * 9 / 10) return 1;
        // Room again: this process reads its own stderr empty.
        const int reader = ::open("/proc/self/fd/2", O_RDONLY | O_NONBLOCK);
        char buffer[4096];
        while (::read(reader, buffer, sizeof buffer) > 0) {
        }
        const bool second = platform::os::WriteToStderr("[Aviso] second\n");
        if (second || std::chrono::steady_clock::now() - start - waited > std::chrono::seconds(1)) return 2;
        return platform::os::StderrTextsLeftOut() == 2 ? 0 : 3;
      },
      [](int) {}, std::chrono::seconds(60));
  EXPECT_EQ(status, 0) << "1: the first write did not wait or claims success, 2: the second was tried, "
                          "3: the count is wrong, -1: it still waits";
}

// A library may close every descriptor of the process, and a file opened later may take the number
// of the writer's own description of the pipe: the next text still goes to the pipe that stderr is.
TEST(StderrWriter, ALibraryThatClosesTheDescriptorsTakesNoText) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> reuse;  // what takes the freed numbers
  };
  const Case cases[] = {
      {"a file", [](const std::string& file) { ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); }},
      {"a blocking duplicate of stderr", [](const std::string&) { ::dup(STDERR_FILENO); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char name[] = "/tmp/stderr-writer-XXXXXX";
    const int made = ::mkstemp(name);
    ASSERT_GE(made, 0);
    ::close(made);
    std::string received;
    const int status = inChildWritingToAPipe(
        [&] {
          if (!platform::os::WriteToStderr("one\n")) return 1;
          for (int fd = 3; fd < 1024; ++fd) ::close(fd);
          for (int n = 0; n < 4; ++n) c.reuse(name);
          return platform::os::WriteToStderr("two\n") ? 0 : 2;
        },
        [&](int fd) {
          char buffer[100];
          for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
        },
        std::chrono::seconds(30));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(received, "one\ntwo\n");
    std::FILE* file = std::fopen(name, "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fgetc(file), EOF) << "a text went into the file";
    std::fclose(file);
    std::remove(name);
  }
}

TEST(StderrWriter, AReaderThatTakesItsTimeGetsEveryByteInOrder) {
  std::string text;
  for (int n = 0; n < 20000; ++n) text += "line " + std::to_string(n) + "\n";  // beyond a pipe's room
  std::string received;
  const int status = inChildWritingToAPipe(
      [&] { return platform::os::WriteToStderr(text) ? 0 : 1; },
      [&](int fd) {
        char buffer[1000];
        for (ssize_t n; received.size() < text.size() && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
          received.append(buffer, static_cast<std::size_t>(n));
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      },
      std::chrono::seconds(60));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(received == text) << received.size() << " of " << text.size() << " bytes";
}

}  // namespace
