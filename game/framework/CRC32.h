#pragma once
// CRC-32 of IEEE 802.3 and zlib (reflected, initial value all ones, final complement), with a
// running register over blocks and streams, and a stream wrapper that sums what passes through.
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>

namespace com::zorbel::vornaks {

/// A running CRC-32.
class CRC32 {
 public:
  /// Bytes read per block from a stream.
  static constexpr int BUFFER_SIZE = 8192;

  /// The CRC-32 of the bytes (a fresh register over all of them).
  [[nodiscard]] static int32_t GetCrc32(std::string_view data);
  /// Reads the stream to its end and returns the CRC of everything read.
  int32_t GetCrc32(std::istream& input) { return GetCrc32AndCopy(input, nullptr); }
  /// Reads the stream to its end in blocks, summing and (when `output` is given) copying each
  /// block; returns the CRC of everything read so far.
  int32_t GetCrc32AndCopy(std::istream& input, std::ostream* output);
  /// One table step of the register: table[(W xor B) and 0xFF] xor (W shifted right by 8).
  [[nodiscard]] static int32_t ComputeCrc32(int32_t W, uint8_t B);
  /// Adds `count` bytes of `block` from `offset` to the register.
  void SlurpBlock(const uint8_t* block, int offset, int count);
  /// Bytes summed so far.
  [[nodiscard]] int64_t TotalBytesRead() const { return _TotalBytesRead; }
  /// The CRC of the bytes summed so far (the complemented register).
  [[nodiscard]] int32_t Crc32Result() const { return static_cast<int32_t>(~_RunningCrc32Result); }

 private:
  int64_t _TotalBytesRead = 0;
  uint32_t _RunningCrc32Result = 0xFFFFFFFFu;
};

/// Sums the CRC of what is read from or written to an inner stream. Seeking is not supported.
class CrcCalculatorStream {
 public:
  /// Over a stream to read, at most `length` bytes (0: to its end).
  explicit CrcCalculatorStream(std::istream& input, int64_t length = 0) : in_(&input), _length(length) {}
  /// Over a stream to write.
  explicit CrcCalculatorStream(std::ostream& output) : out_(&output) {}
  /// Over a stream to read and write, reading at most `length` bytes (0: no limit).
  explicit CrcCalculatorStream(std::iostream& stream, int64_t length = 0)
      : in_(&stream), out_(&stream), _length(length) {}

  /// Reads up to `count` bytes into buffer[offset...] (never past the limit) and sums them;
  /// returns the number read, 0 at the end or the limit.
  int Read(char* buffer, int offset, int count);
  /// Sums the bytes, then writes them to the inner stream.
  void Write(const char* buffer, int offset, int count);
  /// The CRC of the bytes so far.
  [[nodiscard]] int32_t Crc32() const { return _Crc32.Crc32Result(); }
  /// The bytes summed so far.
  [[nodiscard]] int64_t TotalBytesSlurped() const { return _Crc32.TotalBytesRead(); }
  /// Whether the inner stream can be read.
  [[nodiscard]] bool CanRead() const { return in_ && in_->good(); }
  /// Whether the inner stream can be written.
  [[nodiscard]] bool CanWrite() const { return out_ && out_->good(); }
  /// Whether the inner stream can seek.
  [[nodiscard]] bool CanSeek() const;
  /// Flushes the inner stream.
  void Flush() {
    if (out_) out_->flush();
  }
  /// The bytes processed so far.
  [[nodiscard]] int64_t Position() const { return TotalBytesSlurped(); }
  /// The read limit; nullopt (not supported) when none was set.
  [[nodiscard]] std::optional<int64_t> Length() const {
    return _length ? std::optional<int64_t>(_length) : std::nullopt;
  }

 private:
  std::istream* in_ = nullptr;
  std::ostream* out_ = nullptr;
  CRC32 _Crc32;
  int64_t _length = 0;
};

}  // namespace com::zorbel::vornaks
