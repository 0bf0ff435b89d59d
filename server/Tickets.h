#pragma once
// Session tickets: 256 random bits from OpenSSL's random source, written as 64 lower-case
// hexadecimal digits. The database keeps only their SHA-256 hashes, so that a copy of it lets
// nobody act as a player.
#include <string>

namespace server {

/// A fresh ticket; empty when the random source fails.
[[nodiscard]] std::string NewTicket();
/// The ticket's SHA-256 as 64 lower-case hexadecimal digits.
[[nodiscard]] std::string HashTicket(const std::string& ticket);
/// Whether a text has a ticket's shape (64 lower-case hexadecimal digits).
[[nodiscard]] bool IsTicketShape(const std::string& text);

}  // namespace server
