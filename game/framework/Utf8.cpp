/*
 * Converts between UTF-8, code points and UTF-16 around one strict decoder. Decode and IsValid
 * walk the text by the length that Next returns, and ToUtf16 builds on Decode; in the other
 * direction Encode and FromUtf16 write their bytes through Append. Next sets the validity flag to
 * false but never back to true, so a caller starts it at true and reads it after the loop.
 */
#include "framework/Utf8.h"

namespace com::zorbel::vornaks::utf8 {

// `at` must lie inside the text, because the lead byte is read before any bounds check.
size_t Next(std::string_view text, size_t at, char32_t& cp, bool* valid) {
  auto b = static_cast<unsigned char>(text[at]);
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  // The high bits of the lead byte give the length: 0xE2 >> 4 is 0xE, so three bytes. A stray
  // continuation byte such as 0x80 matches no pattern and gives 0.
  size_t n = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  auto bad = [&] {
    cp = U'\uFFFD';
    if (valid) *valid = false;
    return size_t{1};
  };
  if (n == 0 || at + n > text.size()) return bad();
  char32_t v = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < n; ++k) {
    auto c = static_cast<unsigned char>(text[at + k]);
    if ((c & 0xC0) != 0x80) return bad();
    v = (v << 6) | (c & 0x3F);
  }
  // Smallest value allowed for each length, indexed by n. The bytes C0 80 decode to 0 with n = 2,
  // which is below 0x80 and so refused as overlong.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return bad();
  cp = v;
  return n;
}

std::u32string Decode(std::string_view text, bool* valid) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    i += Next(text, i, cp, valid);
    out.push_back(cp);
  }
  return out;
}

bool IsValid(std::string_view text) {
  bool valid = true;
  char32_t cp = 0;
  for (size_t i = 0; i < text.size() && valid;) i += Next(text, i, cp, &valid);
  return valid;
}

// Does not check its input: a surrogate passed here becomes three bytes that Next refuses.
void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Encode(std::u32string_view codePoints) {
  std::string out;
  for (char32_t cp : codePoints) Append(out, cp);
  return out;
}

std::optional<std::u16string> ToUtf16(std::string_view text) {
  bool valid = true;
  std::u32string cps = Decode(text, &valid);
  if (!valid) return std::nullopt;
  std::u16string out;
  for (char32_t cp : cps) {
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // U+1F600 leaves 0xF600 here; its upper ten bits 0x3D give D83D and its lower ten bits 0x200
      // give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
  }
  return out;
}

std::optional<std::string> FromUtf16(std::u16string_view units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
      Append(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      // The low surrogate was consumed together with the high one.
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::nullopt;
    } else {
      Append(out, u);
    }
  }
  return out;
}

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace com::zorbel::vornaks::utf8
