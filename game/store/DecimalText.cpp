/*
 * Reads a whole text as one integer: blanks and a single sign are stripped by hand, the rest must
 * be digits, and the range is checked in a wider type.
 */
#include "store/DecimalText.h"

#include <charconv>
#include <climits>

std::optional<int> ParseDecimalInt(std::string_view text, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<int> {
    if (error) *error = std::string(why) + ": '" + std::string(text) + "'";
    return std::nullopt;
  };
  std::string_view t = text;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return fail("Input string was not in a correct format");
  // from_chars takes a minus sign itself and stops at the first character that does not fit, so
  // without this check "--5" and "12x" would pass.
  for (char c : t)
    if (c < '0' || c > '9') return fail("Input string was not in a correct format");
  long long value = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), value);
  // The sign counts in the bound: "-2147483648" passes, "2147483648" does not. Digits beyond a
  // long long are caught through r.ec.
  if (r.ec != std::errc() || (negative ? -value < INT_MIN : value > INT_MAX))
    return fail("Value was either too large or too small for an Int32");
  return static_cast<int>(negative ? -value : value);
}
