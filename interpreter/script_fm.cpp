#include "interpreter/script_fm.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "interpreter/error_table.h"
#include "interpreter/unit_file.h"

namespace interpreter {

TScriptFm::TScriptFm() = default;

TScriptFm::~TScriptFm() = default;

bool TScriptFm::ProvideUnitSource(const std::string& unit_name, std::string& source) {
  if (!InterfaceUses && UnitSection == TUnitSection::Interface) {
    source = "unit " + unit_name + "; end.";
    return true;
  }
  if (TScriptProgram::ProvideUnitSource(unit_name, source)) return true;
  return ReadUnitFile(unit_name, source);
}

void TScriptFm::OpenFormStream(const std::string& unit_name, std::unique_ptr<std::istream>& stream) {
  bool done = false;
  if (OnCreateDfmStream) {
    OnCreateDfmStream(*this, unit_name, stream, done);
    if (done) return;
  }
  std::string file_name;
  if (OnGetDfmFileName) OnGetDfmFileName(*this, unit_name, file_name, done);
  if (!done) file_name.clear();
  std::error_code error;
  done = !file_name.empty() && std::filesystem::is_regular_file(file_name, error);
  if (done) stream = std::make_unique<std::ifstream>(file_name, std::ios::binary);
  if (!done) RaiseInterpreterError(errc::FormFileNotFound, -1, unit_name);
}

void TScriptFm::ReleaseFormStream(std::unique_ptr<std::istream>& stream) {
  if (OnFreeDfmStream) {
    OnFreeDfmStream(*this, stream);
  } else {
    stream.reset();
  }
}

}  // namespace interpreter
