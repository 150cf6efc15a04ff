#pragma once
// The data module of kestrum: owns both database connections for the life of the program and, on
// its creation, carries out the tags of the command line.

#include <memory>
#include <string>
#include <vector>

#include "configurator/rules/tag_run.h"
#include "platform/db/connection.h"
#include "platform/db/sql_connection.h"
#include "support/event_log.h"
#include "support/settings.h"

namespace configurator {

// As the object of a LogErro entry it is "dmRegraNF" of class "TdmRegraNF".
class TdmRegraNF : public support::LoggedComponent {
 public:
  // Connects with `settings` and carries out the tags of `first` (and the item of `second` for the
  // viewer tags), both as typed on the command line (the terminal's encoding).
  // The cores' prompts go to `prompts` (null: the boxes of platform/ui).
  TdmRegraNF(std::string first, std::string second, const support::DatabaseSettings& settings,
             Prompts* prompts = nullptr);
  ~TdmRegraNF() override;
  TdmRegraNF(const TdmRegraNF&) = delete;
  TdmRegraNF& operator=(const TdmRegraNF&) = delete;

  // False when an error left the creation: it was shown, and the tags after it were skipped.
  bool tagWorkSucceeded() const { return succeeded_; }
  // Run logs that could not be written in full, one text each (already on stderr).
  const std::vector<std::string>& runLogProblems() const { return runLogProblems_; }
  // A viewer tag found no screen to show the viewer on: the tag work ended there, and nothing was
  // shown.
  bool viewerWithoutScreen() const { return viewerWithoutScreen_; }
  // Tags that did nothing: an order or expedition that is not there, a tag without its closing
  // text or without a whole number, a second tag of one kind (each already told on stderr and in
  // LogErro.txt).
  int tagsWithoutWork() const { return tagsWithoutWork_; }

  // Runs every statement of the configurator: rule tables, existence tests, documents, updates.
  platform::db::SqlConnection dbxDB;
  // The second connection: the services editor reads its orders through it. Each read commits on
  // its own, so no transaction stays open for the life of the program.
  std::unique_ptr<platform::db::Connection> ibDb;

  // Rolls back what the connections have not committed and detaches them, then ends the database
  // client, for the process's end.
  void releaseConnections() noexcept;

  std::string componentName() const override { return "dmRegraNF"; }
  std::string className() const override { return "TdmRegraNF"; }

  void ProcessaDocumento(int kind, int number);
  // The rule of one item of an order (kind 1) or expedition (kind 2) in the rule viewer, shown
  // modally until it is closed.
  void MostraRegraItem(int kind, int number, const std::string& item);

 private:
  void DataModuleCreate(const support::DatabaseSettings& settings);
  // `tag` and `reason` in Windows-1252; `typedTag`, where the tag holds what a person typed, is the
  // tag as the terminal shows it.
  void nothingDone(const std::string& tag, const std::string& reason, const std::string& typedTag = {});

  std::string first_;
  std::string second_;
  Prompts* prompts_;
  bool succeeded_ = true;
  std::vector<std::string> runLogProblems_;
  bool viewerWithoutScreen_ = false;
  int tagsWithoutWork_ = 0;
  std::vector<std::string> writtenTags_;  // batch tags whose values were committed, in order
};

// The platform's strict text-to-integer conversion: optional leading blanks, a sign and digits that
// fit 32 bits. Raises "'<text>' is not a valid integer value" otherwise (a long text cut short).
int StrToInt(const std::string& text);

// The opening texts of the tags that start tag mode.
bool TemEtiqueta(const std::string& first);

}  // namespace configurator
