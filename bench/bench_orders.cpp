/*
 * Stores the rule set that the batch-run benchmarks calculate large orders with. storeBenchRules
 * loads the demo rules and copies the four SQL texts of rule 1 from NFREGRAS. It then stores those
 * texts through storeRules, together with generated decisions, expressions and totalizers. The
 * generated parts are linked by calculation code: the decisions choose codes 10 to 50, and
 * expressions gives each of those five codes a full set.
 */
#include "bench/bench_orders.h"

#include "tests/testlib/rule_fixture.h"

using namespace testlib;

namespace {

// 20 decisions by CFOP, state and kind of customer. The order is an internal sale, so the 17
// interstate decisions are tried and fail for nearly every item before one of the last two holds.
std::vector<Decision> decisions() {
  std::vector<Decision> d;
  d.push_back({50, "Produto isento", "I.isisentoicms = 1"});
  for (int n = 0; n < 17; ++n) {
    // Products cycle from 1 to 7 and CFOPs alternate, so n = 3 gives product 4, CFOP 6403 and code
    // 40. The even n give the 9 decisions for CFOP 6102, and the odd n give the 8 for CFOP 6403.
    const int product = 1 + n % 7;
    const int cfop = n % 2 == 0 ? 6102 : 6403;
    d.push_back({n % 2 == 0 ? 30 : 40,
                 "Interestadual " + std::to_string(cfop) + " produto " + std::to_string(product),
                 "(O.mesmauf = 0) and (I.cfop = " + std::to_string(cfop) +
                     ") and (I.codpro = " + std::to_string(product) + ") and (O.fisjur = 2)"});
  }
  d.push_back({20, "Venda interna com ST", "(I.cfop = 5403) and (O.mesmauf = 1)"});
  d.push_back({10, "Venda interna", "(I.cfop = 5102) and (O.mesmauf = 1)"});
  return d;
}

// 10 item expressions and 2 order expressions per calculation code.
std::vector<Expression> expressions() {
  std::vector<Expression> e;
  for (int code : {10, 20, 30, 40, 50}) {
    const std::string c = std::to_string(code);
    // Codes 20 and 40 are the ones chosen by the CFOP 5403 and 6403 decisions, and only they get
    // nonzero ST expressions.
    const bool st = code == 20 || code == 40;
    const bool exempt = code == 50;
    e.push_back({code, 2, "VALORTOTAL", "I.quantidade * I.preco - I.valordesconto", "Calc" + c});
    e.push_back({code, 2, "CODCALC", c, "Calc" + c});
    e.push_back({code, 2, "ALIQICMS", exempt ? "0" : "O.aliqicmsop", "Calc" + c});
    // Each computed field is read only by expressions later in this list: VALORICMS reads BASEICMS
    // and ALIQICMS, and VALORIPI reads ALIQIPI.
    e.push_back({code, 2, "BASEICMS", exempt ? "0" : "I.valortotal", "Calc" + c});
    e.push_back({code, 2, "VALORICMS", "I.baseicms * I.aliqicms / 100", "Calc" + c});
    e.push_back({code, 2, "ALIQIPI", "I.ipiproduto", "Calc" + c});
    e.push_back({code, 2, "VALORIPI", "I.valortotal * I.aliqipi / 100", "Calc" + c});
    e.push_back({code, 2, "ALIQICMSST", st ? "O.aliqinterna" : "0", "Calc" + c});
    // With valortotal 100, valoripi 10 and mva 40, the base is 110 * 140 / 100 = 154. At
    // aliqicmsst 18 and valoricms 12, the next expression gives 154 * 18 / 100 - 12 = 15.72.
    e.push_back({code, 2, "BASEICMSST", st ? "(I.valortotal + I.valoripi ) * (100 + I.mva ) / 100" : "0",
                 "Calc" + c});
    e.push_back(
        {code, 2, "VALORICMSST", st ? "I.baseicmsst * I.aliqicmsst / 100 - I.valoricms" : "0", "Calc" + c});
    e.push_back({code, 1, "CODCALC", c, "Calc" + c});
    // The order total reads O.valorprodutos, O.valoricmsst and O.valoripi, which are order columns
    // named by the totalizers below.
    e.push_back({code, 1, "VALORTOTAL",
                 "O.valorprodutos + O.valoricmsst + O.valoripi + O.valorfrete - O.valordesconto",
                 "Calc" + c});
  }
  return e;
}

std::vector<Totalizer> totalizers() {
  return {{"Produtos", "VALORPRODUTOS", "VALORTOTAL"},
          {"BaseICMS", "BASEICMS", "BASEICMS"},
          {"ICMS", "VALORICMS", "VALORICMS"},
          {"ICMSST", "VALORICMSST", "VALORICMSST", "", "", ""},
          {"IPI", "VALORIPI", "VALORIPI"}};
}

}  // namespace

// The SQL texts of the demo rule set, which fit the host schema.
void storeBenchRules(const testlib::TestDatabase& db) {
  loadDemoRules(db);
  auto connection = db.connect();
  auto text = [&](const char* column) {
    auto q = connection->openQuery(std::string("select ") + column + " from NFREGRAS where CODREGRA = 1");
    return q->field(0).asString();
  };
  Rules rules;
  rules.mestre = text("SQLMESTRE");
  rules.itens = text("SQLITENS");
  rules.upMestre = text("SQLUPMESTRE");
  rules.upItem = text("SQLUPITENS");
  // The connection is released once the SQL texts are read, before storeRules writes to the
  // database.
  connection.reset();
  rules.decisoes = decisions();
  rules.expressoes = expressions();
  rules.totais = totalizers();
  storeRules(db, rules);
}
