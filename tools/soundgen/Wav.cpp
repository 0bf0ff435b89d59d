/*
 * Stores sample buffers as 16-bit mono PCM WAV files and reads 16-bit PCM files back as floats.
 * Both directions go through small helpers that handle the little-endian numbers byte by byte,
 * independent of the machine's own byte order. WriteWav builds the whole file in memory first, and
 * ReadWav loads it whole before walking its chunks.
 */
#include "soundgen/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace soundgen {
namespace {

void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>(v >> 8));
}
uint32_t Get32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool WriteWav(const std::string& path, const Buffer& samples) {
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + bytes);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 header bytes minus 8 is 36.
  Put32(out, 36 + bytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out += "data";
  Put32(out, bytes);
  for (float x : samples) {
    // Without the clamp, samples beyond 1 would wrap to the opposite sign.
    long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(f);
}

bool ReadWav(const std::string& path, WavData& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::vector<char> raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto* p = reinterpret_cast<const unsigned char*>(raw.data());
  if (raw.size() < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
  size_t i = 12;
  bool fmt = false;
  while (i + 8 <= raw.size()) {
    uint32_t len = Get32(p + i + 4);
    // The fields read here end at byte 24 of the chunk, so both checks must pass first.
    if (std::memcmp(p + i, "fmt ", 4) == 0 && len >= 16 && i + 24 <= raw.size()) {
      if (Get16(p + i + 8) != 1) return false;  // PCM only
      out.channels = Get16(p + i + 10);
      out.rate = static_cast<int>(Get32(p + i + 12));
      out.bits = Get16(p + i + 22);
      fmt = true;
    } else if (std::memcmp(p + i, "data", 4) == 0) {
      if (!fmt || out.bits != 16 || out.channels < 1) return false;
      // A file cut short yields the samples it has. An incomplete last frame is dropped by the
      // loop below.
      size_t bytes = std::min<size_t>(len, raw.size() - (i + 8));
      size_t frame = size_t(out.channels) * 2;
      out.samples.clear();
      for (size_t k = 0; k + frame <= bytes; k += frame) {
        auto v = static_cast<int16_t>(Get16(p + i + 8 + k));
        out.samples.push_back(static_cast<float>(v) / 32768.0f);
      }
      return true;
    }
    // Chunks are padded to an even length: one of 5 bytes advances 8 + 5 + 1 = 14.
    i += 8 + size_t(len) + (len & 1);
  }
  return false;
}

}  // namespace soundgen
