/*
 * Checks that dates stay between the years 1 and 9999 whatever is added or converted, and that the
 * clock behind Now can be replaced.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/platform/DateTime.h"

using engine::DateTime;

namespace {

DateTime Unix(int64_t seconds) { return DateTime::FromUnixMicros(seconds * 1000000); }

TEST(DateTime, ArithmeticSaturatesAtTheEndsOfTheCalendar) {
  // This many seconds does not fit into 64-bit microseconds, so the limit must be applied before
  // any multiplication overflows.
  constexpr int64_t kHuge = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* what;
    DateTime from;
    int64_t seconds;
    const char* want;
  } cases[] = {
      {"a step from the earliest date", DateTime::MinValue(), 300, "0001-01-01 00:05:00"},
      {"below the earliest date", DateTime::MinValue(), -300, "0001-01-01 00:00:00"},
      {"far below the earliest date", Unix(0), -kHuge, "0001-01-01 00:00:00"},
      {"above the latest date", DateTime::MaxValue(), 1, "9999-12-31 23:59:59"},
      {"far above the latest date", DateTime::MinValue(), kHuge, "9999-12-31 23:59:59"},
      {"across the epoch", Unix(0), -1, "1969-12-31 23:59:59"},
      {"a leap day", Unix(951782400), 86399, "2000-02-29 23:59:59"},
  };
  // The leap day starts at 951782400; 86399 seconds later is its last second.
  for (const Case& c : cases) EXPECT_EQ(c.from.AddSeconds(c.seconds).ToString(), c.want) << c.what;
  EXPECT_EQ(DateTime::MinValue().AddSeconds(-300), DateTime::MinValue());
  EXPECT_EQ(DateTime::MaxValue().AddHours(kHuge), DateTime::MaxValue());
  EXPECT_EQ(Unix(0).AddHours(6), Unix(6 * 3600));
}

TEST(DateTime, OutOfRangeInstantsAreClampedAndTheClockCanBeReplaced) {
  EXPECT_EQ(DateTime::FromUnixMicros(std::numeric_limits<int64_t>::min()), DateTime::MinValue());
  EXPECT_EQ(DateTime::FromUnixMicros(std::numeric_limits<int64_t>::max()), DateTime::MaxValue());
  // A default date is the earliest one, not the Unix epoch.
  EXPECT_EQ(DateTime(), DateTime::MinValue());
  DateTime::SetClock([] { return Unix(1700000000); });
  EXPECT_EQ(DateTime::Now().ToString(), "2023-11-14 22:13:20");
  // The clock is shared by the whole process; null brings the real one back.
  DateTime::SetClock(nullptr);
  EXPECT_GT(DateTime::Now(), Unix(1700000000));
}

}  // namespace
