#include "engine/audio/AudioClip.h"

#include <cstring>
#include <filesystem>
#include <map>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/SpriteAssets.h"

namespace engine {
namespace {
uint32_t LE32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t LE16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Sample count, rate and channels from a RIFF WAVE file.
bool ParseWav(const std::string& d, long long& samples, int& rate, int& channels) {
  auto* p = reinterpret_cast<const unsigned char*>(d.data());
  if (d.size() < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
  size_t i = 12;
  int bits = 0;
  bool fmt = false;
  while (i + 8 <= d.size()) {
    uint32_t len = LE32(p + i + 4);
    if (std::memcmp(p + i, "fmt ", 4) == 0 && len >= 16 && i + 8 + 16 <= d.size()) {
      channels = LE16(p + i + 10);
      rate = static_cast<int>(LE32(p + i + 12));
      bits = LE16(p + i + 22);
      fmt = true;
    } else if (std::memcmp(p + i, "data", 4) == 0) {
      if (!fmt || channels <= 0 || bits <= 0 || rate <= 0) return false;
      size_t bytes = std::min<size_t>(len, d.size() - (i + 8));
      samples = static_cast<long long>(bytes / (size_t(channels) * size_t((bits + 7) / 8)));
      return true;
    }
    i += 8 + len + (len & 1);
  }
  return false;
}

// Sample count, rate and channels from an Ogg Vorbis file: the identification header gives
// the rate, the granule position of the last page the length.
bool ParseOgg(const std::string& d, long long& samples, int& rate, int& channels) {
  auto* p = reinterpret_cast<const unsigned char*>(d.data());
  if (d.size() < 58 || std::memcmp(p, "OggS", 4) != 0) return false;
  size_t segs = p[26];
  size_t body = 27 + segs;
  if (body + 16 > d.size() || std::memcmp(p + body, "\x01vorbis", 7) != 0) return false;
  channels = p[body + 11];
  rate = static_cast<int>(LE32(p + body + 12));
  if (channels <= 0 || rate <= 0) return false;
  for (size_t i = d.size() >= 14 ? d.size() - 14 : 0; i > 0; --i)
    if (std::memcmp(p + i, "OggS", 4) == 0) {
      uint64_t g = 0;
      for (int k = 7; k >= 0; --k) g = g << 8 | p[i + 6 + size_t(k)];
      samples = static_cast<long long>(g);
      return true;
    }
  return false;
}

std::map<std::string, std::shared_ptr<AudioClip>>& clips() {
  static std::map<std::string, std::shared_ptr<AudioClip>> c;
  return c;
}
}  // namespace

AudioClip::AudioClip() = default;
AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& assetPath) {
  if (auto it = clips().find(assetPath); it != clips().end()) return it->second;
  std::string full = SpriteAssets::Resolve(assetPath);
  // A clip may ship compressed (the page's): NAME.ogg stands in for a NAME.wav that is not there.
  if (std::error_code ec; assetPath.ends_with(".wav") && !std::filesystem::exists(full, ec)) {
    std::string ogg = SpriteAssets::Resolve(assetPath.substr(0, assetPath.size() - 4) + ".ogg");
    if (std::filesystem::is_regular_file(ogg, ec)) full = ogg;
  }
  auto data = ReadFileBounded(full, 256u << 20);
  if (!data) {
    Log::Error("AudioClip: cannot read " + full);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  if (!ParseWav(*data, clip->samples_, clip->frequency_, clip->channels_) &&
      !ParseOgg(*data, clip->samples_, clip->frequency_, clip->channels_)) {
    Log::Error("AudioClip: " + full + " is not a WAV or Ogg Vorbis file");
    return nullptr;
  }
  clip->name = std::filesystem::path(assetPath).stem().string();
  clip->path_ = full;
  clips()[assetPath] = clip;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::CreateSilent(const std::string& name, float seconds, int frequency) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->frequency_ = frequency > 0 ? frequency : 44100;
  clip->channels_ = 1;
  clip->samples_ = static_cast<long long>(std::max(seconds, 0.0f) * static_cast<float>(clip->frequency_));
  return clip;
}

void AudioClip::ClearCache() { clips().clear(); }

}  // namespace engine
