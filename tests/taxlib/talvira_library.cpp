/*
 * Loads the built library once, looks up CalculaICMSSUBST, and gives the tests a call wrapper and
 * a way to capture stderr around a call.
 */
#include "tests/taxlib/talvira_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace taxlib_test {

talvira::CalculaICMSSUBSTFn CalculaICMSSUBST() {
  // Initialised once; if loading throws, the static stays uninitialised and the next call tries
  // again.
  static talvira::CalculaICMSSUBSTFn function = [] {
    void* library = dlopen(TALVIRA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw std::runtime_error(dlerror());
    void* symbol = dlsym(library, "CalculaICMSSUBST");
    if (symbol == nullptr) throw std::runtime_error(dlerror());
    return reinterpret_cast<talvira::CalculaICMSSUBSTFn>(symbol);
  }();
  return function;
}

double Calcula(platform::db::Connection& connection, const Call& call) {
  return CalculaICMSSUBST()(connection, call.codPro, call.codLoja, call.codCli, call.tipoMovimento,
                            call.valor, call.valorAdicional, call.percIncluso, call.ignoraValidacao);
}

std::string StderrOf(const std::function<void()>& call) {
  testing::internal::CaptureStderr();
  try {
    call();
  } catch (...) {
    // Ends the capture before rethrowing, so later tests do not start inside an open capture.
    testing::internal::GetCapturedStderr();
    throw;
  }
  return testing::internal::GetCapturedStderr();
}

}  // namespace taxlib_test
