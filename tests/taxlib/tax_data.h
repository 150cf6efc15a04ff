#pragma once
// The rows the library's tests calculate on, added to a fresh host database. Codes from 101 keep
// clear of the seed data; the state tables are replaced so that each state has one row.
//
//   states (ICMS / internal ICMS / own operation):  SP 12/20/0  RJ 12/18/0  MG 4/18/0  BA 7/25/0
//     PR 12/18/1  sc (stored in lower case) 12/18/0  S' (a quote) 12/18/0  AM 12/100/0
//   stores: 101 SP; 102 SP simplified; 103 without state; 104 state of two blanks
//   customers (state, kind of person, public body):  101 RJ legal  102 RJ natural  103 SP legal
//     104 RJ public  105 MG  106 BA  107 PR  108 no state  109 RJ kind not informed  110 sp
//     111 sc  112 S'  113 AM  114 XX (no such state)  115 RJ public body not informed  116 "SP "
//   products: 101 other, rate 40  102 other, rate 0  103 other, rate null
//     111 imported  112 imported with IPI in the base  113 imported without UFPROD rows
//     114 imported with a null UFPROD rate  121 petroleum  131 surgical CST 060
//     132 surgical CST " 060 "  133 surgical CST 60  141 imported and petroleum
//     150 every flag null
//   UFPROD: 111, 112, 141 at 30 in SP, RJ, MG, PR; 114 null in MG; 121 at 20 in BA and AM, 25 in
//     SP; 131, 132, 133 at 10 in SP and 35 in PR

#include "tests/testlib/test_database.h"

namespace taxlib_test {

void AddTaxData(const testlib::TestDatabase& database);

}  // namespace taxlib_test
