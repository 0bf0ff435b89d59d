#pragma once
// Decimal integers in the cloud's texts: optional blanks around an optional sign and digits,
// within the range of a 32-bit int.
#include <optional>
#include <string>
#include <string_view>

/// The integer a text holds, or nullopt with the reason in `error` (when given).
[[nodiscard]] std::optional<int> ParseDecimalInt(std::string_view text, std::string* error = nullptr);
