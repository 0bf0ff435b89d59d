#pragma once
// UTF-8 and UTF-16 conversions for the framework's text helpers.
#include <optional>
#include <string>
#include <string_view>

namespace com::zorbel::vornaks::utf8 {

/// Reads the code point at byte `at` into `codePoint` and returns its length in bytes; a byte that
/// does not start a valid sequence reads as U+FFFD of length 1 (and sets `valid` to false if given).
size_t Next(std::string_view text, size_t at, char32_t& codePoint, bool* valid = nullptr);
/// The code points of a UTF-8 text; each byte of an invalid sequence becomes U+FFFD and, when
/// `valid` is given, sets it to false.
[[nodiscard]] std::u32string Decode(std::string_view text, bool* valid = nullptr);
/// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
[[nodiscard]] bool IsValid(std::string_view text);
/// Appends the UTF-8 form of a code point.
void Append(std::string& out, char32_t codePoint);
/// The UTF-8 form of code points.
[[nodiscard]] std::string Encode(std::u32string_view codePoints);
/// The UTF-16 units of a UTF-8 text; nullopt when the text is not valid UTF-8.
[[nodiscard]] std::optional<std::u16string> ToUtf16(std::string_view text);
/// The UTF-8 form of UTF-16 units; nullopt for an unpaired surrogate.
[[nodiscard]] std::optional<std::string> FromUtf16(std::u16string_view units);
/// Whether a code point is white space (the Unicode White_Space property).
[[nodiscard]] bool IsWhiteSpace(char32_t c);

}  // namespace com::zorbel::vornaks::utf8
