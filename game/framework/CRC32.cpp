/*
 * Computes CRC-32 checksums with zlib, over memory, over a stream, or over data passing through a
 * stream wrapper. SlurpBlock is the one place that advances the register and the byte count, and
 * the routines that sum data all feed it. The register carries over between calls on one object,
 * so separate data needs a fresh object.
 */
#include "framework/CRC32.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace com::zorbel::vornaks {

int32_t CRC32::GetCrc32(std::string_view data) {
  CRC32 crc;
  // Large inputs go through in int-sized pieces.
  for (size_t at = 0; at < data.size();) {
    size_t n = std::min<size_t>(data.size() - at, 1u << 30);
    crc.SlurpBlock(reinterpret_cast<const uint8_t*>(data.data() + at), 0, static_cast<int>(n));
    at += n;
  }
  return crc.Crc32Result();
}

int32_t CRC32::GetCrc32AndCopy(std::istream& input, std::ostream* output) {
  std::vector<char> block(BUFFER_SIZE);
  // A short last block puts the stream in a failed state, yet gcount still reports its bytes, so
  // they are summed before the loop ends.
  while (input) {
    input.read(block.data(), BUFFER_SIZE);
    auto n = static_cast<int>(input.gcount());
    if (n <= 0) break;
    SlurpBlock(reinterpret_cast<const uint8_t*>(block.data()), 0, n);
    if (output) output->write(block.data(), n);
  }
  return Crc32Result();
}

int32_t CRC32::ComputeCrc32(int32_t W, uint8_t B) {
  static const z_crc_t* table = get_crc_table();
  // Unsigned, so that the shift brings in zeros; a negative value would bring in copies of its
  // sign bit.
  auto w = static_cast<uint32_t>(W);
  return static_cast<int32_t>(static_cast<uint32_t>(table[(w ^ B) & 0xFF]) ^ (w >> 8));
}

void CRC32::SlurpBlock(const uint8_t* block, int offset, int count) {
  if (!block || count <= 0 || offset < 0) return;
  // zlib works on the finished value: complement the register on the way in and out.
  _RunningCrc32Result = ~static_cast<uint32_t>(crc32(~_RunningCrc32Result, block + offset, static_cast<uInt>(count)));
  _TotalBytesRead += count;
}

int CrcCalculatorStream::Read(char* buffer, int offset, int count) {
  if (!in_ || !buffer || count <= 0 || offset < 0) return 0;
  int64_t want = count;
  if (_length) {
    // With a limit of 10 and 8 bytes already summed, a request for 5 is cut to 2.
    int64_t left = _length - TotalBytesSlurped();
    if (left <= 0) return 0;
    want = std::min(want, left);
  }
  in_->read(buffer + offset, static_cast<std::streamsize>(want));
  auto n = static_cast<int>(in_->gcount());
  _Crc32.SlurpBlock(reinterpret_cast<const uint8_t*>(buffer), offset, n);
  return n;
}

void CrcCalculatorStream::Write(const char* buffer, int offset, int count) {
  if (!buffer || count <= 0 || offset < 0) return;
  _Crc32.SlurpBlock(reinterpret_cast<const uint8_t*>(buffer), offset, count);
  if (out_) out_->write(buffer + offset, count);
}

bool CrcCalculatorStream::CanSeek() const {
  if (in_) return in_->rdbuf() && in_->rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in) != std::streampos(-1);
  if (out_) return out_->rdbuf() && out_->rdbuf()->pubseekoff(0, std::ios::cur, std::ios::out) != std::streampos(-1);
  return false;
}

}  // namespace com::zorbel::vornaks
