#pragma once
// Standard Base64 (RFC 4648 alphabet, with padding) over byte strings.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The standard Base64 text of the bytes, padded with "=".
[[nodiscard]] std::string Base64Encode(std::string_view bytes);
/// The bytes of a standard Base64 text (spaces and line breaks ignored); nullopt when the text is
/// not valid Base64 (a character outside the alphabet, a length that is not a multiple of four once
/// the spaces are gone, or padding anywhere but at the end).
[[nodiscard]] std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace engine
