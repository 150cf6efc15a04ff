// The main of every test executable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
  // The embedded database engine keeps its lock and monitoring files in a folder of this test
  // process (its children inherit it): files that a killed process left behind for a database file
  // whose number a new test database got again cannot stall this one.
  std::string lockFolder;
  if (std::getenv("FIREBIRD_LOCK") == nullptr) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrum-fblock-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      lockFolder = pattern;
      setenv("FIREBIRD_LOCK", (lockFolder + "/").c_str(), 1);
    }
  }
  testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!lockFolder.empty()) {
    std::error_code error;
    std::filesystem::remove_all(lockFolder, error);
  }
  return result;
}
