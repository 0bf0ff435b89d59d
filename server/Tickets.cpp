/*
 * Draws tickets, hashes them and checks their form. Tickets and digests go through one hexadecimal
 * encoder, so 32 bytes become 64 lower-case digits, and a ticket and its SHA-256 hash have the
 * same shape.
 */
#include "server/Tickets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>

namespace server {
namespace {
std::string Hex(const unsigned char* bytes, size_t n) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    // High four bits first: 0x3A gives '3', then 'a'.
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0xF]);
  }
  return out;
}
}  // namespace

std::string NewTicket() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  return Hex(bytes, sizeof bytes);
}

std::string HashTicket(const std::string& ticket) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(ticket.data(), ticket.size(), digest, &size, EVP_sha256(), nullptr);
  return Hex(digest, size);
}

bool IsTicketShape(const std::string& text) {
  // Upper-case digits fail.
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace server
