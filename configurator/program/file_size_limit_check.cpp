#include "configurator/program/file_size_limit_check.h"

#include "configurator/program/host_line.h"
#include "platform/db/firebird/embedded_engine_files.h"
#include "platform/os/file_size_limit.h"
#include "support/event_log.h"

namespace configurator {

bool FileSizeLimitFitsTheEngine(const support::DatabaseSettings& settings) {
  const std::optional<std::uint64_t> limit = platform::os::FileSizeLimit();
  if (!limit) return true;
  // Only the database's name matters here; a password that cannot be read is told by the data module.
  if (settings.caminho.empty()) return true;
  if (!platform::db::IsEmbeddedAttach(settings.firebirdDatabase())) return true;
  const std::uint64_t need = platform::db::EmbeddedEngineFileSizeNeed();
  if (*limit >= need) return true;
  const std::string text = "o limite de tamanho de arquivo (ulimit -f) \xE9 de " + std::to_string(*limit) +
                           " bytes; o banco de dados embutido precisa de pelo menos " + std::to_string(need) +
                           " bytes para os seus arquivos de trava e de monitora\xE7\xE3o";
  SayToHost(text);
  // An unattended host reads the error log.
  support::GravaLogErro(nullptr, text, false, "");
  return false;
}

}  // namespace configurator
