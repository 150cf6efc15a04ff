#pragma once
// Dates and times as the platform holds and shows them. As a number a date is the days since
// 30/12/1899 with the time of day as the fraction; before that day the time counts away from zero,
// so -1,25 is 29/12/1899 06:00. As text: "dd/mm/yyyy" and "hh:nn:ss", the system's short date and
// long time formats.

#include <string>
#include <string_view>

#include "platform/text/numbers.h"

namespace platform::text {

// A calendar date and time of day; the fraction in ten-thousandths of a second, the servers' unit.
struct DateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, fraction = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

double DaysOf(const DateTime& value);
// The reverse, to the nearest millisecond (a time that rounds up to midnight keeps 23:59:59.999).
DateTime DateTimeOf(double days);

// Which parts a text holds.
enum class DatePart { kDate, kTime, kDateAndTime };

// "dd/mm/yyyy", "hh:nn:ss", or both with a blank between; in kDateAndTime the time is left out at
// midnight. Parts of a second are not shown.
std::string FormatDateTime(const DateTime& value, DatePart part);
// The same for a number of days; a number too far from any date is written as a number.
std::string FormatDays(double days, DatePart part);

// kDate: "d/m/yyyy" (one or two digits for day and month, four for the year); kTime: "h:n" or
// "h:n:s"; kDateAndTime: a date, a date followed by blanks and a time, or a time alone (on day 0).
// Spaces around are allowed. Only kInvalid or kOk.
ParseResult ParseDays(std::string_view text, DatePart part, double* out);

}  // namespace platform::text
