// The rule viewer's queries. Accented letters are Windows-1252 bytes, as the connection passes
// them to the server.

#include "configurator/rules/rule_viewer_queries.h"

namespace configurator {
namespace {

// Only kind 2 selects the expedition text; every other kind, 1 included, gets the order text.
constexpr int kExpedition = 2;

// The columns of the items with a calculation code; the item table is "oi".
const char* const kItemRuleColumns =
    "select oi.numitem,\n"
    "       case when O.IGNORACALCDIM = 1 then ' Sim ' else ' N\xE3o ' end as calc_auto,\n"
    "       p.descricao,\n"
    "       p.codigo,\n"
    "       case when COALESCE(C.NSUFRAMA, '') <> '' then ' Suframa '\n"
    "            when COALESCE(C.ISORGPUBLICO, 0) <> 0 then ' \xD3rg\xE3o P\xFA"
    "blico '\n"
    "            when COALESCE(C.ISSIMPLESNACIONAL, 0) <> 0 then ' Simples Nacional '\n"
    "            when C.IEISENTO = 1 then ' Isento I.E. '\n"
    "            when O.REVCONS = 1 then ' Revenda '\n"
    "            when O.REVCONS = 2 then ' Consumidor '\n"
    "       end as Destinatario\n";

// The columns of the products without a calculation code; the item table is "OI".
const char* const kWithoutRuleColumns =
    "SELECT p.codigo,\n"
    "       p.descricao,\n"
    "       CASE WHEN O.IGNORACALCDIM = 1 THEN 'Sim' ELSE 'N\xE3o' END AS \"Ignorar C\xE1lc. "
    "Autom\xE1tico?\",\n"
    "       CASE WHEN L.ISSIMPLES = 1 THEN 'Simples Nacional' ELSE 'Normal' END AS \"Emissor\",\n"
    "       CASE WHEN P.ORIGEM IS NULL THEN 'N\xE3o Cadastrado'\n"
    "            WHEN P.ORIGEM = 0 THEN 'Nacional'\n"
    "            WHEN P.ORIGEM = 1 THEN 'Fabricado'\n"
    "            WHEN P.ORIGEM = 2 THEN 'Importado'\n"
    "            WHEN P.ORIGEM = 3 THEN 'Imp. Adiq. Mercado Interno'\n"
    "       END AS \"Origem\",\n"
    "       CASE WHEN COALESCE(P.ISREDUCAOICMS,0) = 0 AND COALESCE(P.ISISENTOICMS,0) = 0 THEN 'Normal'\n"
    "            WHEN COALESCE(P.ISREDUCAOICMS,0) = 1 AND COALESCE(P.ISISENTOICMS,0) = 1 THEN 'Isento e "
    "Redu\xE7\xE3o: errado!'\n"
    "            WHEN COALESCE(P.ISREDUCAOICMS,0) = 1 THEN 'Redu\xE7\xE3o ICMS'\n"
    "            WHEN COALESCE(P.ISISENTOICMS,0) = 1 THEN 'Isento ICMS'\n"
    "       END AS \"ICMS Produto\",\n"
    "       CASE WHEN COALESCE(NU.ALIQ_SUBST,0) <> 0 THEN 'Com Substitui\xE7\xE3o' ELSE 'Sem "
    "Substitui\xE7\xE3o' END\n"
    "         AS \"Substitui\xE7\xE3o Tribut\xE1ria\",\n"
    "       CASE WHEN U.CODUFAUX = U2.CODUFAUX THEN 'Dento Estado' ELSE 'Fora Estado' END AS \"Destino\",\n"
    "       CASE WHEN COALESCE(C.NSUFRAMA,'') <> '' THEN 'Suframa'\n"
    "            WHEN COALESCE(C.ISORGPUBLICO,0) <> 0 THEN '\xD3rg\xE3o P\xFA"
    "blico'\n"
    "            WHEN COALESCE(C.ISSIMPLESNACIONAL,0) <> 0 THEN 'Simples Nacional'\n"
    "            WHEN C.IEISENTO = 1 THEN 'Isento I.E.'\n"
    "            WHEN O.REVCONS = 1 THEN 'Revenda'\n"
    "            WHEN O.REVCONS = 2 THEN 'Consumidor'\n"
    "       END AS \"Destinat\xE1rio\"\n";

// The joins from the product on, which both documents share.
const char* const kWithoutRuleJoins =
    " INNER JOIN PRODUTOS P ON P.CODPRO = OI.CODPRO\n"
    " INNER JOIN LOJAS L ON L.CODLOJA = O.CODLOJA\n"
    " INNER JOIN NCMS N ON N.CODNCM = P.CODNCM\n"
    " INNER JOIN NCMUFS NU ON NU.CODNCM = N.CODNCM AND NU.UF = C.UF AND NU.CODLOJA = O.CODLOJA\n"
    " INNER JOIN uf u ON upper(u.uf) = upper(c.uf) and u.codloja = o.codloja\n"
    " INNER JOIN uf u2 ON upper(u2.uf) = upper(l.uf) and u2.codloja = o.codloja\n";

}  // namespace

// Positional '?' bound to the host order number; no row means no sale with that number.
const char* const kViewerOrderLookup = "select codos, os from os where tipo = 2 and os = ?";

// Both texts are function-local statics built on the first call, so the returned reference stays
// valid for the rest of the program. The shared columns expect the item table under alias "oi",
// the order under "o", the product under "p" and the customer under "c".
const std::string& ItemRuleQuery(int kind) {
  // Sale items from ositenspro, with the order, product and customer each joined once; '?' is the
  // order's codos.
  static const std::string order = std::string(kItemRuleColumns) +
                                   "  from ositenspro oi\n"
                                   "  join os o on o.codos = oi.codos\n"
                                   "  join produtos p on p.codpro = oi.codpro\n"
                                   "  join clientes c on c.codcli = o.codcli\n"
                                   " where oi.codcalc is not null and o.codos = ?";
  // Expedition items reach the customer and the order flags through the order that the expedition
  // ships; '?' is codexp.
  static const std::string expedition = std::string(kItemRuleColumns) +
                                        "  from expitens oi\n"
                                        "  join expedicao x on x.codexp = oi.codexp\n"
                                        "  join os o on o.codos = x.codos\n"
                                        "  join produtos p on p.codpro = oi.codpro\n"
                                        "  join clientes c on c.codcli = o.codcli\n"
                                        " where oi.codcalc is not null and x.codexp = ?";
  return kind == kExpedition ? expedition : order;
}

// Uses the named parameter ":cod" and the items whose codcalc is null. The shared joins are inner
// joins, so an item is listed only when its product, store, NCM, the NCMUFS row for the customer's
// state and store, and both uf rows all match.
const std::string& WithoutRuleQuery(int kind) {
  // OS O and CLIENTES C are joined before the shared joins, which refer to O.CODLOJA and C.UF.
  static const std::string order = std::string(kWithoutRuleColumns) +
                                   "  FROM OS O\n"
                                   " INNER JOIN CLIENTES C ON C.CODCLI = O.CODCLI\n"
                                   " INNER JOIN OSITENSPRO OI ON O.CODOS = OI.CODOS\n" +
                                   kWithoutRuleJoins + " WHERE OI.CODOS = :cod AND oi.codcalc is null";
  // The expedition is the root here; the order and customer come in through X.CODOS before the
  // items and the shared joins.
  static const std::string expedition = std::string(kWithoutRuleColumns) +
                                        "  FROM EXPEDICAO X\n"
                                        " INNER JOIN OS O ON O.CODOS = X.CODOS\n"
                                        " INNER JOIN CLIENTES C ON C.CODCLI = O.CODCLI\n"
                                        " INNER JOIN EXPITENS OI ON X.CODEXP = OI.CODEXP\n" +
                                        kWithoutRuleJoins + " WHERE OI.CODEXP = :cod AND oi.codcalc is null";
  // Same rule as ItemRuleQuery: only kind 2 gets the expedition text.
  return kind == kExpedition ? expedition : order;
}

}  // namespace configurator
