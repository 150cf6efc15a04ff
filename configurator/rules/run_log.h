#pragma once
// The run log of a batch update: one line per statement sent to the server, saved under
// regrasNF/LogNF/ beside the executable unless the marker file "dezabLog.par" is there.
//
// A log on disk claims what it lists, so it takes its final name "Log_RegrasNF_<time stamp>.log"
// only when the run's transaction has ended: committed, or rolled back with a last line that says
// so. Until then it is written as "<final name>.inacabado", and a run that dies leaves at most a
// file of that name.

#include <chrono>
#include <stdexcept>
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

// True when "dezabLog.par" is a regular file (or a link to one) in the program folder.
bool LogDesligado(const std::string& pasta);

// The end of the name of a run log whose run has not ended.
extern const char* const kUnfinishedSuffix;

// The line of an update statement that was empty once its placeholders were replaced, and so was
// not sent to the server.
extern const char* const kEmptyStatementMessage;

// The line about a decision that failed: "AVISO: " and the text of its box on one line.
std::string NotaDeDecisao(std::string_view boxText);

// A run log could not be written in full (its folder, a full disk, a file size limit).
class RunLogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RunLog {
 public:
  // Adds "<time stamp>-<text>"; the text keeps its own line breaks.
  void add(std::string_view text);
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// One run log on disk.
class RunLogFile {
 public:
  // Writes the lines, each ended by CR LF, to a new file "Log_RegrasNF_<time stamp>.log.inacabado"
  // ("_2", "_3", ... before ".log" when a log of that second exists) and makes sure they reached
  // the disk. When the log is switched off nothing is written and the file stays disabled. Raises
  // RunLogError when the lines cannot all be written; what was written keeps the unfinished name.
  static RunLogFile write(const RunLog& log, const std::string& pasta);

  bool enabled() const { return !path_.empty(); }
  // Where the file is now: its unfinished name until finish().
  const std::string& path() const { return path_; }
  bool finished() const { return finished_; }

  // Adds "<time stamp>-<text>" lines at the end. Raises RunLogError.
  void append(const std::vector<std::string>& texts);
  // Gives the file its final name. Raises RunLogError.
  void finish();

 private:
  std::string path_;
  bool finished_ = false;
};

}  // namespace configurator
