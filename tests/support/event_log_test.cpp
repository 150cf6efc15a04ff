// The event and error log: file layout byte for byte, failures, concurrent writers.

#include "support/event_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <thread>
#include <vector>

#include "platform/dataset/client_dataset.h"
#include "platform/os/stop_request.h"
#include "platform/ui/message_box.h"
#include "support/general.h"
#include "support/locked_file_update.h"
#include "tests/testlib/temp_folder.h"

namespace support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testlib::readFile;

// Date, time and memory figures change from run to run.
std::string normalized(const std::string& text) {
  static const std::regex date(R"(\d\d/\d\d/\d{4} - \d\d:\d\d:\d\d)");
  static const std::regex number(R"(: -?\d+ ( ?)bytes)");
  return std::regex_replace(std::regex_replace(text, date, "<date>"), number, ": <n> $1bytes");
}

class Form : public LoggedComponent {
 public:
  std::string componentName() const override { return "frmKovrel"; }
  std::string className() const override { return "TfrmKovrel"; }
};

const std::string kHeader =
    "Log de Eventos do Sistema: \r\nCLIENTE: Loja 1\r\n" + std::string(104, '-') + "\r\n";
const std::string kUnderscores(74, '_');
const std::string kHyphens(104, '-');

class EventLog : public testing::Test {
 protected:
  testlib::TempFolder folder;
  fs::path dir = folder.path();
  std::string path = folder.path() + "LogErro.txt";

  // The files in the log's folder other than the writers' lock file.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename() != "LogErro.txt.lock") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TZUNLogEvento make(const std::string& message) const {
    TZUNLogEvento log;
    log.SetCliente("Loja 1");
    log.SetTitulo("Ocorreu um erro!");
    log.SetMensagem(message);
    log.SetArquivoLog(path);
    return log;
  }

  Form form;
};

TEST_F(EventLog, FirstWriteStartsTheFileWithItsHeader) {
  TZUNLogEvento log = make("linha 1\r\nsegunda linha \xE7");
  log.SetObjeto(form);
  ASSERT_TRUE(log.GravaEvento());
  const std::string expected = kHeader + kUnderscores + "\r\nOcorreu um erro!\r\n" + kHyphens +
                               "\r\n<date>\r\nForm/Objeto: frmKovrel\r\nClasse Obj: TfrmKovrel\r\n"
                               "Msg Usr: linha 1\r\nsegunda linha \xE7\r\n" +
                               kUnderscores + "\r\n\r\n";
  EXPECT_EQ(normalized(readFile(path)), expected);
  EXPECT_EQ(log.lastAddition(), readFile(path));
  EXPECT_TRUE(
      std::regex_search(readFile(path), std::regex(R"(\r\n\d\d/\d\d/20\d\d - [0-2]\d:[0-5]\d:[0-5]\d\r\n)")));
}

TEST_F(EventLog, SecondWriteKeepsTheLogAndAddsItsEntry) {
  TZUNLogEvento first = make("um");
  ASSERT_TRUE(first.GravaEvento());
  const std::string before = readFile(path);
  TZUNLogEvento second = make("dois");
  second.SetCliente("outro cliente");  // the header is written once only
  ASSERT_TRUE(second.GravaEvento());
  EXPECT_EQ(readFile(path), before + kUnderscores + "\r\nOcorreu um erro!\r\n" + kHyphens +
                                "\r\nMsg Usr: dois\r\n" + kUnderscores + "\r\n\r\n");
  EXPECT_EQ(second.lastAddition(), readFile(path).substr(before.size()));
}

// An entry goes after what the log holds, untouched; a last line without its line break gets one
// first, and an empty file gets the header.
TEST_F(EventLog, AnEntryIsAppendedAfterWhatTheLogHolds) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;  // what stands before the entry then
  };
  const std::string entry = kUnderscores + "\r\nOcorreu um erro!\r\n" + kHyphens + "\r\nMsg Usr: novo\r\n" +
                            kUnderscores + "\r\n\r\n";
  const Case cases[] = {
      {"a last line without its line break", kHeader + "linha solta", kHeader + "linha solta\r\n"},
      {"a last line ended by a bare CR", kHeader + "linha\r", kHeader + "linha\r\n"},
      {"a last line ended by a bare LF", kHeader + "linha\n", kHeader + "linha\n"},
      {"an empty file", "", kHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testlib::writeFile(path, c.before);
    TZUNLogEvento log = make("novo");
    ASSERT_TRUE(log.GravaEvento());
    EXPECT_EQ(readFile(path), c.after + entry);
    EXPECT_EQ(log.lastAddition(), readFile(path).substr(c.before.size()));
  }
}

