/*
 * Converts between day counts, calendar dates and UTC times with integer arithmetic only, and
 * formats the results. utc_from_wall splits seconds into a day and a rest, then takes date and
 * weekday from the day number; format_iso8601 builds on it.
 */
#include "base/time.h"

#include <cstdio>

namespace zorvel::base {
namespace {

constexpr int64_t kSecsPerDay = 86'400;

// Rounds towards minus infinity where plain division rounds towards zero. Second -1 therefore
// falls on day -1 with 86,399 seconds left, which is 1969-12-31 23:59:59.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// After Howard Hinnant's days_from_civil / civil_from_days: eras of 400 years (146,097 days), with
// years starting on 1 March so that the leap day is the last day of a year.
int64_t days_from_civil(CivilDate date) {
  const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;                                            // [0, 399]
  const int64_t mp = (static_cast<int64_t>(date.month) + 9) % 12;               // March = 0
  // (153 * mp + 2) / 5 is the number of days before month mp, counted from March: 0, 31, 61, 92
  // and so on.
  const int64_t doy = (153 * mp + 2) / 5 + static_cast<int64_t>(date.day) - 1;  // [0, 365]
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;                    // [0, 146096]
  // 719,468 is the day number of 1970-01-01 in this count. Example: 2000-02-29 has era 4, yoe 399,
  // doy 365 and doe 146,096, which gives day 11,016.
  return era * 146'097 + doe - 719'468;
}

CivilDate civil_from_days(int64_t days) {
  const int64_t z = days + 719'468;
  const int64_t era = floor_div(z, 146'097);
  const int64_t doe = z - era * 146'097;
  // The corrections take out the leap days before dividing by 365. For doe 146,096 this is
  // (146,096 - 100 + 4 - 1) / 365 = 399; without the last term the era's final day would land in
  // year 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return CivilDate{yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

unsigned weekday_from_days(int64_t days) {
  int64_t w = (days + 4) % 7;
  // The remainder of a negative number is zero or negative: day -5 gives -1, moved up to 6, a
  // Saturday.
  return static_cast<unsigned>(w < 0 ? w + 7 : w);
}

CivilDate add_days(CivilDate date, int64_t n) { return civil_from_days(days_from_civil(date) + n); }

bool is_leap_year(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned days_in_month(int64_t year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1..12 yields 0 and never reaches the table.
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

UtcDateTime utc_from_wall(WallTime t) {
  const int64_t days = floor_div(t.secs, kSecsPerDay);
  const int64_t rem = t.secs - days * kSecsPerDay;
  UtcDateTime out;
  out.date = civil_from_days(days);
  out.hour = static_cast<unsigned>(rem / 3600);
  out.minute = static_cast<unsigned>(rem / 60 % 60);
  out.second = static_cast<unsigned>(rem % 60);
  out.nanos = t.nanos;
  out.weekday = weekday_from_days(days);
  return out;
}

std::string format_date(CivilDate date) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(date.year), date.month, date.day);
  return buf;
}

std::string format_iso8601(WallTime t) {
  UtcDateTime u = utc_from_wall(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "T%02u:%02u:%02uZ", u.hour, u.minute, u.second);
  return format_date(u.date) + buf;
}

}  // namespace zorvel::base
