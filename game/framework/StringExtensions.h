#pragma once
// Text helpers measured in the widths of the Japanese Shift_JIS code page (932): one byte for ASCII
// and half-width katakana, two for everything else. Texts are UTF-8; widths and prefixes count
// UTF-16 units as the code page does (a character beyond U+FFFF is two units, four bytes wide).
#include <string>

/// Extension operations on strings (static members only).
class StringExtensions {
 public:
  /// False (one byte) for U+0000–U+0080, U+F8F0–U+F8F3 and U+FF61–U+FF9F; true otherwise.
  [[nodiscard]] static bool IsChar2Byte(char16_t c);
  /// The width of the text in bytes.
  [[nodiscard]] static int GetByteCount(const std::string& self);
  /// The longest prefix whose width is at most byteCount (never half a character).
  [[nodiscard]] static std::string SubstringInByte(const std::string& self, int byteCount);
  /// The text itself when it fits in byteCount, else SubstringInByte.
  [[nodiscard]] static std::string SafeSubstringInByte(const std::string& self, int byteCount);
  /// The text without its white-space characters.
  [[nodiscard]] static std::string RemoveWhitespace(const std::string& self);
  /// Whether the characters of pattern occur in text in order (an empty pattern always does).
  [[nodiscard]] static bool IsSubsequence(const std::string& pattern, const std::string& text);
};