// A run stopped by a signal logs why after the stop was requested: a long log takes the entry too.
TEST_F(EventLog, ALongLogTakesAnEntryAfterAStopRequest) {
  testlib::writeFile(path, kHeader + std::string(200 * 1024, 'x') + "\r\n");
  const std::string before = readFile(path);
  platform::os::RequestStop();
  const bool written = make("parado").GravaEvento();
  platform::os::ClearStopRequest();
  EXPECT_TRUE(written);
  EXPECT_EQ(readFile(path).rfind(before, 0), 0u);
  EXPECT_NE(readFile(path).find("Msg Usr: parado\r\n"), std::string::npos);
}

TEST_F(EventLog, EntryAboutADatasetListsItsFields) {
  platform::dataset::ClientDataSet ds("cdsTotais");
  auto& cod = ds.addField({"CodCalc", platform::dataset::FieldKind::Integer});
  auto& nome = ds.addField({"Nome", platform::dataset::FieldKind::String, 20});
  ds.addField({"CampoOs", platform::dataset::FieldKind::String, 60});
  ds.createDataSet();
  ds.insert();
  cod.setInteger(3);
  nome.setString("Total \xC9");
  ds.post();
  TZUNLogEvento log = make("m");
  log.SetObjeto(ds);
  ASSERT_TRUE(log.GravaEvento());
  EXPECT_EQ(normalized(readFile(path)),
            kHeader + kUnderscores + "\r\nOcorreu um erro!\r\n" + kHyphens +
                "\r\n<date>\r\nForm/Objeto: cdsTotais\r\nClasse Obj: TClientDataSet\r\nMsg Usr: m\r\n"
                "\r\nCampo: CodCalc\t\t\t\tValor: 3\r\nCampo: Nome\t\t\t\tValor: Total \xC9\r\n"
                "Campo: CampoOs\t\t\t\tValor: \r\n" +
                kUnderscores + "\r\n\r\n");
}

namespace faults {
struct EBancoFora : std::runtime_error {
  using std::runtime_error::runtime_error;
};
}  // namespace faults

TEST_F(EventLog, EntryAboutAQueryParameterAndAnError) {
  const LoggedParameter parameter{"cod", "1001", "1001"};
  TZUNLogEvento log = make("falhou");
  log.SetObjeto(parameter);
  log.SetExcecao(ErroDe(faults::EBancoFora("sem conex\xE3o")));
  ASSERT_TRUE(log.GravaEvento());
  EXPECT_EQ(normalized(readFile(path)), kHeader + kUnderscores + "\r\nOcorreu um erro!\r\n" + kHyphens +
                                            "\r\n<date>\r\nForm/Objeto: \r\n"
                                            "\tparametro: cod\r\n\tstring nativa: 1001\r\n\tValor: 1001\r\n"
                                            "\r\nClasse Obj: TParam\r\n"
                                            "Msg Usr: falhou\r\n"
                                            "Tipo do Erro: EBancoFora\r\n"
                                            "Mensagem: sem conex\xE3o\r\n" +
                                            kUnderscores + "\r\n\r\n");
  EXPECT_EQ(ErroDe(std::out_of_range("x")).className, "out_of_range");
}

