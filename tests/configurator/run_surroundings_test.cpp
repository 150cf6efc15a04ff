// kestrum as a process in surroundings a host may give it: a file size limit, a stderr that nobody
// reads or that is closed, a second termination signal for a run that does not stop, a lock on the
// error log that another process holds, a display or a database server that never answers. Each run
// keeps the embedded engine's lock files in a folder of its own: what such surroundings do to them
// must not reach the engine of any other process.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/firebird/firebird_connection.h"
#include "platform/os/descriptor.h"
#include "platform/text/encoding.h"
#include "support/event_log.h"
#include "tests/testlib/kestrum_process.h"
#include "tests/testlib/large_order.h"
#include "tests/testlib/rule_fixture.h"
#include "tests/testlib/temp_folder.h"

using namespace testlib;
using platform::os::Descriptor;
using platform::text::ToUtf8;

namespace {

const std::string kRunLogMissing =
    "O log de execu\xE7\xE3o n\xE3o p\xF4"
    "de ser gravado por inteiro";

// Tried first for every item: it fails to run and counts as false; the values are written all the
// same, and the status says so (4).
const std::string kFailingDecision =
    "INSERT INTO GRUPOEXP (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, 99, 'quebrada', 'I.cfop = "
    "''x''')";
// Its box, as stderr says it.
const std::string kDecisionBox = ToUtf8("H\xE1 algum erro na decis\xE3o:");

// A TCP listener on loopback that takes connections and never says a word.
class SilentListener {
 public:
  SilentListener() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(socket_.get(), 8) != 0 ||
        ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("no listener on loopback");
    port_ = ntohs(address.sin_port);
  }
  int port() const { return port_; }
  // Waits at most `bound` for a connection, which is then kept open and unanswered.
  bool waitForConnection(std::chrono::milliseconds bound) {
    pollfd wanted{socket_.get(), POLLIN, 0};
    if (::poll(&wanted, 1, static_cast<int>(bound.count())) != 1) return false;
    accepted_.push_back(
        std::make_unique<Descriptor>(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC)));
    return accepted_.back()->get() >= 0;
  }

 private:
  Descriptor socket_;
  int port_ = 0;
  std::vector<std::unique_ptr<Descriptor>> accepted_;
};

// The stderr of the next run (startKestrum's file, made a named pipe) that this test holds open and
// does not read while the run goes on, empty or full from the start; what it holds is read at the
// end.
class UnreadPipe {
 public:
  UnreadPipe(const std::string& path, bool full) : path_(path) {
    std::filesystem::remove(path);
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("no named pipe");
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("no named pipe");
    if (full) {
      const std::string block(4096, '.');
      while (::write(fd_, block.data(), block.size()) > 0) {
      }
      while (::write(fd_, ".", 1) > 0) {
      }
    }
  }
  ~UnreadPipe() {
    ::close(fd_);
    std::filesystem::remove(path_);
  }
  UnreadPipe(const UnreadPipe&) = delete;
  UnreadPipe& operator=(const UnreadPipe&) = delete;

  // What the run wrote, without the bytes that filled the pipe.
  std::string drain() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    return text.substr(std::min(text.find_first_not_of('.'), text.size()));
  }

 private:
  std::string path_;
  int fd_ = -1;
};

class RunSurroundings : public ::testing::Test {
 protected:
  void SetUp() override {
    loadDemoRules(db);
    writeSettings(folder.path(), db.path());
  }

  // A wrapper for startKestrum: the embedded engine's lock files in a folder of this test's own
  // (emptied first), the signals that writes raise taking their default action in the child (this
  // process may ignore them), and the shell command given, with the program and its arguments in
  // "$@".
  std::vector<std::string> inShell(const std::string& command = "exec \"$@\"") {
    std::filesystem::remove_all(lockFolder());
    std::filesystem::create_directories(lockFolder());
    return {
        "/usr/bin/env", "--default-signal=PIPE,XFSZ", "FIREBIRD_LOCK=" + lockFolder(), "bash", "-c", command,
        "bash"};
  }
  std::string lockFolder() const { return folder.path() + "lock/"; }

