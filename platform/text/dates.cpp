/*
 * Converts between DateTime, day counts from 30/12/1899 whose fraction is the time of day, and
 * dd/mm/yyyy hh:nn:ss text. Days pass through days-from-1970 civil algorithms shifted by a
 * constant, and parsing uses small readers that advance a shared position. Before day 0 the time
 * is subtracted, so the fraction's size is the time of day on both sides.
 */
#include "platform/text/dates.h"

#include <cmath>
#include <cstdio>

#include "platform/text/blanks.h"

namespace platform::text {
namespace {

// Days from 1/1/1970 to 30/12/1899.
constexpr long kDaysFrom1970To1899 = -25569;
constexpr long long kMillisecondsPerDay = 86400000;

// Days from 1/1/1970 to a civil date and back (proleptic Gregorian calendar).
long DaysFromCivil(long y, unsigned m, unsigned d) {
  // Years start in March, so January and February count with the year before, and the leap day
  // falls at a year's end.
  y -= m <= 2;
  // Floor division into 400-year eras of 146097 days, negative years included.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: 1 March gives 0, and 1 January gives (153*10+2)/5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, long* y, unsigned* m, unsigned* d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March: 10 and 11 are January and February of the next year, hence the year
  // step below.
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<long>(yoe) + era * 400 + (*m <= 2);
}

bool IsLeap(long y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(long y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads 1 to max_digits digits at *pos; more digits than that make no field.
bool ReadField(std::string_view s, std::size_t* pos, int max_digits, long* value) {
  std::size_t i = *pos;
  long v = 0;
  while (i < s.size() && IsDigit(s[i]) && static_cast<int>(i - *pos) < max_digits)
    v = v * 10 + (s[i++] - '0');
  // Fails when no digit is read or when a digit follows the last one allowed; "123" with two
  // allowed is no field.
  if (i == *pos || (i < s.size() && IsDigit(s[i]))) return false;
  *pos = i;
  *value = v;
  return true;
}

bool ReadDate(std::string_view s, std::size_t* pos, double* days) {
  long d, m, y;
  if (!ReadField(s, pos, 2, &d) || *pos >= s.size() || s[(*pos)++] != '/') return false;
  if (!ReadField(s, pos, 2, &m) || *pos >= s.size() || s[(*pos)++] != '/') return false;
  const std::size_t year_start = *pos;
  // The year needs exactly four digits, so "1/2/24" is rejected.
  if (!ReadField(s, pos, 4, &y) || *pos - year_start != 4) return false;
  // Rejects dates that do not exist, such as 29/02/2023. 30/12/1899 becomes 0 and 1/1/1970 becomes
  // 25569.
  if (y < 1 || m < 1 || m > 12 || d < 1 ||
      static_cast<unsigned>(d) > DaysInMonth(y, static_cast<unsigned>(m)))
    return false;
  *days = static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) -
                              kDaysFrom1970To1899);
  return true;
}

bool ReadTime(std::string_view s, std::size_t* pos, double* fraction) {
  long h, n, sec = 0;
  if (!ReadField(s, pos, 2, &h) || *pos >= s.size() || s[*pos] != ':') return false;
  ++*pos;
  if (!ReadField(s, pos, 2, &n)) return false;
  if (*pos < s.size() && s[*pos] == ':') {
    ++*pos;
    if (!ReadField(s, pos, 2, &sec)) return false;
  }
  // Seconds are optional and no fraction of a second is read; 12:00 gives 0.5.
  if (h > 23 || n > 59 || sec > 59) return false;
  *fraction = static_cast<double>(h * 3600 + n * 60 + sec) / 86400.0;
  return true;
}

// A time stands at the start of the text: one or two digits and a colon.
bool StartsWithTime(std::string_view s) {
  std::size_t pos = 0;
  long first;
  return ReadField(s, &pos, 2, &first) && pos < s.size() && s[pos] == ':';
}

void AppendTwo(std::string& out, int v) {
  // Only the value's last two digits are written.
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

}  // namespace

double DaysOf(const DateTime& v) {
  const long days = DaysFromCivil(v.year, static_cast<unsigned>(v.month), static_cast<unsigned>(v.day)) -
                    kDaysFrom1970To1899;
  const double time = (v.hour * 3600.0 + v.minute * 60.0 + v.second + v.fraction / 10000.0) / 86400.0;
  // Before day 0 the time is subtracted: 29/12/1899 12:00 gives -1 - 0.5 = -1.5.
  return days >= 0 ? days + time : days - time;
}

DateTime DateTimeOf(double days) {
  const double whole = std::trunc(days);
  // Truncating toward zero leaves the time as the fraction's size. -1.5 gives day -1 and 43200000
  // ms, back to 29/12/1899 12:00.
  long long ms = std::llround(std::fabs(days - whole) * static_cast<double>(kMillisecondsPerDay));
  // A fraction that rounds to a full day stays at 23:59:59.999 instead of reaching the next
  // midnight.
  if (ms >= kMillisecondsPerDay) ms = kMillisecondsPerDay - 1;
  DateTime out;
  long y;
  unsigned m, d;
  CivilFromDays(static_cast<long>(whole) + kDaysFrom1970To1899, &y, &m, &d);
  out.year = static_cast<int>(y);
  out.month = static_cast<int>(m);
  out.day = static_cast<int>(d);
  const long long seconds = ms / 1000;
  out.hour = static_cast<int>(seconds / 3600);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.second = static_cast<int>(seconds % 60);
  // Milliseconds become ten-thousandths here, so the last digit is always 0.
  out.fraction = static_cast<int>(ms % 1000 * 10);
  return out;
}

std::string FormatDateTime(const DateTime& v, DatePart part) {
  std::string date;
  AppendTwo(date, v.day);
  date += '/';
  AppendTwo(date, v.month);
  date += '/';
  char year[16];
  std::snprintf(year, sizeof year, "%04d", v.year);
  date += year;
  std::string time;
  AppendTwo(time, v.hour);
  time += ':';
  AppendTwo(time, v.minute);
  time += ':';
  AppendTwo(time, v.second);
  switch (part) {
    case DatePart::kDate:
      return date;
    case DatePart::kTime:
      return time;
    case DatePart::kDateAndTime:
      break;
  }
  // Exact midnight, fraction included, shows the date alone.
  if (v.hour == 0 && v.minute == 0 && v.second == 0 && v.fraction == 0) return date;
  return date + ' ' + time;
}

std::string FormatDays(double days, DatePart part) {
  // Non-finite values and those beyond 3e6 days (about 8200 years from 1899) are shown as plain
  // numbers.
  if (!std::isfinite(days) || std::fabs(days) > 3e6) return FormatDouble(days);
  return FormatDateTime(DateTimeOf(days), part);
}

ParseResult ParseDays(std::string_view text, DatePart part, double* out) {
  const std::string_view s = Trim(text, Blank::kSpace);
  std::size_t pos = 0;
  double date = 0, time = 0;
  // A time alone gives a value in [0, 1); "6:00" gives 0.25.
  if (part == DatePart::kTime || (part == DatePart::kDateAndTime && StartsWithTime(s))) {
    if (!ReadTime(s, &pos, &time) || pos != s.size()) return ParseResult::kInvalid;
    *out = time;
    return ParseResult::kOk;
  }
  if (!ReadDate(s, &pos, &date)) return ParseResult::kInvalid;
  if (part == DatePart::kDateAndTime && pos < s.size()) {
    // Exactly one space must follow the date; further spaces before the time are skipped.
    if (s[pos++] != ' ') return ParseResult::kInvalid;
    pos = s.size() - TrimStart(s.substr(pos), Blank::kSpace).size();
    if (!ReadTime(s, &pos, &time)) return ParseResult::kInvalid;
  }
  if (pos != s.size()) return ParseResult::kInvalid;
  *out = date < 0 ? date - time : date + time;
  return ParseResult::kOk;
}

}  // namespace platform::text
