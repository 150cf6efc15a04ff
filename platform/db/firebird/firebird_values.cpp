/*
 * Moves values between Firebird XSQLDA descriptor areas and the program's fields and parameters.
 * describeColumns builds one ValueField per output column with its type, character length and
 * scale. decodeRow fills those same fields from each fetched row by position, reading blobs
 * through the given transaction. bindParams rewrites each input slot to the type of the value
 * supplied and points it at bytes kept in the caller's storage and nulls, which must outlive the
 * execute that follows. Blob parameters are first written as new blobs in the transaction.
 */
#include "platform/db/firebird/firebird_values.h"

#include <cstring>
#include <ctime>

#include "platform/db/firebird/firebird_session.h"
#include "platform/db/value_text.h"
#include "platform/text/numbers.h"

namespace platform::db::firebird {

namespace text = platform::text;
namespace {

// Largest number of bytes per character for a character set id, used to turn a column's byte
// length into characters; any id not listed counts as one byte.
int bytesPerCharacter(int charsetId) {
  switch (charsetId) {
    case 3:
      return 3;  // UNICODE_FSS
    case 4:
      return 4;  // UTF8
    case 5:
    case 6:
    case 44:
    case 56:
    case 57:
    case 64:
    case 67:
    case 68:
    case 69:
      return 2;
    default:
      return 1;
  }
}

// A negative sqlscale marks a scaled integer, reported as Numeric; a blob of subtype 1 is Memo and
// any other blob Blob; booleans become Smallint and unlisted types Text.
FieldType typeOf(const XSQLVAR& v) {
  const bool scaled = v.sqlscale < 0;
  switch (v.sqltype & ~1) {
    case SQL_SHORT:
      return scaled ? FieldType::Numeric : FieldType::Smallint;
    case SQL_LONG:
      return scaled ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64:
      return scaled ? FieldType::Numeric : FieldType::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return FieldType::Double;
    case SQL_TEXT:
    case SQL_VARYING:
      return FieldType::Text;
    case SQL_BLOB:
      return v.sqlsubtype == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_TYPE_DATE:
      return FieldType::Date;
    case SQL_TYPE_TIME:
      return FieldType::Time;
    case SQL_TIMESTAMP:
      return FieldType::Timestamp;
    case SQL_BOOLEAN:
      return FieldType::Smallint;
    default:
      return FieldType::Text;
  }
}

// std::tm counts years from 1900 and months from 0; the fraction is passed through unchanged in
// the engine's sub-second units.
DateTime fromTm(const std::tm& t, int fraction) {
  DateTime d;
  d.year = t.tm_year + 1900;
  d.month = t.tm_mon + 1;
  d.day = t.tm_mday;
  d.hour = t.tm_hour;
  d.minute = t.tm_min;
  d.second = t.tm_sec;
  d.fraction = fraction;
  return d;
}

// Reads the blob in segments of up to 32768 bytes. Status 0 and isc_segment both hand back data to
// append; isc_segment means the segment did not fit in the buffer and more of it follows.
std::string readBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id) {
  ISC_STATUS_ARRAY st;
  isc_blob_handle blob = 0;
  isc_open_blob2(st, db, tr, &blob, &id, 0, nullptr);
  check(st);
  std::string data;
  char segment[32768];
  for (;;) {
    unsigned short got = 0;
    ISC_STATUS rc = isc_get_segment(st, &blob, &got, sizeof segment, segment);
    if (rc == 0 || rc == isc_segment) {
      data.append(segment, got);
      continue;
    }
    if (rc == isc_segstr_eof) break;
    // The blob is closed with a separate status array so st keeps the read error for check.
    ISC_STATUS_ARRAY ignored;
    isc_close_blob(ignored, &blob);
    check(st);
  }
  isc_close_blob(st, &blob);
  check(st);
  return data;
}

// Writes the data in chunks of at most 32768 bytes, so each length fits unsigned short; an empty
// string gives an empty blob.
ISC_QUAD writeBlob(isc_db_handle* db, isc_tr_handle* tr, const std::string& data) {
  ISC_STATUS_ARRAY st;
  isc_blob_handle blob = 0;
  ISC_QUAD id{};
  isc_create_blob2(st, db, tr, &blob, &id, 0, nullptr);
  check(st);
  for (std::size_t pos = 0; pos < data.size(); pos += 32768) {
    const std::size_t n = std::min<std::size_t>(32768, data.size() - pos);
    isc_put_segment(st, &blob, static_cast<unsigned short>(n), data.data() + pos);
    // On a failed put the blob is cancelled before check reports the error, so no partly written
    // blob is left.
    if (st[0] == 1 && st[1] != 0) {
      ISC_STATUS_ARRAY ignored;
      isc_cancel_blob(ignored, &blob);
      check(st);
    }
  }
  isc_close_blob(st, &blob);
  check(st);
  return id;
}

// Text form of a parameter for writing into a blob; numbers use a point separator, and any comma
// from FormatDouble is turned into one. A null yields an empty string.
std::string paramText(const Param& p) {
  if (auto* s = std::get_if<std::string>(&p)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&p)) return std::to_string(*i);
  if (auto* d = std::get_if<Decimal>(&p)) return text::FormatDecimal(*d, text::Separator::kPoint);
  if (auto* f = std::get_if<double>(&p)) {
    std::string t = text::FormatDouble(*f);
    for (char& c : t)
      if (c == ',') c = '.';
    return t;
  }
  return {};
}