  ProcessResult run(const std::vector<std::string>& arguments, const std::vector<std::string>& wrapper) {
    auto child = startKestrum(folder.path(), arguments, wrapper);
    return outputOf(folder.path(), child->waitFor(std::chrono::minutes(2)).value_or(-1));
  }

  // One value read after the run, through `database` (the file itself by default).
  std::string value(const std::string& sql, const std::string& database = "",
                    const std::string& password = "") {
    platform::db::FirebirdConnection connection(database.empty() ? db.path() : database, "SYSDBA", password);
    auto query = connection.openQuery(sql);
    return query->eof() || query->field(0).isNull() ? std::string("<null>") : query->field(0).asString();
  }
  // How many items of order 1002 the demo rules gave a code: 2 when its values were written, else 0.
  std::string decidedItems() {
    return value("select count(*) from ositenspro where codos = 2 and codcalc in (40, 50)");
  }

  std::vector<std::string> runLogs() { return filesIn(folder.path() + "regrasNF/LogNF"); }
  std::string errorLog() { return readFile(folder.path() + "LogErro.txt"); }

  testlib::TestDatabase db;
  TempFolder folder;
};

}  // namespace

// Past the limit a write fails as on a full disk; the run goes on to its own end. The run logs need
// the database elsewhere, on the server, since every file the embedded engine writes counts.
TEST_F(RunSurroundings, AWritePastTheFileSizeLimitFailsOnlyThatWrite) {
  const std::optional<LoopbackServer> server = loopbackServer();
  if (!server) GTEST_SKIP() << "no Firebird server: run scripts/firebird-server start";
  const std::string& password = server->password;
  ASSERT_FALSE(password.empty()) << "a server listens, but not the one scripts/firebird-server starts";
  // 40 more items make the product pass's run log larger than the limit, which an error log entry
  // is not; the services pass's log fits.
  std::string items;
  for (int n = 101; n <= 140; ++n)
    items += "INSERT INTO OSITENSPRO (CODOS, NUMITEM, CODPRO, QUANTIDADE, PRECO) VALUES (1, " +
             std::to_string(n) + ", 1, 1, 10);\n";
  db.run(items);
  ASSERT_TRUE(db.shareWithServer());
  const std::string onServer = server->host + ":" + db.path();
  writeSettings(folder.path(), onServer, password);
  const std::vector<std::string> limit = inShell("ulimit -f 4 && exec \"$@\"");  // KB

  // The run log does not fit: the values stay, the host is told why the log is missing.
  ProcessResult r = run({"<OS>1001</OS>"}, limit);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(occurrences(r.err, ToUtf8(kRunLogMissing)), 1) << r.err;
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_EQ(value("select valorservicos from os where os = 1001", onServer, password), "329,8");
  EXPECT_NE(errorLog().find(kRunLogMissing + "\r\nTipo do Erro: RunLogError"), std::string::npos)
      << errorLog();
  EXPECT_NE(errorLog().find("File too large"), std::string::npos) << errorLog();

  // Nor does an entry of the error log: the old one stays as it was, and stderr says the run log's
  // problem and the entry that did not fit.
  const std::string old = "Log de Eventos do Sistema: \r\n" + std::string(8192, '-') + "\r\n";
  writeFile(folder.path() + "LogErro.txt", old);
  r = run({"<OS>1001</OS>"}, limit);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(occurrences(r.err, ToUtf8(kRunLogMissing + ": ")), 1) << r.err;
  EXPECT_NE(r.err.find(ToUtf8("O arquivo de log n\xE3o p\xF4"
                              "de ser gravado (Cannot write file")),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(ToUtf8("Msg Usr: Ocorreu a seguinte mensagm de erro: \n" + kRunLogMissing + "\n")),
            std::string::npos)
      << r.err;
  EXPECT_EQ(errorLog(), old);
}

