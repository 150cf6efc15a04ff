// The main of every test executable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's exit-time scan crashes in some processes that attached through the embedded
// database engine (its threads are being torn down then); those tests opt out of it and keep every
// other sanitizer check.
extern "C" const char* __asan_default_options() {
#if defined(KESTRUM_NO_LEAK_CHECK)
  return "detect_leaks=0";
#else
  return "detect_leaks=1";
#endif
}
#endif

int main(int argc, char** argv) {
  // Windows are real but never reach a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
