#include "configurator/rules/run_log.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "support/general.h"

namespace configurator {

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
  // One level only: the rule folder itself must already be there.
  return ::mkdir(folder.c_str(), 0777) == 0;
}

bool LogDesligado(const std::string& pasta) {
  std::error_code error;
  return std::filesystem::exists(pasta + "dezabLog.par", error);
}

void RunLog::add(std::string_view text) {
  std::string line = CarimboDeTempo();
  line += '-';
  line += text;
  lines_.push_back(std::move(line));
}

std::string RunLog::save(const std::string& pasta) const {
  if (LogDesligado(pasta) || !VerificaPastaRegras("LogNF", pasta)) return {};
  // Two runs in the same second would share a name; the later one gets a number instead of
  // replacing the earlier log.
  const std::string base = pasta + "regrasNF/LogNF/Log_RegrasNF_" + CarimboDeTempo();
  std::string path = base + ".log";
  std::error_code error;
  for (int n = 2; std::filesystem::exists(path, error); ++n) path = base + "_" + std::to_string(n) + ".log";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return {};
  for (const std::string& line : lines_) out << line << "\r\n";
  out.close();
  return out ? path : std::string();
}

bool AcrescentaAoLog(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out << CarimboDeTempo() << '-' << text << "\r\n";
  out.close();
  return static_cast<bool>(out);
}

}  // namespace configurator