// The embedded engine cannot write its database file (2.4 MB) past the limit, which leaves room for
// its lock files: the run fails with the engine's error and keeps nothing. Which error the engine
// gives depends on when it writes the page: the write's own ("File too large") or, in the shared
// mode, the commit's refusal of the transaction that the failed write spoilt.
TEST_F(RunSurroundings, ADatabaseFileThatCannotGrowFailsTheRun) {
  const ProcessResult r = run({"<OS>1001</OS>"}, inShell("ulimit -f 2048 && exec \"$@\""));  // KB
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_TRUE(r.err.find("[Erro] ") == 0 && (r.err.find("File too large") != std::string::npos ||
                                             r.err.find("transaction marked invalid") != std::string::npos))
      << r.err;
  EXPECT_EQ(value("select count(*) from os where valortotal is not null or valorservicos is not null"), "0");
}

// A database file on a full disk whose pages were never written (a sparse file, as copies on a
// copy-on-write disk are too): a page write fails, and the run fails with the engine's error. The
// process ends right after saying so, within its bound for letting the database go, whatever the
// engine does with the pages it could not write.
TEST_F(RunSurroundings, ADatabaseOnAFullDiskFailsTheRunAndTheProcessEnds) {
  const std::string disk = folder.path() + "disco";
  writeSettings(folder.path(), disk + "/" + std::filesystem::path(db.path()).filename().string());
  auto child =
      startKestrum(folder.path(), {"<OS>1001</OS>"}, fullDiskWrapper(folder.path(), disk, "4m", db.path()));
  const auto said = [&] { return !readFile(folder.path() + ".stderr").empty(); };
  for (int n = 0; n < 2400 && !said() && !child->waitFor(std::chrono::milliseconds(0)); ++n)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::optional<int> status = child->waitFor(std::chrono::seconds(15));
  ASSERT_TRUE(status.has_value()) << "still running after its line: " << readFile(folder.path() + ".stderr");
  const ProcessResult r = outputOf(folder.path(), *status);
  if (r.err.find("unshare:") != std::string::npos) GTEST_SKIP() << "no private mounts here: " << r.err;
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err.rfind("[Erro] ", 0), 0u) << r.err;
  EXPECT_EQ(occurrences(r.err, "\n"), 1) << r.err;
}

// A host that closes its end of stderr at once: the values are written and the status says that a
// decision failed, as with stderr closed.
TEST_F(RunSurroundings, AStderrNobodyReadsEndsNoRun) {
  db.run(kFailingDecision);
  const ProcessResult r = run({"<OS>1002</OS>"}, inShell("set -o pipefail; \"$@\" 2>&1 | true"));
  EXPECT_EQ(r.exitCode, 4) << r.err;
  EXPECT_EQ(decidedItems(), "2");
  EXPECT_NE(errorLog().find("quebrada"), std::string::npos);
}

// A run stuck in a library call does not come to its stop; a second signal ends the process at
// once, killed by the signal. The database drops the unfinished transaction by itself; nothing
// says the run was rolled back.
TEST_F(RunSurroundings, ASecondSignalEndsAStuckRunAtOnce) {
  writeFile(folder.path() + "tarmelinconf.ini", readFile(folder.path() + "tarmelinconf.ini") +
                                                    "[bibliotecas]\r\ntestlib=" + std::string(TEST_LIBRARY) +
                                                    "\r\n");
  const std::string mark = folder.path() + "preso";
  // In the services pass: the product pass has run its update statements by then.
  db.run(
      "INSERT INTO EXPRESOESSERV (CODCALC, ORDEM, NOME, OSITEN, CAMPO, FORMULA) VALUES (1, 99, 'preso', 2, "
      "'VALORISS', " +
      quoted("Espera(" + quoted(mark) +
             "); end; function Espera(c: string): integer; external 'testlib' name 'wait_forever'; "
             "function Resto: Currency; begin result := 0; ") +
      ")");
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    std::filesystem::remove(mark);
    auto child = startKestrum(folder.path(), {"<OS>1001</OS>"}, inShell());
    for (int n = 0; n < 1200 && !std::filesystem::exists(mark); ++n)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(mark)) << "the call was not reached";
    child->sendSignal(signal);
    // The first asks for a stop that the call never lets come.
    EXPECT_FALSE(child->waitFor(std::chrono::milliseconds(300)).has_value());
    child->sendSignal(signal);
    const std::optional<int> status = child->waitFor(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "still running after the second signal";
    const ProcessResult r = outputOf(folder.path(), *status);
    EXPECT_EQ(r.exitCode, 128 + signal) << r.err;
    EXPECT_EQ(value("select count(*) from os where valortotal is not null or valorservicos is not null"),
              "0");
    EXPECT_EQ(value("select count(*) from ositenspro where codcalc is not null and codcalc <> 12"), "0");
    for (const std::string& name : runLogs())
      EXPECT_TRUE(name.size() > 10 && name.substr(name.size() - 10) == ".inacabado") << name;
    EXPECT_EQ(errorLog(), "");
  }
}

