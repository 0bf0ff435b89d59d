/*
 * Measures and cuts UTF-8 text by byte width, and filters or matches it by code point. The total
 * and the cut both take their widths from Width, so a prefix's length agrees with GetByteCount.
 */
#include "framework/StringExtensions.h"

#include "framework/Utf8.h"

namespace utf8 = com::zorbel::vornaks::utf8;

namespace {
// Width of one code point: its UTF-16 units, each one or two bytes wide.
int Width(char32_t cp) {
  if (cp > 0xFFFF) return 4;  // two surrogate units, each two bytes
  return StringExtensions::IsChar2Byte(static_cast<char16_t>(cp)) ? 2 : 1;
}
}  // namespace

bool StringExtensions::IsChar2Byte(char16_t c) {
  bool single = c <= 0x0080 || (c >= 0xF8F0 && c <= 0xF8F3) || (c >= 0xFF61 && c <= 0xFF9F);
  return !single;
}

int StringExtensions::GetByteCount(const std::string& self) {
  int total = 0;
  for (char32_t cp : utf8::Decode(self)) total += Width(cp);
  return total;
}

std::string StringExtensions::SubstringInByte(const std::string& self, int byteCount) {
  int total = 0;
  size_t end = 0;
  while (end < self.size()) {
    char32_t cp = 0;
    size_t n = utf8::Next(self, end, cp);
    // Tested before adding, so a character that does not fit whole is left out: for "aああ" and 4
    // the total goes 1, 3, then 5 stops it. A negative byteCount gives an empty text.
    if (total + Width(cp) > byteCount) break;
    total += Width(cp);
    end += n;
  }
  return self.substr(0, end);
}

std::string StringExtensions::SafeSubstringInByte(const std::string& self, int byteCount) {
  return GetByteCount(self) <= byteCount ? self : SubstringInByte(self, byteCount);
}

std::string StringExtensions::RemoveWhitespace(const std::string& self) {
  std::string out;
  for (size_t i = 0; i < self.size();) {
    char32_t cp = 0;
    size_t n = utf8::Next(self, i, cp);
    if (!utf8::IsWhiteSpace(cp)) out.append(self, i, n);
    i += n;
  }
  return out;
}

bool StringExtensions::IsSubsequence(const std::string& pattern, const std::string& text) {
  std::u32string p = utf8::Decode(pattern);
  // Counts the pattern characters matched so far; taking the earliest match is enough: "ac" in
  // "abc" goes 1, 1, 2.
  size_t at = 0;
  for (char32_t cp : utf8::Decode(text))
    if (at < p.size() && p[at] == cp) ++at;
  return at == p.size();
}
