#pragma once
// Reading JSON that comes from outside the program (files in the data directory, HTTP answers,
// plug-in answers): a document nested deeper than a small fixed limit is refused before any of
// it is built, since copying, printing or comparing a document recurses once per level and a
// document tens of thousands of levels deep would overflow the stack.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

/// The deepest nesting of arrays and objects a document may have: 64 nested containers read,
/// 65 are refused. Far beyond any document this program reads or writes.
inline constexpr int kMaxJsonDepth = 64;

/// The text read as a document of type J (nlohmann::json or nlohmann::ordered_json), or a
/// discarded value (`is_discarded()`, and neither an object nor an array) when it is not JSON or
/// is nested deeper than kMaxJsonDepth; `error`, when given, then receives the reason. A refused
/// deep document is logged as a warning naming `source` (a file path, an address, an answer).
/// A leading UTF-8 byte-order mark is skipped.
template <class J = nlohmann::json>
[[nodiscard]] J ParseJson(std::string_view text, std::string_view source, std::string* error = nullptr);

extern template nlohmann::json ParseJson<nlohmann::json>(std::string_view, std::string_view, std::string*);
extern template nlohmann::ordered_json ParseJson<nlohmann::ordered_json>(std::string_view, std::string_view,
                                                                         std::string*);

}  // namespace engine