// A host or service that starts kestrum with a standard descriptor closed: the first file opened
// after that (the engine's lock files, the database) would take its number, and every message meant
// for stderr would go into it; over the engine's shared memory it hangs every process on the lock
// folder. The descriptors are /dev/null then: nothing said lands in a file, and the run is as usual.
TEST_F(RunSurroundings, AClosedStandardDescriptorTakesNoMessageIntoAFile) {
  db.run(kFailingDecision);
  for (const char* closed : {"<&-", ">&-", "2>&-", "<&- 2>&-"}) {
    SCOPED_TRACE(closed);
    auto child =
        startKestrum(folder.path(), {"<OS>1002</OS>"}, inShell(std::string("exec \"$@\" ") + closed));
    const std::optional<int> status = child->waitFor(std::chrono::minutes(2));
    ASSERT_TRUE(status.has_value()) << "still running after two minutes";
    EXPECT_EQ(*status, 4) << readFile(folder.path() + ".stderr");
    EXPECT_EQ(decidedItems(), "2");
    std::vector<std::string> files{db.path()};
    for (const std::string& name : filesIn(lockFolder())) files.push_back(lockFolder() + name);
    for (const std::string& file : files) {
      const std::string bytes = readFile(file);
      EXPECT_EQ(bytes.find("[Aviso]"), std::string::npos) << file;
      EXPECT_EQ(bytes.find(kDecisionBox), std::string::npos) << file;
    }
  }
}

