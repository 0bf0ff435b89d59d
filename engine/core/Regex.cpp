/*
 * Compiles a pattern with PCRE2 and runs it over text. Find makes the library's match call;
 * FindAll repeats it from a moving offset, and Split and Replace walk that result, copying the
 * text between matches. A pattern that fails to compile leaves code_ null, so Find reports no
 * match, Split returns the whole text as one piece and Replace returns it unchanged. A Match holds
 * views into the subject and a pointer to its Regex, so both must outlive it.
 */
#include "engine/core/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "engine/core/Log.h"

namespace engine {

struct Regex::Code {
  pcre2_code* code = nullptr;
};

namespace {
// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
size_t Utf8Step(std::string_view text, size_t at) {
  auto b = static_cast<unsigned char>(text[at]);
  size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text steps only to that end: lead byte 0xE2 with one byte
  // after it gives 2, not 3.
  return std::min(n, text.size() - at);
}
}  // namespace

Regex::Regex(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
  if (!code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    Log::Error("Regex: cannot compile \"" + std::string(pattern) + "\" at " + std::to_string(offset) + ": " +
               reinterpret_cast<const char*>(message));
    return;
  }
  code_ = new Code{code};
}

Regex::~Regex() {
  if (code_) pcre2_code_free(code_->code);
  delete code_;
}

std::optional<std::string_view> Regex::Match::Group(std::string_view name) const {
  if (!regex_ || !regex_->code_) return std::nullopt;
  // The library takes the name as a zero-terminated string, which a string_view need not be.
  std::string key(name);
  int n = pcre2_substring_number_from_name(regex_->code_->code, reinterpret_cast<PCRE2_SPTR>(key.c_str()));
  if (n < 0 || static_cast<size_t>(n) >= groups.size()) return std::nullopt;
  return groups[static_cast<size_t>(n)];
}

std::optional<Regex::Match> Regex::Find(std::string_view text, size_t from) const {
  if (!code_ || from > text.size()) return std::nullopt;
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(code_->code, nullptr), &pcre2_match_data_free);
  if (!data) return std::nullopt;
  int rc =
      pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0, data.get(), nullptr);
  if (rc < 0) return std::nullopt;  // no match, or a resource limit: treated as no match
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
  // The count comes from the pattern, not from this match, so groups has an entry even for
  // trailing groups that took no part.
  uint32_t pairs = pcre2_get_ovector_count(data.get());
  Match m;
  m.regex_ = this;
  m.position = ov[0];
  m.length = ov[1] - ov[0];
  for (uint32_t i = 0; i < pairs; ++i) {
    if (ov[2 * i] == PCRE2_UNSET)
      m.groups.emplace_back(std::nullopt);
    else
      m.groups.emplace_back(text.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
  }
  return m;
}

std::vector<Regex::Match> Regex::FindAll(std::string_view text) const {
  std::vector<Match> out;
  size_t at = 0;
  while (at <= text.size()) {
    auto m = Find(text, at);
    if (!m) break;
    size_t end = m->position + m->length;
    out.push_back(*m);
    // Searching again from the end of an empty match could find it for ever, so the search moves
    // on by one character. With a* on "baac" the matches are (0,0), (1,2), (3,0) and (4,0) as
    // position and length.
    if (m->length == 0) {
      if (end >= text.size()) break;
      at = end + Utf8Step(text, end);
    } else {
      at = end;
    }
  }
  return out;
}

std::vector<std::string> Regex::Split(std::string_view text) const {
  std::vector<std::string> out;
  size_t start = 0;
  for (auto& m : FindAll(text)) {
    out.emplace_back(text.substr(start, m.position - start));
    start = m.position + m.length;
  }
  out.emplace_back(text.substr(start));
  return out;
}

std::string Regex::Replace(std::string_view text, const std::function<std::string(const Match&)>& replacement) const {
  std::string out;
  size_t start = 0;
  // The matches are found before any replacement is made, so replacement text is not itself
  // searched.
  for (auto& m : FindAll(text)) {
    out.append(text.substr(start, m.position - start));
    out.append(replacement(m));
    start = m.position + m.length;
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace engine
