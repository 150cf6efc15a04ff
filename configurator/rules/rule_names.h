#pragma once
// Table and file names of the two kinds of rule set.

#include "configurator/rules/rule_set.h"

namespace configurator {

struct RuleTables {
  const char* regras;       // the SQL texts
  const char* grupoExp;     // the decisions
  const char* expresoes;    // the expressions
  const char* totaliza;     // the totalizers
  const char* descricaoOs;  // DESCRICAO of the row with CODREGRA 1
};

struct RuleFiles {
  const char* decisoes;
  const char* totais;
  const char* expressoes;
  const char* sql;
  const char* sqlExp;  // null for services
};

inline const RuleTables& tablesOf(RuleKind kind) {
  static const RuleTables product{"NFREGRAS", "GRUPOEXP", "EXPRESOES", "NFTOTALIZA", "Regras NotaFiscal OS"};
  static const RuleTables services{"NFREGRASSERV", "GRUPOEXPSERV", "EXPRESOESSERV", "NFTOTALIZASERV",
                                   "Regras NotaFiscal Serv OS"};
  return kind == RuleKind::Product ? product : services;
}

// DESCRICAO of the row with CODREGRA 2 (product rule set only).
inline constexpr const char* kDescricaoExpedicao = "Regras NotaFiscal Expedi\xE7\xE3o";

inline const RuleFiles& filesOf(RuleKind kind) {
  static const RuleFiles product{"KovrelDecisoes.xml", "KovrelTotais.xml", "KovrelExpressoes.xml",
                                 "KovrelSql.xml", "KovrelSqlEXP.xml"};
  static const RuleFiles services{"KovrelDecisoesSERV.xml", "KovrelTotaisSERV.xml",
                                  "KovrelExpressoesSERV.xml", "KovrelSqlSERV.xml", nullptr};
  return kind == RuleKind::Product ? product : services;
}

}  // namespace configurator
