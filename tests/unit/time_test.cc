/*
 * Checks the conversion between Gregorian dates and day counts from 1970-01-01 in both directions,
 * then the split of wall-clock seconds into UTC fields. Fixed dates pin the zero point and the
 * weekday numbers, which the long day-by-day walk cannot do because it takes its starting count
 * from the library itself.
 */
#include "base/time.h"

#include <gtest/gtest.h>

namespace zorvel::base {
namespace {

TEST(CivilDays, KnownDates) {
  struct Case {
    CivilDate date;
    int64_t days;
    // Monday is 1, so day 0, a Thursday, gives 4.
    unsigned weekday;
  };
  const std::vector<Case> cases = {
      {{1970, 1, 1}, 0, 4},                                 // Thursday
      {{1969, 12, 31}, -1, 3},  {{2000, 2, 29}, 11016, 2},  // leap day of a century year divisible by 400
      {{2000, 3, 1}, 11017, 3}, {{1900, 3, 1}, -25508, 4},  // 1900 is not a leap year: 28 Feb is followed by 1 Mar
      {{2026, 1, 1}, 20454, 4}, {{2024, 12, 31}, 20088, 2}, {{1, 1, 1}, -719162, 1},
      {{0, 3, 1}, -719468, 3},  {{-1, 12, 31}, -719529, 5}, {{9999, 12, 31}, 2932896, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(format_date(c.date));
    EXPECT_EQ(days_from_civil(c.date), c.days);
    EXPECT_EQ(civil_from_days(c.days), c.date);
    // Negative counts need a floored remainder: for -719468, (4 - 719468) % 7 is -4 in C++, which
    // must become 3.
    EXPECT_EQ(weekday_from_days(c.days), c.weekday);
  }
}

TEST(CivilDays, EveryDayOfFourCenturiesRoundTrips) {
  CivilDate d{1800, 1, 1};
  int64_t n = days_from_civil(d);
  // 400 * 365 + 97 leap days make one full Gregorian cycle, ending on 2199-12-31; it passes 2000,
  // a leap year, and 1900 and 2100, which are not.
  for (int i = 0; i < 146'097; ++i, ++n) {
    ASSERT_EQ(civil_from_days(n), d) << n;
    ASSERT_EQ(days_from_civil(d), n);
    // Step the date by hand to check the library against the calendar's own rules.
    if (++d.day > days_in_month(d.year, d.month)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
  }
}

TEST(CivilDays, AddDays) {
  EXPECT_EQ(add_days({2024, 2, 28}, 1), (CivilDate{2024, 2, 29}));
  EXPECT_EQ(add_days({2023, 2, 28}, 1), (CivilDate{2023, 3, 1}));
  EXPECT_EQ(add_days({2025, 12, 31}, 1), (CivilDate{2026, 1, 1}));
  EXPECT_EQ(add_days({2026, 1, 1}, -1), (CivilDate{2025, 12, 31}));
  EXPECT_EQ(add_days({2026, 3, 15}, 0), (CivilDate{2026, 3, 15}));
  EXPECT_EQ(add_days({2026, 1, 1}, 365), (CivilDate{2027, 1, 1}));
  EXPECT_EQ(days_in_month(2100, 2), 28u);
  EXPECT_EQ(days_in_month(2000, 2), 29u);
  // A month outside 1 to 12 yields zero days.
  EXPECT_EQ(days_in_month(2026, 13), 0u);
}

TEST(UtcTime, FromWallClock) {
  struct Case {
    WallTime t;
    std::string iso;
    unsigned weekday;
  };
  const std::vector<Case> cases = {
      {{0, 0}, "1970-01-01T00:00:00Z", 4},
      {{1'767'225'600, 0}, "2026-01-01T00:00:00Z", 4},
      {{1'767'225'599, 999'999'999}, "2025-12-31T23:59:59Z", 3},  // nanoseconds truncated, not rounded
      {{951'782'400 + 86'399, 0}, "2000-02-29T23:59:59Z", 2},
      {{-1, 0}, "1969-12-31T23:59:59Z", 3},  // before the epoch
      {{-86'400, 0}, "1969-12-31T00:00:00Z", 3},
      {{253'402'300'799, 0}, "9999-12-31T23:59:59Z", 5},
  };
  for (const auto& c : cases) {
    // Times before the epoch round down: -1 s is second 86399 of day -1, not part of day 0.
    EXPECT_EQ(format_iso8601(c.t), c.iso);
    EXPECT_EQ(utc_from_wall(c.t).weekday, c.weekday) << c.iso;
  }
  // 45045 s past midnight: 12 * 3600 + 30 * 60 + 45.
  UtcDateTime u = utc_from_wall({1'767'270'645, 42});  // 2026-01-01 12:30:45
  EXPECT_EQ(u.date, (CivilDate{2026, 1, 1}));
  EXPECT_EQ(u.hour, 12u);
  EXPECT_EQ(u.minute, 30u);
  EXPECT_EQ(u.second, 45u);
  EXPECT_EQ(u.nanos, 42u);
}

}  // namespace
}  // namespace zorvel::base
