/*
 * Converts between bytes and Base64 text with OpenSSL's block functions, one chunk at a time
 * through a stack buffer. Chunks hold whole groups, so their results join without padding in the
 * middle. Decoding first strips whitespace and checks length and alphabet itself, then trims the
 * bytes that padding stood for.
 */
#include "engine/platform/Base64.h"

#include <openssl/evp.h>

namespace engine {
namespace {
constexpr size_t kEncodeChunk = 3 * 16384;  // whole groups of three bytes per call
constexpr size_t kDecodeChunk = 4 * 16384;  // whole groups of four characters per call

bool IsAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  // One byte more than the output, for the terminating zero that EVP_EncodeBlock adds.
  unsigned char buf[kEncodeChunk / 3 * 4 + 1];
  for (size_t at = 0; at < bytes.size(); at += kEncodeChunk) {
    size_t n = std::min(kEncodeChunk, bytes.size() - at);
    int len = EVP_EncodeBlock(buf, reinterpret_cast<const unsigned char*>(bytes.data() + at), static_cast<int>(n));
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(len));
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (!IsSpace(c)) clean.push_back(c);
  if (clean.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  // A non-empty text has at least four characters here, so the index size - 2 is valid.
  if (!clean.empty() && clean.back() == '=') padding = clean[clean.size() - 2] == '=' ? 2 : 1;
  // An "=" before the final padding fails this check, as in "TQ==TQ==".
  for (size_t i = 0; i < clean.size() - padding; ++i)
    if (!IsAlphabet(clean[i])) return std::nullopt;
  std::string out;
  out.reserve(clean.size() / 4 * 3);
  unsigned char buf[kDecodeChunk / 4 * 3 + 1];
  for (size_t at = 0; at < clean.size(); at += kDecodeChunk) {
    size_t n = std::min(kDecodeChunk, clean.size() - at);
    int len = EVP_DecodeBlock(buf, reinterpret_cast<const unsigned char*>(clean.data() + at), static_cast<int>(n));
    if (len < 0) return std::nullopt;
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(len));
  }
  // "TQ==" decodes to three bytes, and removing two leaves "M".
  out.resize(out.size() - padding);  // the decoder writes a zero byte for each "="
  return out;
}

}  // namespace engine
