#pragma once
// The run log of a batch update: one line per statement sent to the server, saved under
// regrasNF/LogNF/ beside the executable unless the marker file "dezabLog.par" is there.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace configurator {

// "DD_MM_YYYY_HH_NN_SS" in local time.
std::string CarimboDeTempo(std::chrono::system_clock::time_point when);
std::string CarimboDeTempo();

// Makes sure the folder regrasNF/<name> in the program folder `pasta` (ending with "/") exists,
// creating that one level when it does not; false when it cannot be created (for example with no
// regrasNF folder). The program folder is the executable's unless a caller names another.
bool VerificaPastaRegras(const std::string& name, const std::string& pasta);
bool VerificaPastaRegras(const std::string& name);

class RunLog {
 public:
  // Adds "<time stamp>-<text>"; the text keeps its own line breaks.
  void add(std::string_view text);
  const std::vector<std::string>& lines() const { return lines_; }

  // Writes the file "Log_RegrasNF_<time stamp>.log" (lines ended by CR LF) and returns its path;
  // returns the empty text when the log is switched off or its folder cannot be made. When a log
  // of that second exists already, the name ends in "_2.log", "_3.log", ... instead.
  std::string save(const std::string& pasta) const;

 private:
  std::vector<std::string> lines_;
};

// True when "dezabLog.par" stands in the program folder.
bool LogDesligado(const std::string& pasta);

// Adds one "<time stamp>-<text>" line at the end of a saved run log. False when it cannot.
bool AcrescentaAoLog(const std::string& path, std::string_view text);

}  // namespace configurator
