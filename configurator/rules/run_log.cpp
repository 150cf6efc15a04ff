#include "configurator/rules/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/os/regular_file.h"
#include "support/general.h"

namespace configurator {

const char* const kUnfinishedSuffix = ".inacabado";
const char* const kEmptyStatementMessage = "INSTRU\xC7\xC3O VAZIA: n\xE3o enviada ao servidor";

namespace {

RunLogError fileError(const char* what, const std::string& path, int error) {
  return RunLogError(std::string(what) + " \"" + path + "\": " + std::strerror(error));
}

// Writes the bytes at the end of the file and waits until they are on the disk, so that a full
// disk shows here (some file systems report it only when the data is flushed).
void appendDurably(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) throw fileError("Cannot create file", path, errno);
  std::size_t done = 0;
  int error = 0;
  while (done < bytes.size() && error == 0) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) throw fileError("Cannot write file", path, error);
}

std::string lineOf(std::string_view text) {
  std::string line = CarimboDeTempo();
  line += '-';
  line += text;
  line += "\r\n";
  return line;
}

bool exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

std::string CarimboDeTempo(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  char text[80];
  std::snprintf(text, sizeof text, "%02d_%02d_%04d_%02d_%02d_%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string CarimboDeTempo() {
  return CarimboDeTempo(std::chrono::system_clock::now());
}

bool VerificaPastaRegras(const std::string& name) {
  return VerificaPastaRegras(name, support::PastaAplicacao());
}

bool VerificaPastaRegras(const std::string& name, const std::string& pasta) {
  const std::string folder = pasta + "regrasNF/" + name;
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return true;
  // One level only: the rule folder itself must already be there. Another run may make it first.
  return ::mkdir(folder.c_str(), 0777) == 0 ||
         (errno == EEXIST && std::filesystem::is_directory(folder, error));
}

bool LogDesligado(const std::string& pasta) {
  return platform::os::IsRegularFile(pasta + "dezabLog.par");
}

void RunLog::add(std::string_view text) {
  std::string line = CarimboDeTempo();
  line += '-';
  line += text;
  lines_.push_back(std::move(line));
}

std::string NotaDeDecisao(std::string_view boxText) {
  // One line: each run of line breaks of the box becomes " - ".
  std::string line = "AVISO: ";
  bool inBreak = false;
  for (char c : boxText) {
    if (c == '\r' || c == '\n') {
      if (!inBreak) line += " - ";
      inBreak = true;
    } else {
      line += c;
      inBreak = false;
    }
  }
  return line;
}

RunLogFile RunLogFile::write(const RunLog& log, const std::string& pasta) {
  RunLogFile file;
  if (LogDesligado(pasta)) return file;
  if (!VerificaPastaRegras("LogNF", pasta)) {
    const int error = errno;
    throw fileError("Cannot create folder", pasta + "regrasNF/LogNF", error);
  }
  // Two runs in the same second (also in processes started together) would share a name; the later
  // one gets a number instead of replacing the earlier log, finished or not. Creating the unfinished
  // file decides between runs that try one name; a log that reached its final name while it was
  // being created keeps that name.
  const std::string base = pasta + "regrasNF/LogNF/Log_RegrasNF_" + CarimboDeTempo();
  for (int n = 1; file.path_.empty(); ++n) {
    const std::string name = n == 1 ? base + ".log" : base + "_" + std::to_string(n) + ".log";
    const std::string unfinished = name + kUnfinishedSuffix;
    const int fd = ::open(unfinished.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) throw fileError("Cannot create file", unfinished, errno);
    ::close(fd);
    if (exists(name))
      ::unlink(unfinished.c_str());
    else
      file.path_ = unfinished;
  }

  std::string bytes;
  for (const std::string& line : log.lines()) {
    bytes += line;
    bytes += "\r\n";
  }
  appendDurably(file.path_, bytes);
  return file;
}

void RunLogFile::append(const std::vector<std::string>& texts) {
  if (!enabled()) return;
  std::string bytes;
  for (const std::string& text : texts) bytes += lineOf(text);
  appendDurably(path_, bytes);
}

void RunLogFile::finish() {
  if (!enabled() || finished_) return;
  const std::string final = path_.substr(0, path_.size() - std::strlen(kUnfinishedSuffix));
  if (std::rename(path_.c_str(), final.c_str()) != 0) throw fileError("Cannot rename file", path_, errno);
  path_ = final;
  finished_ = true;
}

}  // namespace configurator
