// kestrum: the rule configurator. With a tag in its first argument ("<OS>n</OS>", "<EXP>n</EXP>") it
// calculates that document with the rules stored in the database, writes it back and ends; the exit
// status tells whether all tag work succeeded.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "configurator/data_module.h"

namespace {

// A real message box needs a display; without one (a host's batch job) boxes go to stderr.
bool displayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr) {
    const std::string name(platform);
    if (name == "offscreen" || name == "minimal") return false;
  }
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

void printUsage() {
  std::fputs(
      "uso: kestrum \"<OS>n\xFAmero</OS>\"   calcula a venda e grava os valores\n"
      "     kestrum \"<EXP>n\xFAmero</EXP>\" calcula a expedi\xE7\xE3o e grava os valores\n"
      "Os editores de regras ainda n\xE3o fazem parte deste programa.\n",
      stderr);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string first = argc > 1 ? argv[1] : "";
  const std::string second = argc > 2 ? argv[2] : "";
  if (!configurator::TemEtiqueta(first)) {
    printUsage();
    return 2;
  }
  std::unique_ptr<QApplication> application;
  if (displayAvailable()) application = std::make_unique<QApplication>(argc, argv);
  configurator::TdmRegraNF dmRegraNF(first, second);
  return dmRegraNF.tagWorkSucceeded() ? 0 : 1;
}
