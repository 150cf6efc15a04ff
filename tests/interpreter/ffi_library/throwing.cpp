// A function of the test library that a C++ exception leaves, through the caller's frames.

#include <stdexcept>

extern "C" int throw_exception() {
  throw std::runtime_error("exception from the library");
}
