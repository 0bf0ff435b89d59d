// The page's stand-ins for what its standard library lacks (engine/core/LibcxxCompat.h) against
// what the desktop's library answers: std::to_chars and std::from_chars of floats and doubles,
// and std::bit_cast. Built by the web build (velmora_compat_test) and run under node by the
// page's tests; prints each mismatch and exits 1 when there is one.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

// Counts the failed checks over the whole run, so one mismatch doesn't hide the later ones; main
// turns it into the exit status.
int failures = 0;

void Expect(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::printf("compat: FAILED %s\n", what.c_str());
}

// std::to_chars writes no terminating zero, so the text is cut at r.ptr. An error becomes
// "<error>", which equals no expected text and so shows up as a mismatch.
template <class T>
std::string Shortest(T v) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return r.ec == std::errc() ? std::string(buffer, r.ptr) : "<error>";
}

// Reading must consume the whole text and give back an equal value. Since -0 == 0 holds, a lost
// minus sign on zero is caught only by the text comparison in main.
template <class T>
void RoundTrip(T v) {
  std::string text = Shortest(v);
  T back = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), back);
  Expect(r.ec == std::errc() && r.ptr == text.data() + text.size() && back == v, "round trip of " + text);
}

}  // namespace

int main() {
  // The desktop's (libstdc++'s) answers.
  struct FloatCase {
    // Without a format the shorter of fixed and scientific notation wins, and fixed wins a tie:
    // 1e5f gives "1e+05" (5 characters against 6 for "100000"), while 0.001f stays "0.001" (5
    // against 5 for "1e-03").
    float value;
    const char* text;
  } floats[] = {{0.f, "0"},
                {-0.f, "-0"},
                {1.f, "1"},
                {12.f, "12"},
                {0.5f, "0.5"},
                {123.25f, "123.25"},
                {0.1f, "0.1"},
                {0.7f, "0.7"},
                {1e6f, "1e+06"},
                {1e7f, "1e+07"},
                {1234567.f, "1234567"},
                {1e-4f, "1e-04"},
                {0.001f, "0.001"},
                {3.14159274f, "3.1415927"},
                {1e38f, "1e+38"},
                {FLT_MIN, "1.1754944e-38"},
                {100.f, "100"},
                {1e5f, "1e+05"},
                {123456.f, "123456"},
                {0.6999999f, "0.6999999"},
                {16777216.f, "16777216"},
                {2.5e-5f, "2.5e-05"},
                {-1.5f, "-1.5"}};
  for (const auto& c : floats) {
    Expect(Shortest(c.value) == c.text, std::string("float ") + c.text + " gave " + Shortest(c.value));
    RoundTrip(c.value);
  }
  struct DoubleCase {
    double value;
    const char* text;
  } doubles[] = {{0.0, "0"},
                 {1.0, "1"},
                 {0.1, "0.1"},
                 {1e21, "1e+21"},
                 {123456789012345680.0, "123456789012345680"},
                 {5e-324, "5e-324"},
                 {1.7976931348623157e308, "1.7976931348623157e+308"},
                 {0.3, "0.3"},
                 {2.0 / 3.0, "0.6666666666666666"},
                 {1e-7, "1e-07"},
                 {100.0, "100"},
                 {1e15, "1e+15"},
                 {12345.678, "12345.678"}};
  for (const auto& c : doubles) {
    Expect(Shortest(c.value) == c.text, std::string("double ") + c.text + " gave " + Shortest(c.value));
    RoundTrip(c.value);
  }
  // With a precision: printf's %g.
  char buffer[64];
  // The precision counts significant digits, not decimals: 1234.5678 at 6 digits rounds to
  // 1234.57.
  auto r = std::to_chars(buffer, buffer + sizeof buffer, 1234.5678f, std::chars_format::general, 6);
  Expect(std::string(buffer, r.ptr) == "1234.57", "general, 6 digits: " + std::string(buffer, r.ptr));
  // Too small a buffer says so and writes nothing past it.
  r = std::to_chars(buffer, buffer + 3, 3.14159274f);
  // The shortest text, "3.1415927", needs nine characters and only three are offered.
  Expect(r.ec == std::errc::value_too_large, "a buffer too small");

  // Reading: what the standard reads and what it refuses.
  struct ReadCase {
    const char* text;
    bool ok;
    double value;
    // Characters consumed, which may be fewer than given: "-0.25x" stops at the x after 5, and
    // "0x10" reads just the "0" because a hex prefix isn't recognised. Refused rows don't use
    // value or used.
    size_t used;
  } reads[] = {{"12.5", true, 12.5, 4}, {"-0.25x", true, -0.25, 5}, {"1e3", true, 1000, 3},
               {"+1", false, 0, 0},     {" 1", false, 0, 0},        {"abc", false, 0, 0},
               {"0x10", true, 0, 1},    {"", false, 0, 0},          {"inf", true, INFINITY, 3}};
  for (const auto& c : reads) {
    // No row expects -7, so finding it afterwards shows that nothing was stored.
    double v = -7;
    auto got = std::from_chars(c.text, c.text + std::strlen(c.text), v);
    bool ok = got.ec == std::errc();
    Expect(ok == c.ok, std::string("reading \"") + c.text + "\": " + (ok ? "read" : "refused"));
    if (ok && c.ok) {
      Expect(v == c.value, std::string("the value of \"") + c.text + "\"");
      Expect(static_cast<size_t>(got.ptr - c.text) == c.used, std::string("the length read of \"") + c.text + "\"");
    }
    if (!ok) Expect(v == -7, std::string("a refused \"") + c.text + "\" leaves the value");
  }
  // "1e60" is well formed and would fit a double, but a float ends near 3.4e38, so the error must
  // be the range one, not invalid_argument.
  float big = 0;
  const std::string_view huge = "1e60";
  auto range = std::from_chars(huge.data(), huge.data() + huge.size(), big);
  Expect(range.ec == std::errc::result_out_of_range, "a float beyond its range");

  // Sign 0, biased exponent 127 and an empty fraction: 127 << 23 is 0x3f800000.
  Expect(std::bit_cast<std::uint32_t>(1.0f) == 0x3f800000u, "bit_cast of 1.0f");
  Expect(std::bit_cast<std::uint64_t>(-2.0) == 0xc000000000000000ull, "bit_cast of -2.0");

  std::printf("compat: %s\n", failures ? "failed" : "every case as the desktop's library");
  // The count itself isn't returned, because an exit status keeps only its low eight bits and 256
  // failures would look like success.
  return failures ? 1 : 0;
}
