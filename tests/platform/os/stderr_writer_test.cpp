// Writing to a stderr that its reader does not read: the write waits for room, but a stop ends the
// wait, and the host's own description of the pipe stays as it was.

#include "platform/os/stderr_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
