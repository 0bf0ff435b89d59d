#pragma once
// The hostile document of the deep-JSON tests: valid JSON about 180 KB long, nested 90,000
// levels deep, as a feed answer, a file or a plug-in answer might bring it.
#include <string>
#include <string_view>

namespace deepjson {

inline constexpr int kLevels = 90000;

/// `before`, `levels` nested arrays, `after`: by default a feed answer {"Items": [[[...]]]}.
inline std::string Document(std::string_view before = "{\"Items\":", std::string_view after = "}",
                            int levels = kLevels) {
  return std::string(before) + std::string(levels, '[') + std::string(levels, ']') + std::string(after);
}

/// As deep as fits the 64 KB that the small record files are read up to.
inline constexpr int kSmallFileLevels = 30000;

/// The warning every refusal logs (its source named before it).
inline constexpr const char* kRefused = " is nested deeper than 64 levels; refused";

}  // namespace deepjson
