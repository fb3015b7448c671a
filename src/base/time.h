#pragma once
// UTC calendar dates and times of wall-clock instants, with day arithmetic on the proleptic
// Gregorian calendar (days counted from 1970-01-01).
#include <cstdint>
#include <string>

#include "base/clock.h"

namespace zorvel::base {

struct CivilDate {
  int64_t year = 1970;
  unsigned month = 1;  // 1..12
  unsigned day = 1;    // 1..31
  friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

struct UtcDateTime {
  CivilDate date;
  unsigned hour = 0, minute = 0, second = 0;
  uint32_t nanos = 0;
  unsigned weekday = 4;  // 0 = Sunday ... 6 = Saturday; 1970-01-01 was a Thursday
  friend bool operator==(const UtcDateTime&, const UtcDateTime&) = default;
};

// Days since 1970-01-01 of a date (negative before it). The date is taken as valid.
int64_t days_from_civil(CivilDate date);
// The date `days` after 1970-01-01.
CivilDate civil_from_days(int64_t days);
// 0 = Sunday ... 6 = Saturday.
unsigned weekday_from_days(int64_t days);
// The date `n` days later (earlier when negative).
CivilDate add_days(CivilDate date, int64_t n);
bool is_leap_year(int64_t year);
unsigned days_in_month(int64_t year, unsigned month);

UtcDateTime utc_from_wall(WallTime t);
// "YYYY-MM-DDTHH:MM:SSZ" (seconds truncated).
std::string format_iso8601(WallTime t);
// "YYYY-MM-DD".
std::string format_date(CivilDate date);

}  // namespace zorvel::base