TEST_F(EventLog, BoxAddsTheErrorMessageOnlyWhenAskedAndBelongsToItsWindow) {
  platform::ui::MessageRecorder boxes;
  auto* window = reinterpret_cast<platform::ui::WindowHandle>(&boxes);  // only compared, never used
  TZUNLogEvento log = make("texto");
  log.SetMostraMensagem(true);
  log.SetHandleJanela(window);
  log.SetExcecao(LoggedError{"EScriptError", "User break"});
  ASSERT_TRUE(log.GravaEvento());
  log.SetIncluiMensagemErro(true);
  ASSERT_TRUE(log.GravaEvento());
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "texto");
  EXPECT_EQ(boxes.boxes()[1].text, "texto\r\nUser break");
  EXPECT_EQ(boxes.boxes()[1].owner, window);
  EXPECT_EQ(log.GetHandleJanela(), window);
  // The entry has the error's own lines whatever the box shows.
  EXPECT_NE(readFile(path).find("Msg Usr: texto\r\nTipo do Erro: EScriptError\r\nMensagem: User break\r\n"),
            std::string::npos);
}

// A box breaks its lines with bare CRs, the database's messages with bare LFs: in the entry each is
// a line of the log, also in the last entry, which no later write has read back yet.
TEST_F(EventLog, BareLineBreaksBecomeTheLogsOwn) {
  TZUNLogEvento log = make("H\xE1 algum erro na decis\xE3o:\r\rquebrada\r\nfim\r");
  log.SetExcecao(LoggedError{"DatabaseError", "Dynamic SQL Error\nSQL error code = -204\n"});
  ASSERT_TRUE(log.GravaEvento());
  EXPECT_EQ(readFile(path), kHeader + kUnderscores + "\r\nOcorreu um erro!\r\n" + kHyphens +
                                "\r\nMsg Usr: H\xE1 algum erro na decis\xE3o:\r\n\r\nquebrada\r\nfim\r\n\r\n"
                                "Tipo do Erro: DatabaseError\r\n"
                                "Mensagem: Dynamic SQL Error\r\nSQL error code = -204\r\n\r\n" +
                                kUnderscores + "\r\n\r\n");
  EXPECT_EQ(log.lastAddition(), readFile(path));
}

TEST_F(EventLog, BlankFileNameWritesNothingButKeepsTheLines) {
  TZUNLogEvento log = make("nada");
  log.SetArquivoLog("   ");
  ASSERT_TRUE(log.GravaEvento());
  EXPECT_EQ(log.lastAddition(), kHeader + kUnderscores + "\r\nOcorreu um erro!\r\n" + kHyphens +
                                    "\r\nMsg Usr: nada\r\n" + kUnderscores + "\r\n\r\n");
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(EventLog, ErrorLogEntryHasMemoryFiguresAndTheExtraLine) {
  const std::string file = PastaAplicacao() + "LogErro.txt";
  fs::remove(file);
  platform::ui::MessageRecorder boxes;
  GravaLogErro(form, "\r\n\r\n Erro usando os c\xE1lculos: \r\nTotal", false, "");
  const std::string text = readFile(file);
  fs::remove(file);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(normalized(text), "Log de Eventos do Sistema: \r\nCLIENTE: \r\n" + kHyphens + "\r\n" +
                                  kUnderscores + "\r\nOcorreu um erro!\r\n" + kHyphens +
                                  "\r\n<date>\r\nForm/Objeto: frmKovrel\r\nClasse Obj: TfrmKovrel\r\n"
                                  "Msg Usr: Ocorreu a seguinte mensagm de erro: \r\n\r\n\r\n Erro usando os "
                                  "c\xE1lculos: \r\nTotal\r\n"
                                  "\r\n"
                                  "Memoria Livre....................: <n> bytes\r\n"
                                  "Arquivo de Pag...................: <n> bytes\r\n"
                                  "Arquivo da Pag. Disponivel.......: <n> bytes\r\n"
                                  "Total Virtual ...................: <n>  bytes\r\n"
                                  "Memoria Virtual livre............: <n> bytes\r\n"
                                  "\r\n" +
                                  kUnderscores + "\r\n\r\n");
  // True figures, not 32-bit ones: this process alone may use more than 4 GiB of address space.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Total Virtual \.+: (-?\d+)  bytes)")));
  EXPECT_GT(std::stoll(m[1]), std::int64_t{1} << 32);
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Memoria Livre\.+: (-?\d+) bytes)")));
  const long long physical = static_cast<long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  EXPECT_GT(std::stoll(m[1]), 0);
  EXPECT_LE(std::stoll(m[1]), physical);
}

