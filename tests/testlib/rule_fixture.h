#pragma once
// Small rule sets written straight into the rule tables of a test database, or into a rule set's
// datasets.

#include <string>
#include <vector>

#include "configurator/rules/rule_set.h"
#include "tests/testlib/dataset_rows.h"
#include "tests/testlib/test_database.h"

namespace testlib {

struct Decision {
  int code;
  std::string descricao;
  std::string regra;
};

struct Expression {
  int code;
  int level;  // 1 order, 2 item
  std::string campo;
  std::string formula;
  std::string nome = "Calc";
};

struct Totalizer {
  std::string nome;
  std::string campoOs;
  std::string item1, item2 = "", item3 = "", item4 = "";
};

struct Rules {
  std::vector<Decision> decisoes;
  std::vector<Expression> expressoes;
  std::vector<Totalizer> totais;
  std::string mestre = "select * from os where os = :cod";
  std::string itens = "select * from ositenspro where codos = :codOs order by numitem";
  std::string upMestre = "update os set observacao = 'ok' where os = :COD";
  std::string upItem = "update ositenspro set codcalc = codcalc where codos = :CDOS and numitem = :NUMITEM";
};

// Replaces the product (or services) rule tables by these rules, so that a rule editor loading them
// holds each list in the order given here.
void storeRules(const testlib::TestDatabase& db, const Rules& rules, bool services = false);

// Replaces only the decisions of the product (or services) rule set, in the order given here.
void storeDecisions(const testlib::TestDatabase& db, const std::vector<Decision>& decisoes,
                    bool services = false);

// The demo data beyond tests/fixtures: expedition tables and the realistic rule sets.
void loadDemoRules(const testlib::TestDatabase& db);

// The orders of tests/fixtures/viewer_orders.sql: every classification of the rule viewer's lists.
void loadViewerOrders(const testlib::TestDatabase& db);

// A text as an SQL literal.
std::string quoted(const std::string& text);

// "NFREGRAS" or "NFREGRASSERV" and the like.
std::string table(configurator::RuleKind kind, const std::string& productName);

// A rule set with awkward content: quotes, line breaks, Windows-1252 letters, empty numbers.
void fillSample(configurator::RuleSet& rules);

}  // namespace testlib
