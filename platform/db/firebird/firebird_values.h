#pragma once
// Moving values between Firebird descriptor areas and fields or parameters.

#include <ibase.h>

#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/value_field.h"

namespace platform::db::firebird {

// A field for each column described by the area, named by the column's alias.
std::vector<ValueField> describeColumns(const XSQLDA* out);

// Copies the fetched row into the fields; blobs are read in the given transaction.
void decodeRow(isc_db_handle* db, isc_tr_handle* tr, const XSQLDA* out, std::vector<ValueField>& fields);

// Points the parameter slots of the area at the values. Text bound to a blob parameter is written
// into a new blob in the transaction. `storage` keeps the bound bytes alive until execution.
void bindParams(isc_db_handle* db, isc_tr_handle* tr, XSQLDA* in, const std::vector<Param>& params,
                std::vector<std::vector<char>>& storage, std::vector<short>& nulls);

}  // namespace platform::db::firebird