TEST_F(EventLog, BoxesShowTheMessageOrTheFailure) {
  platform::ui::MessageRecorder boxes;
  TZUNLogEvento log = make("texto");
  log.SetMostraMensagem(true);
  log.SetTipoMensagem(0x42040);
  ASSERT_TRUE(log.GravaEvento());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "Ocorreu um erro!");
  EXPECT_EQ(boxes.boxes()[0].text, "texto");
  EXPECT_EQ(boxes.boxes()[0].icon, platform::ui::Icon::Information);
  const std::string kept = log.lastAddition();

  boxes.clear();
  log.SetArquivoLog((dir / "no such folder" / "LogErro.txt").string());
  EXPECT_FALSE(log.GravaEvento());
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[1].caption, "Erro Desconhecido");
  EXPECT_EQ(boxes.boxes()[1].text.rfind("Ocorreu um erro desconhecido.\r\n", 0), 0u);
  EXPECT_NE(boxes.boxes()[1].text.find("no such folder"), std::string::npos);
  EXPECT_EQ(boxes.boxes()[1].icon, platform::ui::Icon::Error);
  EXPECT_EQ(log.lastAddition(), kept);

  boxes.clear();
  log.SetMostraMensagem(false);
  EXPECT_FALSE(log.GravaEvento());
  EXPECT_TRUE(boxes.boxes().empty());
}

// An entry that does not fit under a file size limit: what the log held stays, nothing of the
// entry is left behind it, and the entry goes to stderr instead.
TEST_F(EventLog, AWriteThatFailsHalfwayLeavesTheOldLog) {
  TZUNLogEvento first = make("antes");
  ASSERT_TRUE(first.GravaEvento());
  const std::string before = readFile(path);
  const std::string err = folder.path() + ".stderr";
  const pid_t child = fork();
  if (child == 0) {
    const int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDERR_FILENO);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(before.size() + 10), static_cast<rlim_t>(before.size() + 10)};
    setrlimit(RLIMIT_FSIZE, &limit);
    TZUNLogEvento big = make("grande " + std::string(4096, 'x'));
    _exit(big.GravaEvento() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the oversized write reported success";
  EXPECT_EQ(readFile(path), before);
  const std::string told = readFile(err);
  fs::remove(err);
  EXPECT_EQ(told.rfind("O arquivo de log n", 0), 0u) << told;
  EXPECT_NE(told.find("File too large"), std::string::npos) << told;
  EXPECT_NE(told.find("\nMsg Usr: grande xxxx"), std::string::npos) << told;
  EXPECT_EQ(files(), std::vector<std::string>{"LogErro.txt"}) << "a file was left";
}

