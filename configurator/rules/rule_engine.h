#pragma once
// The rule engine: calculates an open document (an order or an expedition) in memory with a rule
// set. Per item the decisions give a calculation code and the item expressions of that code run;
// then every totalizer; then the decisions, on the last item, give the order's code and the order
// expressions of that code run. Decisions and formulas become small units of source text with the
// current field values written in, which the interpreter compiles and runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "configurator/rules/formula_text.h"
#include "configurator/rules/prompts.h"
#include "platform/dataset/client_dataset.h"
#include "platform/variant/variant.h"

namespace interpreter {
class TScriptFm;
}
namespace support {
class LoggedComponent;
}

namespace configurator {

struct EngineOptions {
  // Keeps what a text gave the first time (a decision's outcome, a formula's value) and gives it
  // again for the same text instead of compiling and running it anew. A text whose run reached
  // anything beyond the text (what a host registered or answers, a library, an automation object,
  // a host object, a used unit's file, a script form) is run every time.
  bool cache = true;
};

// A decision that failed while the last calculation ran, and where.
struct FailedDecision {
  int item;  // 0-based position of the item in the walk; -1: the order's own decisions
  std::string boxText;
};

// The decision that gave a calculation code: its description (empty when none held).
struct HeldDecision {
  std::string descricao;
};

// How often the interpreter was actually asked, for measurements.
struct EngineCounters {
  std::uint64_t decisionsCompiled = 0;
  std::uint64_t decisionsFromCache = 0;
  std::uint64_t formulasRun = 0;
  std::uint64_t formulasFromCache = 0;
};

class RuleEngine {
 public:
  // The rule datasets belong to the editor; `form` names the editor in the error log. The box
  // about a failed decision goes to `prompts`, the boxes of platform/ui unless set otherwise.
  RuleEngine(platform::dataset::ClientDataSet& cdsDecisoes, platform::dataset::ClientDataSet& cdsTotais,
             platform::dataset::ClientDataSet& cdsSimuFormItens, const support::LoggedComponent& form,
             EngineOptions options = {});
  void setPrompts(Prompts& prompts) { prompts_ = &prompts; }
  ~RuleEngine();
  RuleEngine(const RuleEngine&) = delete;
  RuleEngine& operator=(const RuleEngine&) = delete;

  // The text with the current field values in place of its references (I. items, O. master);
  // raises PointOutsideReference for a point anywhere else.
  std::string TraduzFormula(std::string_view formula, platform::dataset::ClientDataSet& items,
                            platform::dataset::ClientDataSet& master);
  // Builds and compiles the decision unit of the current cdsDecisoes row. A condition with a point
  // outside a reference compiles nothing: ExecutaDecisao then fails with that error.
  void MontaDecisao(platform::dataset::ClientDataSet& items, platform::dataset::ClientDataSet& master);
  // Runs the compiled decision. An error shows the "Aviso" box and counts as false; a stop
  // requested from outside (a user break) is no decision error and passes on.
  bool ExecutaDecisao();
  // The code of the first decision that holds for the current item and master; 0 when none does.
  // lastDecision() then names that decision.
  int ObtemCodCalc(platform::dataset::ClientDataSet& items, platform::dataset::ClientDataSet& master);
  // Runs the expressions of one code and level (1 order, 2 item) into the target's current record.
  void AplicaExpressoes(int code, platform::dataset::ClientDataSet& target,
                        platform::dataset::ClientDataSet& master, int level);
  // The sum of the current totalizer row over all items, as money scaled by 10,000.
  std::int64_t SomaItens(platform::dataset::ClientDataSet& totalizer,
                         platform::dataset::ClientDataSet& items);
  // Every totalizer into the target's current record; the code is not used.
  void AplicaTotalizadores(int code, platform::dataset::ClientDataSet& target,
                           platform::dataset::ClientDataSet& items);
  // The whole calculation of an open document (SimulaOS and SimulaExpedicao).
  void Simula(platform::dataset::ClientDataSet& items, platform::dataset::ClientDataSet& master);

  // The "Ultima Decisao" text: the last decision unit that compiled.
  const std::string& edUltDecisao() const;
  // Told whenever that text changes (a view shows it).
  std::function<void(const std::string&)> onUltimaDecisao;

  const EngineCounters& counters() const { return counters_; }
  // The decision of the last ObtemCodCalc. Two decisions may share a code: this is the one that held.
  const HeldDecision& lastDecision() const { return lastDecision_; }
  // The decision that held for the current row of `items` when the last Simula walked it; null when
  // it did not walk that row (another document, a row added since, no calculation yet).
  const HeldDecision* decisionHeldFor(const platform::dataset::ClientDataSet& items) const;
  // The decisions that failed during the last Simula, in the order they failed.
  const std::vector<FailedDecision>& failedDecisions() const { return failedDecisions_; }
  // Forgets every kept outcome (they stay valid; this only bounds memory).
  void clearCache();

 private:
  struct DecisionOutcome {
    bool holds = false;
    bool failed = false;
    std::string errorClass, message;  // of the failure
  };

  const FormulaTemplate& templateOf(const std::string& formula);
  std::string valueOf(const FormulaTemplate::Piece& piece, platform::dataset::ClientDataSet& items,
                      platform::dataset::ClientDataSet& master);
  void setUltimaDecisao(std::string condition);
  void noteHeldFor(const platform::dataset::ClientDataSet& items);
  void showDecisionError(const std::string& errorClass, const std::string& message);

  platform::dataset::ClientDataSet& cdsDecisoes_;
  platform::dataset::ClientDataSet& cdsTotais_;
  platform::dataset::ClientDataSet& cdsSimuFormItens_;
  const support::LoggedComponent& form_;
  EngineOptions options_;
  EngineCounters counters_;
  Prompts* prompts_;
  std::vector<FailedDecision> failedDecisions_;
  int currentItem_ = -1;  // while Simula walks the items
  HeldDecision lastDecision_;
  std::uint64_t lastDecisionRow_ = 0;  // its row id in cdsDecisoes; 0: none held
  // Of the last Simula: the items it walked, the decision row that held for each item row (by row
  // ids), and what those decisions were.
  const platform::dataset::ClientDataSet* walkedItems_ = nullptr;
  std::unordered_map<std::uint64_t, std::uint64_t> heldByItem_;
  std::unordered_map<std::uint64_t, HeldDecision> heldDecisions_;

  std::unique_ptr<interpreter::TScriptFm> FInterpretador;
  // The condition of the last decision unit that compiled; its text is made when it is asked for.
  std::string ultimaCondicao_;
  mutable std::string ultimaDecisao_;
  mutable bool ultimaDecisaoPronta_ = true;
  // Field positions found while the fields stay as they are: during one calculation.
  std::uint64_t fieldEpoch_ = 1;
  bool calculating_ = false;

  std::unordered_map<std::string, FormulaTemplate> templates_;
  std::unordered_map<std::string, DecisionOutcome> decisions_;
  std::unordered_map<std::string, platform::variant::Variant> formulas_;
  // The decision that MontaDecisao prepared for ExecutaDecisao.
  const DecisionOutcome* pendingOutcome_ = nullptr;
  DecisionOutcome pointFailure_;  // of a condition with a point outside a reference
  std::optional<std::string> pendingKey_;
};

}  // namespace configurator
