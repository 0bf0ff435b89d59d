#pragma once
// Regular expressions (PCRE2, UTF-8, named groups) for the few places that match or split text.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A compiled regular expression over UTF-8 text (Perl syntax: look-ahead, named groups).
/// Subjects may hold invalid UTF-8; such bytes never match a character class.
class Regex {
 public:
  /// One match: the whole match and its capture groups, as views into the subject.
  struct Match {
    /// Byte offset of the match in the subject.
    size_t position = 0;
    /// Byte length of the match.
    size_t length = 0;
    /// Group 0 is the whole match; a group that took no part is nullopt.
    std::vector<std::optional<std::string_view>> groups;
    /// The group of that name (nullopt when it took no part or has no such name).
    [[nodiscard]] std::optional<std::string_view> Group(std::string_view name) const;

   private:
    friend class Regex;
    const Regex* regex_ = nullptr;
  };

  /// Compiles the pattern; a pattern that does not compile is logged and matches nothing.
  explicit Regex(std::string_view pattern);
  /// Frees the compiled pattern.
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  /// Whether the pattern compiled.
  [[nodiscard]] bool valid() const { return code_ != nullptr; }
  /// The first match at or after a byte offset.
  [[nodiscard]] std::optional<Match> Find(std::string_view text, size_t from = 0) const;
  /// Every non-overlapping match, left to right.
  [[nodiscard]] std::vector<Match> FindAll(std::string_view text) const;
  /// Whether the pattern matches somewhere in the text.
  [[nodiscard]] bool IsMatch(std::string_view text) const { return Find(text).has_value(); }
  /// The pieces between the matches (all of them, empty ones included).
  [[nodiscard]] std::vector<std::string> Split(std::string_view text) const;
  /// The text with every match replaced by what `replacement` makes of it.
  [[nodiscard]] std::string Replace(std::string_view text,
                                    const std::function<std::string(const Match&)>& replacement) const;

 private:
  struct Code;
  Code* code_ = nullptr;
};

}  // namespace engine
