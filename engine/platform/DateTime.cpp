/*
 * Turns microsecond counts into instants, moves them, and gives them as UTC text or a local
 * calendar day. The private constructor is called here only after a range check, which is what
 * keeps micros_ between kMinMicros and kMaxMicros. Now asks a replaceable clock first.
 */
#include "engine/platform/DateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>

namespace engine {
namespace {
std::function<DateTime()>& Clock() {
  static std::function<DateTime()> clock;
  return clock;
}
}  // namespace

DateTime DateTime::FromUnixMicros(int64_t micros) {
  if (micros < kMinMicros) return MinValue();
  if (micros > kMaxMicros) return MaxValue();
  return DateTime(micros);
}

DateTime DateTime::Now() {
  if (Clock()) return Clock()();
  using namespace std::chrono;
  return FromUnixMicros(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

void DateTime::SetClock(std::function<DateTime()> clock) { Clock() = std::move(clock); }

DateTime DateTime::AddSeconds(int64_t seconds) const {
  // The whole range spans about 3.2e11 seconds: any step beyond it lands on an end.
  constexpr int64_t kSpanSeconds = (kMaxMicros - kMinMicros) / 1000000 + 1;
  if (seconds > kSpanSeconds) return MaxValue();
  if (seconds < -kSpanSeconds) return MinValue();
  int64_t delta = seconds * 1000000;  // fits: |delta| <= 3.2e17
  // The delta is moved to the other side so the test itself cannot overflow: one second added to
  // MaxValue is caught here and gives MaxValue.
  if (delta > 0 && micros_ > kMaxMicros - delta) return MaxValue();
  if (delta < 0 && micros_ < kMinMicros - delta) return MinValue();
  return DateTime(micros_ + delta);
}

DateTime DateTime::AddHours(int64_t hours) const {
  // Keeps hours * 3600 within int64_t; AddSeconds then saturates at the calendar's ends.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 3600;
  if (hours > kLimit) return MaxValue();
  if (hours < -kLimit) return MinValue();
  return AddSeconds(hours * 3600);
}

std::string DateTime::ToString() const {
  using namespace std::chrono;
  sys_time<microseconds> t{microseconds{micros_}};
  // floor rounds down before 1970 too, so secs stays within 0 to 86399: -1 microsecond prints as
  // 1969-12-31 23:59:59.
  sys_days day = floor<days>(t);
  year_month_day ymd{day};
  auto secs = duration_cast<seconds>(t - day).count();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02lld:%02lld:%02lld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                static_cast<long long>(secs % 60));
  return buf;
}

CalendarDay DateTime::LocalDay() const {
  // Division truncates toward zero, so a negative remainder takes off one more second: -1
  // microsecond becomes second -1, not 0.
  std::time_t seconds = static_cast<std::time_t>(micros_ / 1000000 - (micros_ % 1000000 < 0 ? 1 : 0));
  std::tm local{};
  // tm_year counts from 1900, so these bounds admit years 1 to 9999; a zone offset can push an
  // instant near either end outside them.
  if (localtime_r(&seconds, &local) && local.tm_year >= -1899 && local.tm_year <= 8099)
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  using namespace std::chrono;
  year_month_day ymd{floor<days>(sys_time<microseconds>{microseconds{micros_}})};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

}  // namespace engine
