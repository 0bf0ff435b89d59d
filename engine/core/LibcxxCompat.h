#pragma once
// What the page's standard library (emscripten's libc++ 13) lacks of C++20 and the code uses:
// std::to_chars and std::from_chars of floating-point values and std::bit_cast. Included
// before every source of the page's build (a forced include); elsewhere it is empty.
//
// to_chars(first, last, value) gives the shortest text that reads back to the same value, in
// fixed or scientific notation, whichever is shorter (fixed on a tie), as the standard says;
// to_chars(first, last, value, fmt, precision) is printf's %e, %f or %g; from_chars reads a
// decimal number without a leading '+' or space, as the standard's does.
#include <charconv>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace velmora_compat {

template <class T>
inline std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (text.size() > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

// The shortest round trip: the fewest significant digits that read back to the value, laid out
// in fixed or scientific notation, whichever is shorter.
template <class T>
inline std::to_chars_result Shortest(char* first, char* last, T value) {
  if (std::isnan(value)) return Put<T>(first, last, std::signbit(value) ? "-nan" : "nan");
  if (std::isinf(value)) return Put<T>(first, last, value < 0 ? "-inf" : "inf");
  if (value == 0) return Put<T>(first, last, std::signbit(value) ? "-0" : "0");
  char sci[64];
  constexpr int kMaxDigits = sizeof(T) == 4 ? 9 : 17;
  for (int p = 0; p < kMaxDigits; ++p) {
    std::snprintf(sci, sizeof sci, "%.*e", p, static_cast<double>(value));
    T back = sizeof(T) == 4 ? static_cast<T>(std::strtof(sci, nullptr)) : static_cast<T>(std::strtod(sci, nullptr));
    if (back == value) break;
  }
  // sci is [-]d[.ddd]e±XX: its digits and exponent.
  std::string text(sci);
  const bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  const size_t e = text.find('e');
  std::string digits = text.substr(0, e);
  const int exponent = std::atoi(text.c_str() + e + 1);
  if (digits.size() > 1) digits.erase(1, 1);  // the point
  std::string scientific = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + "e" +
                           (exponent < 0 ? "-" : "+") + (std::abs(exponent) < 10 ? "0" : "") +
                           std::to_string(std::abs(exponent));
  std::string fixed;
  const int n = static_cast<int>(digits.size());
  if (exponent >= n - 1) {
    fixed = digits + std::string(static_cast<size_t>(exponent - (n - 1)), '0');
  } else if (exponent >= 0) {
    fixed =
        digits.substr(0, static_cast<size_t>(exponent + 1)) + "." + digits.substr(static_cast<size_t>(exponent + 1));
  } else {
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  const std::string& best = fixed.size() <= scientific.size() ? fixed : scientific;
  return Put<T>(first, last, (negative ? "-" : "") + best);
}

template <class T>
inline std::to_chars_result Printf(char* first, char* last, T value, std::chars_format fmt, int precision) {
  const char* spec = fmt == std::chars_format::scientific ? "%.*e" : fmt == std::chars_format::fixed ? "%.*f" : "%.*g";
  char buffer[512];
  int n = std::snprintf(buffer, sizeof buffer, spec, precision, static_cast<double>(value));
  if (n < 0 || n >= static_cast<int>(sizeof buffer)) return {last, std::errc::value_too_large};
  return Put<T>(first, last, std::string(buffer, static_cast<size_t>(n)));
}

template <class T>
inline std::from_chars_result Read(const char* first, const char* last, T& value) {
  if (first == last || *first == '+' || std::isspace(static_cast<unsigned char>(*first)))
    return {first, std::errc::invalid_argument};
  std::string text(first, last);
  // The standard's reads no hexadecimal prefix: of "0x1p3" it reads the "0".
  const size_t digit = text[0] == '-' ? 1 : 0;
  if (text.size() > digit + 1 && text[digit] == '0' && (text[digit + 1] == 'x' || text[digit + 1] == 'X'))
    text.resize(digit + 1);
  char* end = nullptr;
  errno = 0;
  const T read = sizeof(T) == 4 ? static_cast<T>(std::strtof(text.c_str(), &end))
                                : static_cast<T>(std::strtod(text.c_str(), &end));
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  // Beyond the type's range (a subnormal result is within it).
  if (errno == ERANGE && (std::isinf(read) || read == 0)) return {ptr, std::errc::result_out_of_range};
  value = read;
  return {ptr, std::errc()};
}

}  // namespace velmora_compat

namespace std {
inline to_chars_result to_chars(char* first, char* last, float value) {
  return velmora_compat::Shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return velmora_compat::Shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt, int precision) {
  return velmora_compat::Printf(first, last, value, fmt, precision);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt, int precision) {
  return velmora_compat::Printf(first, last, value, fmt, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return velmora_compat::Read(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return velmora_compat::Read(first, last, value);
}
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
