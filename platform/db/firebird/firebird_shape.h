#pragma once
// Statement shapes on Firebird: an UPDATE prepared once in dialect 3 and run with the literal values
// of each text bound so that the server reads them as it reads the literals written in the text:
//   - a number is bound as the exact numeric that the literal is (its digits and its scale). In an
//     assignment the server converts it to the column's type as it converts the literal; in a
//     comparison it is bound only when the type it is compared as (an exact numeric) holds its
//     value exactly, so that the comparison gives what the literal's gives.
//   - a string is bound as text in the connection's character set, which is what the literal is.
// A parameter of another type (a blob, a boolean, an array) or a statement that returns values
// makes the shape unusable.

#include <memory>

#include "platform/db/firebird/firebird_session.h"
#include "platform/db/statement_shape.h"

namespace platform::db::firebird {

// Null when the shape cannot run as its texts do; throws DatabaseError when it does not prepare.
// `charset` is the connection's character set id (needed when the shape has strings).
std::unique_ptr<ShapeStatement> prepareShape(const std::shared_ptr<Session>& session,
                                             const StatementShape& shape, int charset);

}  // namespace platform::db::firebird
