/*
 * Runs a rule set over an open document: Simula walks the items, takes each one's calculation code
 * from the first decision that holds and writes that code's level-2 formulas into it, then fills
 * the master's totals and runs the order code's level-1 formulas. MontaDecisao translates and
 * compiles a decision into the interpreter, and ExecutaDecisao must follow it, as the two pass
 * pendingOutcome_ and pendingKey_. With options_.cache on, outcomes and formula values are kept by
 * translated text until clearCache, which each Simula calls first. A failed decision is shown and
 * counts as false; a failed formula or totalizer is logged and rethrown.
 */
#include "configurator/rules/rule_engine.h"

#include "interpreter/script_fm.h"
#include "interpreter/user_break.h"
#include "platform/dataset/controls_disabled.h"
#include "platform/ui/message_box.h"
#include "platform/variant/conversion.h"
#include "platform/variant/currency.h"
#include "platform/variant/errors.h"
#include "support/event_log.h"
#include "support/strings.h"

namespace configurator {

using platform::dataset::ClientDataSet;
using platform::dataset::ControlsDisabled;
using platform::variant::Variant;

namespace {

// True while the dataset has an edit or insert not yet posted; the Aplica methods post it before
// they start editing the target.
bool pending(const ClientDataSet& dataSet) {
  return dataSet.state() == ClientDataSet::State::Edit || dataSet.state() == ClientDataSet::State::Insert;
}

std::string textOf(const ClientDataSet& dataSet, const char* field) {
  return dataSet.fieldByName(field).asString();
}

// Adds two money values given as scaled integers through Currency, raising ArithmeticOverflowError
// when the sum does not fit instead of wrapping.
std::int64_t addMoney(std::int64_t a, std::int64_t b) {
  platform::variant::Currency sum;
  if (!platform::variant::CurrencyAdd(platform::variant::Currency::FromScaled(a),
                                      platform::variant::Currency::FromScaled(b), &sum))
    throw platform::variant::ArithmeticOverflowError(false);
  return sum.Scaled();
}

}  // namespace

RuleEngine::RuleEngine(ClientDataSet& cdsDecisoes, ClientDataSet& cdsTotais, ClientDataSet& cdsSimuFormItens,
                       const support::LoggedComponent& form, EngineOptions options)
    : cdsDecisoes_(cdsDecisoes),
      cdsTotais_(cdsTotais),
      cdsSimuFormItens_(cdsSimuFormItens),
      form_(form),
      options_(options),
      prompts_(&boxPrompts()),
      FInterpretador(std::make_unique<interpreter::TScriptFm>()) {}

RuleEngine::~RuleEngine() = default;

void RuleEngine::clearCache() {
  templates_.clear();
  decisions_.clear();
  formulas_.clear();
  pendingOutcome_ = nullptr;
  pendingKey_.reset();
}

const FormulaTemplate& RuleEngine::templateOf(const std::string& formula) {
  auto it = templates_.find(formula);
  // A text with a point outside a reference throws from FormulaTemplate before emplace, so nothing
  // is kept for it.
  if (it == templates_.end()) it = templates_.emplace(formula, FormulaTemplate(formula)).first;
  return it->second;
}

std::string RuleEngine::valueOf(const FormulaTemplate::Piece& piece, ClientDataSet& items,
                                ClientDataSet& master) {
  ClientDataSet& dataSet = piece.source == FormulaTemplate::Source::Items ? items : master;
  const platform::dataset::Field* field = nullptr;
  // A remembered position is reused only during a calculation, for the same dataset and epoch:
  // PRECO found at index 3 on the first item is read as field(3) afterwards.
  if (calculating_ && piece.foundIn == &dataSet && piece.foundEpoch == fieldEpoch_) {
    field = &dataSet.field(piece.foundAt);
  } else {
    field = &dataSet.fieldByName(piece.field);
    piece.foundIn = &dataSet;
    piece.foundAt = field->index();
    piece.foundEpoch = fieldEpoch_;
  }
  // A null field writes 0; any other value goes through TextoDoValor, so 1,5 becomes 1.5 and a
  // quote is doubled.
  return field->isNull() ? std::string("0") : TextoDoValor(field->asString());
}

std::string RuleEngine::TraduzFormula(std::string_view formula, ClientDataSet& items, ClientDataSet& master) {
  auto value = [&](const FormulaTemplate::Piece& piece) { return valueOf(piece, items, master); };
  if (!options_.cache) return FormulaTemplate(formula).translatePieces(value);
  return templateOf(std::string(formula)).translatePieces(value);
}

const std::string& RuleEngine::edUltDecisao() const {
  if (!ultimaDecisaoPronta_) {
    ultimaDecisao_ = MontaTextoDecisao(ultimaCondicao_);
    ultimaDecisaoPronta_ = true;
  }
  return ultimaDecisao_;
}

void RuleEngine::setUltimaDecisao(std::string condition) {
  ultimaCondicao_ = std::move(condition);
  ultimaDecisaoPronta_ = false;
  if (onUltimaDecisao) onUltimaDecisao(edUltDecisao());
}

void RuleEngine::MontaDecisao(ClientDataSet& items, ClientDataSet& master) {
  // Cleared first, so an early return or a throw leaves no outcome or key of the previous
  // decision.
  pendingOutcome_ = nullptr;
  pendingKey_.reset();
  std::string condition;
  const std::string written = textOf(cdsDecisoes_, "Regras");
  try {
    condition = TraduzFormula(written, items, master);
  } catch (const PointOutsideReference& error) {
    // Fails as a condition with a syntax error does: the box names the word, the decision counts
    // false, and nothing compiled. "Ultima Decisao" shows the condition as written, which has no
    // translation.
    pointFailure_ = {false, true, support::ErroDe(error).className, error.what()};
    // pointFailure_ is a single member, overwritten by each such failure; ExecutaDecisao copies it
    // before the next one.
    pendingOutcome_ = &pointFailure_;
    setUltimaDecisao(written);
    return;
  }
  if (options_.cache) {
    // Keyed by the translated condition, so the same written decision with other field values is a
    // separate entry.
    auto found = decisions_.find(condition);
    if (found != decisions_.end()) {
      // The same text compiled before, so it compiles again: only its outcome is needed.
      ++counters_.decisionsFromCache;
      // Elements of an unordered_map keep their address across later inserts, so this pointer
      // stays valid until clearCache.
      pendingOutcome_ = &found->second;
      setUltimaDecisao(std::move(condition));
      return;
    }
  }
  const std::string text = MontaTextoDecisao(condition);
  FInterpretador->SetSourceText(text);
  FInterpretador->CompileUnit();
  ++counters_.decisionsCompiled;
  // The key waits for ExecutaDecisao, which stores the outcome under it once the run shows whether
  // it may be kept.
  if (options_.cache) pendingKey_ = condition;
  setUltimaDecisao(std::move(condition));
}

void RuleEngine::showDecisionError(const std::string& errorClass, const std::string& message) {
  DecisionFailure failure;
  failure.form = &form_;
  failure.descricao = textOf(cdsDecisoes_, "Descricao");
  failure.regras = textOf(cdsDecisoes_, "Regras");
  failure.errorClass = errorClass;
  failure.errorMessage = message;
  failure.box.caption = "Aviso";
  failure.box.icon = platform::ui::Icon::Warning;
  failure.box.buttons = platform::ui::Buttons::Ok;
  failure.aviso = "H\xE1 algum erro na decis\xE3o:\r\r" + failure.descricao;
  failure.box.text = failure.aviso + "\r\r" + message;
  // Only during Simula is the failure also recorded, with the item index, or -1 in the order
  // phase.
  if (calculating_) failedDecisions_.push_back({currentItem_, failure.box.text});
  prompts_->decisionFailed(failure);
}

bool RuleEngine::ExecutaDecisao() {
  DecisionOutcome outcome;
  if (pendingOutcome_ != nullptr) {
    outcome = *pendingOutcome_;
    pendingOutcome_ = nullptr;
  } else {
    try {
      const Variant result = FInterpretador->CallFunctionByName("decide");
      // Decide returns 1 when the condition holds and 0 otherwise; any other value would count as
      // false.
      outcome.holds = platform::variant::ToInteger(result) == 1;
    } catch (const std::exception& error) {
      if (interpreter::UserBreakRequested()) throw;
      outcome.failed = true;
      outcome.errorClass = support::ErroDe(error).className;
      outcome.message = error.what();
    }
    // An outcome is kept only when the text alone decided it: a text that reached anything else
    // (a host's registration, a library, an automation object, a file) is run every time.
    if (pendingKey_ && !FInterpretador->OutsideReached) decisions_.emplace(std::move(*pendingKey_), outcome);
    pendingKey_.reset();
  }
  if (outcome.failed) {
    FInterpretador->SetSourceText("");
    showDecisionError(outcome.errorClass, outcome.message);
    return false;
  }
  return outcome.holds;
}

int RuleEngine::ObtemCodCalc(ClientDataSet& items, ClientDataSet& master) {
  // Reset so that when no decision holds the code is 0, the description empty and the row id 0.
  lastDecision_ = {};
  lastDecisionRow_ = 0;
  cdsDecisoes_.first();
  while (!cdsDecisoes_.eof()) {
    // A kept outcome, and the report of a failure, run no interpreter, which would see a stop.
    interpreter::ThrowIfUserBreak();
    MontaDecisao(items, master);
    // Decisions are tried in cdsDecisoes order and the first that holds wins; the cursor stays on
    // its row for the reads below.
    if (ExecutaDecisao()) {
      lastDecision_ = {textOf(cdsDecisoes_, "Descricao")};
      lastDecisionRow_ = cdsDecisoes_.currentRowId();
      return static_cast<int>(cdsDecisoes_.fieldByName("CodCalc").asInteger());
    }
    cdsDecisoes_.next();
  }
  return 0;
}

const HeldDecision* RuleEngine::decisionHeldFor(const ClientDataSet& items) const {
  if (&items != walkedItems_) return nullptr;
  const auto item = heldByItem_.find(items.currentRowId());
  if (item == heldByItem_.end()) return nullptr;
  return &heldDecisions_.at(item->second);
}

void RuleEngine::noteHeldFor(const ClientDataSet& items) {
  heldByItem_[items.currentRowId()] = lastDecisionRow_;
  // An item where no decision held maps to row 0 and the empty HeldDecision; try_emplace keeps the
  // first description per row.
  heldDecisions_.try_emplace(lastDecisionRow_, lastDecision_);
}

void RuleEngine::AplicaExpressoes(int code, ClientDataSet& target, ClientDataSet& master, int level) {
  // Filtering is switched off, re-aimed and on again, so only this code's rows are walked, e.g.
  // CodCalc = 7.
  cdsSimuFormItens_.setFiltered(false);
  cdsSimuFormItens_.setFilter("CodCalc = " + std::to_string(code));
  cdsSimuFormItens_.setFiltered(true);

  // One interpreter for this call, made when a formula first has to run.
  std::unique_ptr<interpreter::TScriptFm> program;
  std::string last;
  if (pending(target)) target.post();

  for (cdsSimuFormItens_.first(); !cdsSimuFormItens_.eof(); cdsSimuFormItens_.next()) {
    interpreter::ThrowIfUserBreak();
    if (cdsSimuFormItens_.fieldByName("Os_item").asInteger() != level) continue;
    // A formula that cannot be translated results in nothing, not in the one before it.
    last.clear();
    try {
      last = TraduzFormula(textOf(cdsSimuFormItens_, "Formula"), target, master);
      Variant result;
      // Kept values are looked up by the translated text, so a formula is reused only when the
      // same values were written in.
      auto kept = options_.cache ? formulas_.find(last) : formulas_.end();
      if (kept != formulas_.end()) {
        ++counters_.formulasFromCache;
        result = kept->second;
      } else {
        if (!program) program = std::make_unique<interpreter::TScriptFm>();
        const std::string unit = MontaTextoFormula(last);
        program->SetSourceText(unit);
        program->RunSource();
        ++counters_.formulasRun;
        result = program->ResultValue;
        if (options_.cache && !program->OutsideReached) formulas_.emplace(last, result);
      }
      target.edit();
      // Scaled gives the money in ten-thousandths, e.g. 12.5 becomes 125000, stored in the field
      // named by Campo.
      const std::int64_t value = platform::variant::ToCurrency(result).Scaled();
      target.fieldByName(textOf(cdsSimuFormItens_, "Campo")).setCurrency(value);
    } catch (...) {
      // A stop is no failure of the formula.
      if (interpreter::UserBreakRequested()) throw;
      // The log gets the formula's name, field and translated text; the rethrow ends the whole
      // calculation here.
      support::GravaLogErro(&form_,
                            "\r\n\r\n Erro usando os c\xE1lculos: \r\n" + textOf(cdsSimuFormItens_, "Nome") +
                                "\r\n Na f\xF3rmula do campo: \r\n" + textOf(cdsSimuFormItens_, "Campo") +
                                "\r\n Resultando em: \r\n" + last,
                            false, "");
      throw;
    }
  }
}

std::int64_t RuleEngine::SomaItens(ClientDataSet& totalizer, ClientDataSet& items) {
  std::int64_t sum = 0;
  ControlsDisabled suspended(items);
  // CampoItem1 is always summed; CampoItem2 to CampoItem4 only when not empty.
  const std::string first = textOf(totalizer, "CampoItem1");
  std::vector<std::string> names{first};
  for (const char* further : {"CampoItem2", "CampoItem3", "CampoItem4"}) {
    std::string name = textOf(totalizer, further);
    if (!support::EstaVazio(name)) names.push_back(std::move(name));
  }
  // Fields are looked up at the first item, as an order without items looks up none.
  std::vector<const platform::dataset::Field*> fields;
  for (items.first(); !items.eof(); items.next()) {
    interpreter::ThrowIfUserBreak();
    if (fields.empty())
      for (const std::string& name : names) fields.push_back(&items.fieldByName(name));
    // E.g. fields A and B over items (1.00, 2.00) and (3.00, 0) give 10000 + 20000 + 30000 + 0 =
    // 60000.
    for (const auto* field : fields) sum = addMoney(sum, field->asCurrency());
  }
  return sum;
}

void RuleEngine::AplicaTotalizadores(int /*code*/, ClientDataSet& target, ClientDataSet& items) {
  // The code is ignored: every totalizer row runs, each summing over all items into the target's
  // field named by CampoOs.
  if (pending(target)) target.post();
  for (cdsTotais_.first(); !cdsTotais_.eof(); cdsTotais_.next()) {
    try {
      target.edit();
      const std::int64_t sum = SomaItens(cdsTotais_, items);
      target.fieldByName(textOf(cdsTotais_, "CampoOs")).setCurrency(sum);
    } catch (...) {
      // A stop is no failure of the totalizer.
      if (interpreter::UserBreakRequested()) throw;
      // Logs the totalizer's name and target field, then rethrows, so later totalizers and the
      // order's expressions do not run.
      support::GravaLogErro(&form_,
                            "\r\n\r\n Erro usando o totalizador: \r\n" + textOf(cdsTotais_, "Nome") +
                                "\r\n Na f\xF3rmula do campo: \r\n" + textOf(cdsTotais_, "CampoOs"),
                            false, "");
      throw;
    }
  }
}

void RuleEngine::Simula(ClientDataSet& items, ClientDataSet& master) {
  // Outcomes are kept for one document at a time, which bounds what they hold. The documents'
  // fields stay as they are until the calculation ends, so their positions are kept meanwhile.
  clearCache();
  // Bumping the epoch makes any position remembered before this run count as stale.
  ++fieldEpoch_;
  calculating_ = true;
  failedDecisions_.clear();
  walkedItems_ = &items;
  heldByItem_.clear();
  heldDecisions_.clear();
  struct Done {
    bool& flag;
    int& item;
    ~Done() {
      flag = false;
      item = -1;
    }
  } done{calculating_, currentItem_};
  {
    ControlsDisabled suspended(items);
    currentItem_ = 0;
    for (items.first(); !items.eof(); items.next(), ++currentItem_) {
      interpreter::ThrowIfUserBreak();
      const int code = ObtemCodCalc(items, master);
      // noteHeldFor reads lastDecisionRow_ from the ObtemCodCalc just above, so it must come
      // before any other decision runs.
      noteHeldFor(items);
      AplicaExpressoes(code, items, master, 2);
    }
  }
  // The items stand past the last one, which stays current: the order's code comes from it.
  currentItem_ = -1;
  const int code = ObtemCodCalc(items, master);
  // Totals are written before the order's level-1 expressions run, so those expressions read them
  // through O. references.
  AplicaTotalizadores(code, master, items);
  AplicaExpressoes(code, master, master, 1);
}

}  // namespace configurator