// Appends a buffer of exactly sizeof(T) holding the value's bytes; its data pointer stays valid as
// long as that inner vector lives.
template <typename T>
std::vector<char>& store(std::vector<std::vector<char>>& storage, const T& value) {
  storage.emplace_back(sizeof(T));
  std::memcpy(storage.back().data(), &value, sizeof(T));
  return storage.back();
}

}  // namespace

// A text field's size is in characters: sqllen divided by the width of the character set in the
// low byte of sqlsubtype, e.g. 40 bytes in UTF8 gives 10.
std::vector<ValueField> describeColumns(const XSQLDA* out) {
  std::vector<ValueField> fields;
  fields.reserve(out->sqld);
  for (int i = 0; i < out->sqld; ++i) {
    const XSQLVAR& v = out->sqlvar[i];
    const FieldType type = typeOf(v);
    const int size = type == FieldType::Text ? v.sqllen / bytesPerCharacter(v.sqlsubtype & 0xFF) : 0;
    const int scale = type == FieldType::Numeric ? -v.sqlscale : 0;
    fields.emplace_back(std::string(v.aliasname, v.aliasname_length), type, size, scale);
  }
  return fields;
}

void decodeRow(isc_db_handle* db, isc_tr_handle* tr, const XSQLDA* out, std::vector<ValueField>& fields) {
  for (int i = 0; i < out->sqld; ++i) {
    const XSQLVAR& v = out->sqlvar[i];
    ValueField& f = fields[i];
    // Bit 1 of sqltype marks a nullable column, and a negative indicator then means the value is
    // null.
    if ((v.sqltype & 1) && *v.sqlind < 0) {
      f.setNull();
      continue;
    }
    const char* data = v.sqldata;
    switch (v.sqltype & ~1) {
      case SQL_SHORT: {
        ISC_SHORT x;
        std::memcpy(&x, data, sizeof x);
        f.setInteger(x);
        break;
      }
      case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, data, sizeof x);
        f.setInteger(x);
        break;
      }
      // Scaled numerics arrive in these integer cases too and are stored as their unscaled
      // integer; the field's scale from describeColumns places the point.
      case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, data, sizeof x);
        f.setInteger(x);
        break;
      }
      case SQL_FLOAT: {
        float x;
        std::memcpy(&x, data, sizeof x);
        f.setDouble(x);
        break;
      }
      case SQL_DOUBLE:
      case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, data, sizeof x);
        f.setDouble(x);
        break;
      }
      case SQL_TEXT:
        // A fixed CHAR value is taken at its full sqllen, trailing padding included.
        f.setText(std::string(data, v.sqllen));
        break;
      case SQL_VARYING: {
        unsigned short len;
        // A VARCHAR value starts with a two-byte length, and the characters follow it.
        std::memcpy(&len, data, sizeof len);
        f.setText(std::string(data + 2, len));
        break;
      }
      case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, data, sizeof id);
        f.setText(readBlob(db, tr, id));
        break;
      }
      case SQL_TYPE_DATE: {
        std::tm t{};
        isc_decode_sql_date(reinterpret_cast<const ISC_DATE*>(data), &t);
        f.setDateTime(fromTm(t, 0));
        break;
      }
      case SQL_TYPE_TIME: {
        std::tm t{};
        ISC_TIME x;
        std::memcpy(&x, data, sizeof x);
        isc_decode_sql_time(&x, &t);
        // The remainder modulo ISC_TIME_SECONDS_PRECISION gives the sub-second part; a time-only
        // value is placed on the date 1899-12-30.
        DateTime d = fromTm(t, static_cast<int>(x % ISC_TIME_SECONDS_PRECISION));
        d.year = 1899, d.month = 12, d.day = 30;
        f.setDateTime(d);
        break;
      }
      case SQL_TIMESTAMP: {
        std::tm t{};
        ISC_TIMESTAMP x;
        std::memcpy(&x, data, sizeof x);
        isc_decode_timestamp(&x, &t);
        f.setDateTime(fromTm(t, static_cast<int>(x.timestamp_time % ISC_TIME_SECONDS_PRECISION)));
        break;
      }
      case SQL_BOOLEAN:
        f.setInteger(static_cast<unsigned char>(*data) ? 1 : 0);
        break;
      default:
        f.setNull();
        break;
    }
  }
}