// A decision that fails for every item of a large order, with the same text or one that names each
// item's value: it is said once, and once more at the end with its count, on stderr and in
// LogErro.txt, so that a pipe its host reads only at the end does not fill and hold the run.
TEST_F(RunSurroundings, AFailingDecisionOnALargeOrderDoesNotFloodStderr) {
  insertOrder(db, 100, 5000, 2000);
  struct Case {
    const char* what;
    std::string regra;
  };
  const Case cases[] = {
      {"the same text for every item", "I.cfop = 'x'"},
      {"a text that names each item", "( zI.NUMITEM = 1 )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db.run("DELETE FROM GRUPOEXP WHERE CODCALC = 99");
    db.run("INSERT INTO GRUPOEXP (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, 99, 'quebrada', " +
           quoted(c.regra) + ")");
    std::filesystem::remove(folder.path() + "LogErro.txt");
    UnreadPipe stderrPipe(folder.path() + ".stderr", false);
    auto child = startKestrum(folder.path(), {"<OS>5000</OS>"}, inShell());
    const std::optional<int> status = child->waitFor(std::chrono::minutes(2));
    const std::string err = stderrPipe.drain();
    ASSERT_TRUE(status.has_value()) << "still running after two minutes: " << err.size()
                                    << " bytes on stderr";
    EXPECT_EQ(*status, 4) << err;
    EXPECT_EQ(occurrences(err, "[Aviso] "), 2) << err;
    EXPECT_EQ(occurrences(err, kDecisionBox), 2) << err;
    EXPECT_NE(
        err.find(ToUtf8("[Aviso] (dada 2001 vezes nesta execu\xE7\xE3o) ") + kDecisionBox + " quebrada; "),
        std::string::npos)
        << err;
    EXPECT_EQ(value("select count(*) from ositenspro where codos = 100 and valortotal is not null"), "2000");
    const std::string log = errorLog();
    EXPECT_EQ(occurrences(log, "H\xE1 algum erro na decis\xE3o:\r\n\r\nquebrada\r\n"), 2) << log;
    EXPECT_EQ(occurrences(log, "\r\n(dada 2001 vezes nesta execu\xE7\xE3o) H\xE1 algum erro"), 1) << log;
  }
}

// A stderr that its reader does not read, full from the start or filled by the run: the text that
// finds it full waits two seconds, then it gets no more; the run goes on to its end, and LogErro.txt
// says how many texts stderr missed.
TEST_F(RunSurroundings, AStderrThatStaysFullHoldsNoRun) {
  struct Case {
    const char* what;
    bool full;
    int decisions;
    std::string missed;  // how many, as LogErro.txt says
  };
  const Case cases[] = {
      {"full from the start", true, 1, "2"},
      {"filled by the run", false, 600, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db.run("DELETE FROM GRUPOEXP WHERE CODCALC = 99");
    std::string decisions;
    for (int n = 0; n < c.decisions; ++n)
      decisions += "INSERT INTO GRUPOEXP (CODREGRA, CODCALC, DESCRICAO, DECISAO) VALUES (1, 99, 'quebrada " +
                   std::to_string(n) + " " + std::string(200, 'd') + "', " + quoted("I.cfop = 'x'") + ");\n";
    db.run(decisions);
    std::filesystem::remove(folder.path() + "LogErro.txt");
    UnreadPipe stderrPipe(folder.path() + ".stderr", c.full);
    auto child = startKestrum(folder.path(), {"<OS>1002</OS>"}, inShell());
    const std::optional<int> status = child->waitFor(std::chrono::minutes(2));
    const std::string err = stderrPipe.drain();
    ASSERT_TRUE(status.has_value()) << "still running after two minutes";
    EXPECT_EQ(*status, 4) << err;
    EXPECT_EQ(decidedItems(), "2");
    if (c.full) {
      EXPECT_EQ(err, "");
    }
    const std::string log = errorLog();
    const std::size_t said = log.find("O stderr ficou cheio por 2 segundos sem ser lido: " + c.missed);
    ASSERT_NE(said, std::string::npos) << log;
    EXPECT_NE(log.find(" mensagens deste processo n\xE3o foram escritas nele", said), std::string::npos)
        << log;
  }
}

// Runs take turns at LogErro.txt through a lock file of their own: a lock on the program folder,
// which any process that can read it may take, holds nobody. A process that holds the log's own
// lock holds a run for a bounded time (the first entry longest); the entries then go to stderr, and
// the run goes on.
TEST_F(RunSurroundings, ALockOnTheErrorLogHoldsNoRunForLong) {
  db.run(kFailingDecision);
  struct Case {
    const char* what;
    std::string locked;
    bool logged;  // the entry is in LogErro.txt, else on stderr
  };
  const Case cases[] = {
      {"the program folder", folder.path(), true},
      {"the error log's own lock", folder.path() + "LogErro.txt.lock", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder.path() + "LogErro.txt");
    if (!std::filesystem::exists(c.locked)) writeFile(c.locked, "");
    const Descriptor held(::open(c.locked.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
    const ProcessResult r = run({"<OS>1002</OS>"}, inShell());
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(decidedItems(), "2");
    // The failed decision's entry, and at the end how often it failed.
    const std::string entry = "Msg Usr: Ocorreu a seguinte mensagm de erro: ";
    EXPECT_EQ(occurrences(errorLog(), entry), c.logged ? 2 : 0) << errorLog();
    EXPECT_EQ(occurrences(r.err, "LogErro.txt\" est"), c.logged ? 0 : 2) << r.err;
    EXPECT_EQ(occurrences(r.err, entry), c.logged ? 0 : 2) << r.err;
  }
}

// The run's entry goes at the end of the error log, whatever the log holds: its old bytes stay as
// they were (a last line without its line break gets one first), a log beyond its limit makes way
// for a new one, and an entry that cannot be written is said on stderr.
TEST_F(RunSurroundings, TheErrorLogTakesEachEntryAtItsEnd) {
  db.run(kFailingDecision);
  const std::string log = folder.path() + "LogErro.txt";
  const std::string rotated = folder.path() + "LogErro.1.txt";
  const std::string header = "Log de Eventos do Sistema: \r\nCLIENTE: \r\n" + std::string(104, '-') + "\r\n";
  std::string written = header;  // about a megabyte of entries as a run writes them
  const std::string entry = std::string(74, '_') + "\r\nOcorreu um erro!\r\n" + std::string(104, '-') +
                            "\r\nMsg Usr: antiga\r\n" + std::string(74, '_') + "\r\n\r\n";
  while (written.size() < 1024 * 1024) written += entry;
  struct Case {
    const char* what;
    std::function<void()> put;
    std::string kept;  // what the log starts with after the run
    bool logged;       // else the entry is on stderr
    bool rotated = false;
  };
  const Case cases[] = {
      {"a log the program wrote", [&] { writeFile(log, written); }, written, true},
      {"a last line without its line break", [&] { writeFile(log, header + "linha solta"); },
       header + "linha solta\r\n" + std::string(74, '_') + "\r\n", true},
      {"a log beyond its limit",
       [&] {
         writeFile(log, "cheio");
         std::filesystem::resize_file(log, support::kLogFileLimit + 1);
       },
       header + std::string(74, '_') + "\r\n", true, true},
      {"a folder in its place", [&] { std::filesystem::create_directory(log); }, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(log);
    std::filesystem::remove(rotated);
    c.put();
    const ProcessResult r = run({"<OS>1002</OS>"}, inShell());
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(decidedItems(), "2");
    const std::string box = "H\xE1 algum erro na decis\xE3o:\r\n\r\nquebrada\r\n";
    if (c.logged) {
      const std::string text = errorLog();
      EXPECT_EQ(text.substr(0, c.kept.size()), c.kept);
      // Its entry, and at the end how often it came.
      EXPECT_EQ(occurrences(text.substr(c.kept.size()), box), 2) << text.substr(c.kept.size());
      EXPECT_EQ(text.substr(text.size() - 78), std::string(74, '_') + "\r\n\r\n");
      EXPECT_EQ(occurrences(r.err, ToUtf8("esta entrada n\xE3o foi gravada")), 0) << r.err;
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(log));
      EXPECT_NE(r.err.find(ToUtf8("O arquivo de log n\xE3o p\xF4"
                                  "de ser gravado (")),
                std::string::npos)
          << r.err;
      EXPECT_EQ(
          occurrences(r.err, ToUtf8("Msg Usr: Ocorreu a seguinte mensagm de erro: \n\n\nH\xE1 algum erro")),
          1)
          << r.err;
    }
    EXPECT_EQ(std::filesystem::exists(rotated), c.rotated);
    if (c.rotated) {
      EXPECT_EQ(std::filesystem::file_size(rotated), support::kLogFileLimit + 1);
    }
  }
}

// A display that takes the connection and never answers counts as none once the probe's time is
// up: a batch run goes on without boxes, the editors say that there is no screen.
TEST_F(RunSurroundings, ADisplayThatNeverAnswersCountsAsNone) {
  SilentListener display;
  const std::string name = "127.0.0.1:" + std::to_string(display.port() - 6000);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string said;
  };
  const Case cases[] = {
      {{"<OS>1001</OS>"}, 0, ""},
      {{}, 1, ToUtf8("nenhuma tela dispon\xEDvel para os editores de regras")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "the editors" : c.arguments[0]);
    auto child = startKestrum(folder.path(), c.arguments, inShell(), name);
    const ProcessResult r = outputOf(folder.path(), child->waitFor(std::chrono::minutes(1)).value_or(-1));
    EXPECT_EQ(r.exitCode, c.status) << r.err;
    if (c.said.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  EXPECT_EQ(value("select valorprodutos from os where os = 1001"), "7275,9655");
}

// Below the size the engine gives its lock file (LockMemSize) and its monitor file, the engine
// would die of SIGBUS at the first attach, with nothing said. The program says so before it touches
// the engine: no lock file is made.
TEST_F(RunSurroundings, AFileSizeLimitTheEngineCannotLiveWithIsToldAtStart) {
  // An engine whose settings ask for a lock file of 2 MiB: the installed one's files, its own
  // settings file.
  writeEngineFolder(folder.path() + "engine/",
                    "include " + installedEngineFolder() + "/firebird.conf\nLockMemSize = 2M\n");
  struct Case {
    const char* engine;  // FIREBIRD, when not the installed one
    int kilobytes;
    const char* need;
  };
  const Case cases[] = {{"", 1000, "1048576"}, {"engine/", 1536, "2097152"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kilobytes);
    const std::string firebird = *c.engine != '\0' ? "FIREBIRD=" + folder.path() + c.engine + " " : "";
    const ProcessResult r = run({"<OS>1001</OS>"}, inShell("ulimit -f " + std::to_string(c.kilobytes) +
                                                           " && " + firebird + "exec \"$@\""));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(occurrences(r.err, "\n"), 1) << r.err;
    EXPECT_NE(r.err.find("(ulimit -f) \xC3\xA9 de " + std::to_string(c.kilobytes * 1024) + " bytes"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(std::string("pelo menos ") + c.need + " bytes"), std::string::npos) << r.err;
    EXPECT_EQ(filesIn(lockFolder()), std::vector<std::string>{});
    // An unattended host finds it in the error log.
    EXPECT_EQ(occurrences(errorLog(), "(ulimit -f) \xE9 de " + std::to_string(c.kilobytes * 1024) + " bytes"),
              1)
        << errorLog();
  }
  EXPECT_EQ(value("select count(*) from os where valortotal is not null or valorservicos is not null"), "0");
}

// A database server that takes the connection and never answers holds the attach; a stop ends the
// process at once, with its status and its entry in LogErro.txt: nothing was open to roll back.
TEST_F(RunSurroundings, AStopWhileTheDatabaseAttachesEndsTheRunAtOnce) {
  SilentListener server;
  const std::string settings = readFile(folder.path() + "tarmelinconf.ini");
  const std::size_t host = settings.find("host=\r\n");
  ASSERT_NE(host, std::string::npos);
  writeFile(folder.path() + "tarmelinconf.ini", settings.substr(0, host) + "host=127.0.0.1/" +
                                                    std::to_string(server.port()) +
                                                    settings.substr(host + 5));
  auto child = startKestrum(folder.path(), {"<OS>1001</OS>"}, inShell());
  ASSERT_TRUE(server.waitForConnection(std::chrono::minutes(1)));
  child->sendSignal(SIGTERM);
  const std::optional<int> status = child->waitFor(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value()) << "still attaching after the signal";
  const ProcessResult r = outputOf(folder.path(), *status);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const std::string said =
      "Execu\xE7\xE3o interrompida a pedido (sinal de t\xE9rmino) enquanto o banco de dados era aberto";
  EXPECT_NE(r.err.find("[Erro] " + ToUtf8(said)), std::string::npos) << r.err;
  EXPECT_NE(errorLog().find("Form/Objeto: dmRegraNF\r\nClasse Obj: TdmRegraNF\r\nMsg Usr: Ocorreu a seguinte "
                            "mensagm de erro: \r\n" +
                            said),
            std::string::npos)
      << errorLog();
}

// A stop while the editors wait for a display that does not answer is said as a stop, not as a
// missing display.
TEST_F(RunSurroundings, AStopWhileTheDisplayIsProbedIsSaidAsAStop) {
  SilentListener display;
  auto child =
      startKestrum(folder.path(), {}, inShell(), "127.0.0.1:" + std::to_string(display.port() - 6000));
  ASSERT_TRUE(display.waitForConnection(std::chrono::minutes(1)));
  child->sendSignal(SIGTERM);
  const ProcessResult r = outputOf(folder.path(), child->waitFor(std::chrono::seconds(30)).value_or(-1));
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err,
            ToUtf8("kestrum: interrompido a pedido (sinal de t\xE9rmino) enquanto a tela era procurada: os "
                   "editores de regras n\xE3o foram abertos\n"));
}
