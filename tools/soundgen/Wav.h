#pragma once
// Mono 16-bit PCM WAVE files: written by the synthesiser, read back by the tests.
#include <string>

#include "soundgen/Synth.h"

namespace soundgen {

/// Writes samples (clamped to [-1, 1]) as a mono 16-bit file at kRate; false when it cannot.
bool WriteWav(const std::string& path, const Buffer& samples);

/// What a WAVE file holds.
struct WavData {
  int rate = 0;
  int channels = 0;
  int bits = 0;
  /// Samples of the first channel, scaled to [-1, 1).
  Buffer samples;
};

/// Reads a 16-bit PCM WAVE file; false when it is missing or in another format.
bool ReadWav(const std::string& path, WavData& out);

}  // namespace soundgen
