/*
 * Turns CSV text into rows of cleaned fields. ReadAsList cuts the text into lines before it looks
 * for fields, so a line break within a field has to be written as backslash n. Each field is then
 * trimmed, unquoted and unescaped, in that order.
 */
#include "framework/CsvParser.h"

#include "framework/Utf8.h"

namespace utf8 = com::zorbel::vornaks::utf8;

namespace {
std::string Trim(const std::string& s) {
  size_t start = 0, end = s.size();
  // Leading white space, code point by code point.
  while (start < end) {
    char32_t cp = 0;
    size_t n = utf8::Next(s, start, cp);
    if (!utf8::IsWhiteSpace(cp)) break;
    start += n;
  }
  // Trailing white space: walk back to each code point's first byte.
  while (end > start) {
    size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(s[begin]) & 0xC0) == 0x80) --begin;
    char32_t cp = 0;
    size_t n = utf8::Next(s, begin, cp);
    if (begin + n != end || !utf8::IsWhiteSpace(cp)) break;
    end = begin;
  }
  return s.substr(start, end - start);
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  std::string out;
  size_t at = 0;
  // The search resumes after each match, so four quotes in a row become two, not one. An empty
  // from would never advance.
  for (size_t hit; (hit = s.find(from, at)) != std::string::npos; at = hit + from.size())
    out.append(s, at, hit - at).append(to);
  out.append(s, at, std::string::npos);
  return out;
}
}  // namespace

std::vector<std::vector<std::string>> CsvParser::ReadAsList(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> lines = LINE_SPLIT_RE.Split(text);
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (const std::string& line : lines) {
    std::vector<std::string>& row = rows.emplace_back();
    for (const std::string& raw : SPLIT_RE.Split(line)) {
      // Trimming comes first so that the quotes stand at the very ends; spaces inside them
      // survive.
      std::string field = UnquoteString(Trim(raw));
      field = ReplaceAll(field, "\"\"", "\"");
      field = ReplaceAll(field, "\\n", "\n");
      // Has to come last: removing backslashes earlier would leave a plain n instead of a line
      // break.
      field = ReplaceAll(field, "\\", "");
      row.push_back(std::move(field));
    }
  }
  return rows;
}

std::string CsvParser::UnquoteString(const std::string& str) {
  if (str.size() >= 2 && str.front() == '"' && str.back() == '"') return str.substr(1, str.size() - 2);
  return str;
}
