#pragma once
// Wall-clock dates for rules that span sessions (review prompts, advert intervals).
//
// Frame logic reads Time; only rules about calendar time read DateTime::Now. A DateTime is a
// UTC instant in microseconds between 0001-01-01 00:00:00 and 9999-12-31 23:59:59.999999;
// arithmetic saturates at those ends instead of overflowing.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

/// A day of the calendar.
struct CalendarDay {
  int year = 1;
  /// 1 to 12.
  int month = 1;
  /// 1 to 31.
  int day = 1;
  constexpr bool operator==(const CalendarDay&) const = default;
};

/// A UTC date and time with microsecond resolution.
class DateTime {
 public:
  /// The earliest representable instant (also the value of a default DateTime).
  static constexpr int64_t kMinMicros = -62135596800LL * 1000000;
  /// The latest representable instant.
  static constexpr int64_t kMaxMicros = 253402300799LL * 1000000 + 999999;

  /// The earliest instant.
  constexpr DateTime() = default;
  /// 0001-01-01 00:00:00.
  [[nodiscard]] static constexpr DateTime MinValue() { return DateTime(kMinMicros); }
  /// 9999-12-31 23:59:59.999999.
  [[nodiscard]] static constexpr DateTime MaxValue() { return DateTime(kMaxMicros); }
  /// Microseconds since 1970-01-01 00:00:00 UTC, clamped to the representable range.
  [[nodiscard]] static DateTime FromUnixMicros(int64_t micros);
  /// The current wall-clock time (or the test clock when one is set).
  [[nodiscard]] static DateTime Now();
  /// Replaces the wall clock (tests); null restores it.
  static void SetClock(std::function<DateTime()> clock);

  /// Microseconds since 1970-01-01 00:00:00 UTC.
  [[nodiscard]] constexpr int64_t unixMicros() const { return micros_; }
  /// This instant moved by whole seconds, saturating at MinValue and MaxValue.
  [[nodiscard]] DateTime AddSeconds(int64_t seconds) const;
  /// This instant moved by whole hours, saturating at MinValue and MaxValue.
  [[nodiscard]] DateTime AddHours(int64_t hours) const;
  /// "YYYY-MM-DD HH:MM:SS" (UTC).
  [[nodiscard]] std::string ToString() const;
  /// The day of this instant in the device's time zone (the UTC day when the zone cannot say).
  [[nodiscard]] CalendarDay LocalDay() const;

  /// Earlier instants compare less.
  constexpr auto operator<=>(const DateTime&) const = default;

 private:
  explicit constexpr DateTime(int64_t micros) : micros_(micros) {}
  int64_t micros_ = kMinMicros;
};

}  // namespace engine