// A program folder that takes no new files may hold a log that can be written: the entry goes at its
// end (the folder is the lock then). Where it does not fit, under a file size limit, the log keeps
// every old entry and stderr gets the entry.
TEST_F(EventLog, AFolderThatTakesNoNewFilesStillTakesEntriesIntoItsLog) {
  struct Case {
    const char* what;
    bool limited;
  };
  for (const Case& c :
       {Case{"room for the entry", false}, Case{"a file size limit the entry does not fit under", true}}) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    ASSERT_TRUE(make("antes " + std::string(4096, 'x')).GravaEvento());
    const std::string before = readFile(path);
    fs::remove(path + ".lock");
    // Anyone may write the log; only its owner may make files in the folder.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    const std::string err =
        (fs::temp_directory_path() / ("event-log-" + std::to_string(::getpid()))).string();
    const pid_t child = fork();
    if (child == 0) {
      const int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDERR_FILENO);
      // Someone other than the folder's owner, who may write the log but make nothing beside it.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
      if (c.limited) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{static_cast<rlim_t>(before.size() + 10), static_cast<rlim_t>(before.size() + 10)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      _exit(make("depois").GravaEvento() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    fs::permissions(dir, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "no other user to be";
    EXPECT_EQ(WEXITSTATUS(status), c.limited ? 1 : 0);
    const std::string text = readFile(path);
    EXPECT_EQ(text.substr(0, before.size()), before);
    EXPECT_EQ(text.size() > before.size(), !c.limited);
    EXPECT_EQ(readFile(err).find("Msg Usr: depois") != std::string::npos, c.limited) << readFile(err);
    EXPECT_EQ(files(), std::vector<std::string>{"LogErro.txt"});
    fs::remove(err);
  }
}

// A log that cannot be taken whole (a pipe, a folder) stays as it is: the write fails at once
// instead of waiting or losing what the log holds.
TEST_F(EventLog, ALogThatIsNoRegularFileIsLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void()> put;
  };
  const Case cases[] = {
      {"a pipe nobody writes to", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a folder", [&] { fs::create_directory(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(path);
    c.put();
    const fs::file_type type = fs::status(path).type();
    EXPECT_FALSE(make("texto").GravaEvento());
    EXPECT_EQ(fs::status(path).type(), type);
    EXPECT_EQ(files(), std::vector<std::string>{"LogErro.txt"}) << "a temporary file was left";
  }
}

// A log at its limit goes whole to LogErro.1.txt, in place of an older one, and a new log begins:
// no entry is refused for good.
TEST_F(EventLog, ALogBeyondItsLimitMakesWayForANewOne) {
  testlib::writeFile(folder.path() + "LogErro.1.txt", "older");
  testlib::writeFile(path, "kept");
  fs::resize_file(path, kLogFileLimit + 1);
  TZUNLogEvento log = make("depois do limite");
  ASSERT_TRUE(log.GravaEvento());
  EXPECT_EQ(files(), (std::vector<std::string>{"LogErro.1.txt", "LogErro.txt"}));
  EXPECT_EQ(fs::file_size(folder.path() + "LogErro.1.txt"), kLogFileLimit + 1);
  std::ifstream in(folder.path() + "LogErro.1.txt", std::ios::binary);
  std::string start(4, '\0');
  in.read(start.data(), 4);
  EXPECT_EQ(start, "kept");
  EXPECT_EQ(readFile(path), kHeader + kUnderscores + "\r\nOcorreu um erro!\r\n" + kHyphens +
                                "\r\nMsg Usr: depois do limite\r\n" + kUnderscores + "\r\n\r\n");
}

// Writers take turns through a lock file that only they take: a lock on the folder, which any
// process that can read it may hold, keeps no entry out. One that holds the writers' own lock is
// waited for a bounded time, less when a stop comes; the entry then goes to stderr, not lost.
TEST_F(EventLog, AnotherHolderOfALockNeverHoldsTheWriterForLong) {
  struct Case {
    const char* what;
    std::string locked;  // what this process holds locked while the child writes
    bool stop;           // a stop is requested before the write
    bool written;
  };
  const Case cases[] = {
      {"the folder", folder.path(), false, true},
      {"the writers' lock file, with a stop", path + ".lock", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    if (!fs::exists(c.locked)) testlib::writeFile(c.locked, "");
    const int held = ::open(c.locked.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const std::string err = folder.path() + ".stderr";
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      const int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDERR_FILENO);
      if (c.stop) platform::os::RequestStop();
      TZUNLogEvento log = make("com a trava tomada");
      _exit(log.GravaEvento() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() - start < 60s)
      std::this_thread::sleep_for(10ms);
    if (::kill(child, SIGKILL) == 0) ::waitpid(child, &status, 0);
    const auto took = std::chrono::steady_clock::now() - start;
    ::close(held);
    ASSERT_TRUE(WIFEXITED(status)) << "the writer still waited after a minute";
    EXPECT_EQ(WEXITSTATUS(status), c.written ? 0 : 1);
    EXPECT_LT(took, kFileLockWait / 2);
    const std::string told = readFile(err);
    if (c.written) {
      EXPECT_NE(readFile(path).find("Msg Usr: com a trava tomada\r\n"), std::string::npos);
      EXPECT_EQ(told, "");
    } else {
      EXPECT_FALSE(fs::exists(path));
      EXPECT_EQ(told.rfind("O arquivo \"" + path + "\" est", 0), 0u) << told;
      EXPECT_NE(told.find("\nMsg Usr: com a trava tomada\n"), std::string::npos) << told;
    }
    fs::remove(err);
  }
}

// After a wait for the lock that ran out, later entries still wait, briefly, for a holder that lets
// go; once the lock is had again, an entry waits as long as the first did. Once the brief waits have
// come to a full one together, an entry still waits the least wait.
TEST_F(EventLog, AfterAWaitThatRanOutLaterEntriesStillWait) {
  const std::string lockPath = path + ".lock";
  testlib::writeFile(lockPath, "");
  // Another holder: a description of its own, whose lock the writer cannot share.
  const int held = ::open(lockPath.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  auto releaseAfter = [&](std::chrono::milliseconds delay) {
    return std::thread([=] {
      std::this_thread::sleep_for(delay);
      ::flock(held, LOCK_UN);
    });
  };
  auto timed = [&](const std::string& message, bool& written) {
    const auto start = std::chrono::steady_clock::now();
    written = make(message).GravaEvento();
    return std::chrono::steady_clock::now() - start;
  };
  bool written = true;
  EXPECT_GE(timed("primeira", written), kFileLockWait);
  EXPECT_FALSE(written);
  // Held still: the next entry waits, but not as long.
  const auto second = timed("segunda", written);
  EXPECT_FALSE(written);
  EXPECT_GE(second, kFileLockWaitAfterTimeout * 9 / 10);
  EXPECT_LT(second, kFileLockWait / 2);
  // A holder that lets go within that wait.
  std::thread release = releaseAfter(std::chrono::milliseconds(200));
  timed("terceira", written);
  release.join();
  EXPECT_TRUE(written);
  // The lock was had again: a holder that keeps it longer than the brief wait is waited for.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  release = releaseAfter(kFileLockWaitAfterTimeout * 3);
  timed("quarta", written);
  release.join();
  EXPECT_TRUE(written);
  // Two full waits at once: the first to run out begins the brief waits, the other uses them up.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  bool alsoWritten = true;
  std::thread other([&] { timed("quinta", alsoWritten); });
  timed("quinta", written);
  other.join();
  EXPECT_FALSE(written);
  EXPECT_FALSE(alsoWritten);
  const auto sixth = timed("sexta", written);
  EXPECT_FALSE(written);
  EXPECT_GE(sixth, kFileLockWaitLeast * 9 / 10);
  EXPECT_LT(sixth, kFileLockWait / 2);
  ::close(held);
  const std::string text = readFile(path);
  EXPECT_EQ(text.find("Msg Usr: primeira"), std::string::npos);
  EXPECT_EQ(text.find("Msg Usr: segunda"), std::string::npos);
  EXPECT_EQ(text.find("Msg Usr: quinta"), std::string::npos);
  EXPECT_EQ(text.find("Msg Usr: sexta"), std::string::npos);
  EXPECT_NE(text.find("Msg Usr: terceira\r\n"), std::string::npos);
  EXPECT_NE(text.find("Msg Usr: quarta\r\n"), std::string::npos);
}

TEST_F(EventLog, WritersInSeveralProcessesLoseNoEntry) {
  constexpr int kProcesses = 4;
  constexpr int kEntries = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    if (child == 0) {
      bool ok = true;
      for (int i = 0; i < kEntries; ++i) {
        TZUNLogEvento log = make("p" + std::to_string(p) + " e" + std::to_string(i));
        ok = log.GravaEvento() && ok;
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string text = readFile(path);
  EXPECT_EQ(text.rfind(kHeader, 0), 0u);
  for (int p = 0; p < kProcesses; ++p)
    for (int i = 0; i < kEntries; ++i)
      EXPECT_NE(text.find("Msg Usr: p" + std::to_string(p) + " e" + std::to_string(i) + "\r\n"),
                std::string::npos)
          << p << " " << i;
  const std::string entry = kUnderscores + "\r\nOcorreu um erro!\r\n";
  std::size_t count = 0;
  for (auto at = text.find(entry); at != std::string::npos; at = text.find(entry, at + 1)) ++count;
  EXPECT_EQ(count, static_cast<std::size_t>(kProcesses * kEntries));
}

}  // namespace
}  // namespace support
