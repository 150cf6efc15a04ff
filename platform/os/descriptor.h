#pragma once
// An open file descriptor that is closed when it goes.

#include <unistd.h>

#include <utility>

namespace platform::os {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor over, for a close whose failure counts.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace platform::os