// Throws DatabaseError on a count mismatch. Otherwise it clears storage and nulls, so bindings
// from an earlier call no longer point at live buffers.
void bindParams(isc_db_handle* db, isc_tr_handle* tr, XSQLDA* in, const std::vector<Param>& params,
                std::vector<std::vector<char>>& storage, std::vector<short>& nulls) {
  if (static_cast<int>(params.size()) != in->sqld)
    throw DatabaseError("The statement expects " + std::to_string(in->sqld) + " parameter(s), " +
                        std::to_string(params.size()) + " given");
  storage.clear();
  storage.reserve(params.size());
  nulls.assign(params.size(), 0);
  for (int i = 0; i < in->sqld; ++i) {
    XSQLVAR& v = in->sqlvar[i];
    const Param& p = params[i];
    const int described = v.sqltype & ~1;
    v.sqlind = &nulls[i];
    if (std::holds_alternative<std::monostate>(p)) {
      // A null keeps the described type over a zeroed buffer of sqllen+8 bytes, with indicator -1.
      storage.emplace_back(v.sqllen + 8, 0);
      v.sqldata = storage.back().data();
      v.sqltype = static_cast<ISC_SHORT>(described | 1);
      nulls[i] = -1;
      continue;
    }
    // Any non-null value for a blob parameter is written as text into a new blob, and the slot
    // binds its id.
    if (described == SQL_BLOB) {
      ISC_QUAD id = writeBlob(db, tr, paramText(p));
      v.sqldata = store(storage, id).data();
      v.sqltype = SQL_BLOB | 1;
      continue;
    }
    if (auto* n = std::get_if<std::int64_t>(&p)) {
      v.sqldata = store(storage, static_cast<ISC_INT64>(*n)).data();
      v.sqltype = SQL_INT64 | 1;
      v.sqllen = sizeof(ISC_INT64);
      v.sqlscale = 0;
    } else if (auto* d = std::get_if<Decimal>(&p)) {
      v.sqldata = store(storage, static_cast<ISC_INT64>(d->unscaled)).data();
      v.sqltype = SQL_INT64 | 1;
      v.sqllen = sizeof(ISC_INT64);
      v.sqlscale = static_cast<ISC_SHORT>(-d->scale);
    } else if (auto* f = std::get_if<double>(&p)) {
      v.sqldata = store(storage, *f).data();
      v.sqltype = SQL_DOUBLE | 1;
      v.sqllen = sizeof(double);
      v.sqlscale = 0;
    } else {
      const std::string& s = std::get<std::string>(p);
      // sqllen is an ISC_SHORT, so text beyond 32765 bytes is refused.
      if (s.size() > 32765) throw DatabaseError("Parameter text too long");
      storage.emplace_back(s.begin(), s.end());
      // The terminating zero sits after the counted bytes; sqllen excludes it.
      storage.back().push_back(0);
      v.sqldata = storage.back().data();
      // A text slot keeps its described character set; for any other slot the subtype is cleared.
      if (described != SQL_TEXT && described != SQL_VARYING) v.sqlsubtype = 0;
      v.sqltype = SQL_TEXT | 1;
      v.sqllen = static_cast<ISC_SHORT>(s.size());
      v.sqlscale = 0;
    }
  }
}

}  // namespace platform::db::firebird
