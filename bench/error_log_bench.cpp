// The cost of one error log entry (an entry as the rule engine writes it: the form, the message, the
// memory report) on a log that already holds 1 MiB and one that holds 60 MiB, near the size at which
// it makes way for a new one. An entry is appended, so both should cost about the same: the ratio of
// the two is printed. The anchor is a bare append of the same bytes under the same kind of lock.
//
//   error_log_bench [entries per size]   (default 500)

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/event_log.h"
#include "tests/testlib/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

class Form : public support::LoggedComponent {
 public:
  std::string componentName() const override { return "frmKovrel"; }
  std::string className() const override { return "TfrmKovrel"; }
};

const Form form;
const std::string kMessage =
    "Ocorreu a seguinte mensagm de erro: \r\n\r\n\r\nH\xE1 algum erro na decis\xE3o:\r\n\r\nfrete por estado";

support::TZUNLogEvento entryFor(const std::string& path) {
  support::TZUNLogEvento log;
  log.SetObjeto(form);
  log.SetMensagem(kMessage);
  log.SetTitulo("Ocorreu um erro!");
  log.SetArquivoLog(path);
  log.SetIncluiTextoExtra(true);
  log.SetIncluiMemoria(true);
  log.SetExcecao(support::LoggedError{"EScriptError", "Error in unit 'Test' on line 1 : Division by zero"});
  return log;
}

// One entry as the program appends it.
std::string oneEntry(const testlib::TempFolder& scratch) {
  support::TZUNLogEvento first = entryFor(scratch.path() + "LogErro.txt");
  if (!first.GravaEvento()) return {};
  return first.lastAddition().substr(first.lastAddition().find(std::string(74, '_')));
}

// A log of at least `size` bytes made of entries as the program writes them.
std::string logOf(const std::string& folder, std::size_t size, const std::string& entry) {
  const std::string path = folder + "LogErro.txt";
  std::string bytes = "Log de Eventos do Sistema: \r\nCLIENTE: \r\n" + std::string(104, '-') + "\r\n";
  while (bytes.size() < size) bytes += entry;
  testlib::writeFile(path, bytes);
  return path;
}

struct Figures {
  double median = 0;  // microseconds per entry
  double mean = 0;
};

Figures figuresOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  Figures f;
  f.median = times[times.size() / 2];
  for (double t : times) f.mean += t;
  f.mean /= static_cast<double>(times.size());
  return f;
}

double microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

Figures entries(const std::string& path, int count) {
  std::vector<double> times;
  for (int n = 0; n < count; ++n) {
    support::TZUNLogEvento log = entryFor(path);
    const auto start = Clock::now();
    if (!log.GravaEvento()) std::fprintf(stderr, "an entry was not written\n");
    times.push_back(microseconds(Clock::now() - start));
  }
  return figuresOf(times);
}

// The same bytes appended with no entry to compose: what the file work alone costs.
Figures bareAppends(const std::string& path, const std::string& bytes, int count) {
  std::vector<double> times;
  for (int n = 0; n < count; ++n) {
    const auto start = Clock::now();
    const int lock = ::open((path + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    ::flock(lock, LOCK_EX);
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (::write(fd, bytes.data(), bytes.size()) < 0) std::fprintf(stderr, "a bare append failed\n");
    ::close(fd);
    ::close(lock);
    times.push_back(microseconds(Clock::now() - start));
  }
  return figuresOf(times);
}

}  // namespace

int main(int argc, char* argv[]) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
  std::printf("error log entries, %d per size (microseconds per entry)\n", count);
  std::printf("%-10s %12s %12s %16s\n", "log", "median", "mean", "bare append");
  const std::string entry = oneEntry(testlib::TempFolder());
  if (entry.empty()) {
    std::fprintf(stderr, "no entry could be written\n");
    return 1;
  }
  Figures small{}, large{};
  for (const std::size_t mib : {std::size_t{1}, std::size_t{60}}) {
    const testlib::TempFolder folder;
    const std::string path = logOf(folder.path(), mib * 1024 * 1024, entry);
    const Figures f = entries(path, count);
    const Figures bare = bareAppends(path, entry, count);
    std::printf("%4zu MiB   %12.1f %12.1f %16.1f\n", mib, f.median, f.mean, bare.median);
    (mib == 1 ? small : large) = f;
  }
  std::printf("ratio 60 MiB / 1 MiB: median %.2f, mean %.2f (goal: within 2)\n", large.median / small.median,
              large.mean / small.mean);
  return 0;
}
