#pragma once
// A small CSV reader: rows split at line breaks, fields at commas outside double quotes.
#include <string>
#include <vector>

#include "engine/core/Regex.h"

/// CSV reading (static members only).
class CsvParser {
 public:
  /// A comma followed by an even number of double quotes up to the end of the line.
  static inline const engine::Regex SPLIT_RE{R"(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))"};
  /// Any of the four line-break forms, longest first.
  static inline const engine::Regex LINE_SPLIT_RE{R"(\r\n|\n\r|\n|\r)"};

  /// The rows of fields of a text; each field trimmed, unquoted, "" → ", \n (backslash n) → line
  /// break, other backslashes removed. A last empty line is dropped.
  [[nodiscard]] static std::vector<std::vector<std::string>> ReadAsList(const std::string& text);
  /// Without its enclosing double quotes when it has them (two characters or more).
  [[nodiscard]] static std::string UnquoteString(const std::string& str);
};
