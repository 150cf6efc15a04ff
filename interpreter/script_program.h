#pragma once
// TScriptProgram: adds the source as a list of lines (Pas), the OnStatement event and sources that
// begin with the word "program".

#include <functional>
#include <string>
#include <vector>

#include "interpreter/script_unit.h"

namespace interpreter {

class TScriptProgram;

// The source as lines. Every change makes the whole text (each line followed by CR LF) the
// interpreter's source text.
class TScriptProgramStrings {
 public:
  explicit TScriptProgramStrings(TScriptProgram& owner) : owner_(owner) {}

  const std::vector<std::string>& Lines() const { return lines_; }
  void Assign(const std::vector<std::string>& lines);
  void Add(std::string line);
  void Clear();
  std::string Text() const;

 private:
  void Changed();

  TScriptProgram& owner_;
  std::vector<std::string> lines_;
};

class TScriptProgram : public TScriptUnit {
 public:
  TScriptProgram();
  ~TScriptProgram() override;

  // A source whose first eight characters are "program " (any case) runs as a program; any other
  // source as TScriptUnit runs it.
  void RunSource() override;
  void BeforeStatement() override;

  TScriptProgramStrings& Pas() { return pas_; }

  std::function<void(TScriptProgram& sender)> OnStatement;

 private:
  void RunProgram();

  TScriptProgramStrings pas_{*this};
};

}  // namespace interpreter
