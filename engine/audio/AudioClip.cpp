#include "engine/audio/AudioClip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/SpriteAssets.h"

namespace engine {
namespace {
uint32_t LE32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t LE16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A sound file read in parts: a clip's length comes from a few headers, never from its samples
// (a piece of music is megabytes that only the sound device's decoder reads, when it plays).
class SoundFile {
 public:
  explicit SoundFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a named pipe is not waited on
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd_);
      fd_ = -1;
    }
    size_ = fd_ >= 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }
  ~SoundFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  [[nodiscard]] bool ok() const { return fd_ >= 0; }
  [[nodiscard]] uint64_t size() const { return size_; }
  // Up to n bytes from offset (fewer at the end of the file).
  [[nodiscard]] std::string Read(uint64_t offset, size_t n) const {
    std::string out;
    if (offset >= size_) return out;
    out.resize(static_cast<size_t>(std::min<uint64_t>(n, size_ - offset)));
    size_t got = 0;
    while (got < out.size()) {
      ssize_t r = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    out.resize(got);
    return out;
  }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// Sample count, rate and channels from a RIFF WAVE file, walking its chunk headers.
bool ParseWav(const SoundFile& f, long long& samples, int& rate, int& channels) {
  const std::string head = f.Read(0, 12);
  auto* h = reinterpret_cast<const unsigned char*>(head.data());
  if (head.size() < 12 || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0) return false;
  uint64_t i = 12;
  int bits = 0;
  bool fmt = false;
  while (i + 8 <= f.size()) {
    const std::string chunk = f.Read(i, 8 + 16);  // the chunk's header and a format's fields
    if (chunk.size() < 8) return false;
    auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
    uint32_t len = LE32(p + 4);
    if (std::memcmp(p, "fmt ", 4) == 0 && len >= 16 && chunk.size() >= 8 + 16) {
      channels = LE16(p + 10);
      rate = static_cast<int>(LE32(p + 12));
      bits = LE16(p + 22);
      fmt = true;
    } else if (std::memcmp(p, "data", 4) == 0) {
      if (!fmt || channels <= 0 || bits <= 0 || rate <= 0) return false;
      uint64_t bytes = std::min<uint64_t>(len, f.size() - (i + 8));
      samples = static_cast<long long>(bytes / (uint64_t(channels) * uint64_t((bits + 7) / 8)));
      return true;
    }
    i += 8 + uint64_t(len) + (len & 1);
  }
  return false;
}

// Sample count, rate and channels from an Ogg Vorbis file: the identification header gives
// the rate, the granule position of the last page the length. The last page starts within the
// largest page's size of the end; only a file that is no proper Ogg stream is read further back.
bool ParseOgg(const SoundFile& f, long long& samples, int& rate, int& channels) {
  constexpr uint64_t kLargestPage = 27 + 255 + 255 * 255;
  if (f.size() < 58) return false;
  const std::string head = f.Read(0, 27 + 255 + 16);
  auto* p = reinterpret_cast<const unsigned char*>(head.data());
  if (head.size() < 27 || std::memcmp(p, "OggS", 4) != 0) return false;
  size_t segs = p[26];
  size_t body = 27 + segs;
  if (body + 16 > head.size() || std::memcmp(p + body, "\x01vorbis", 7) != 0) return false;
  channels = p[body + 11];
  rate = static_cast<int>(LE32(p + body + 12));
  if (channels <= 0 || rate <= 0) return false;
  // The last "OggS" in the file (not at its very start) begins the last page.
  for (uint64_t from = f.size() > kLargestPage + 14 ? f.size() - kLargestPage - 14 : 0;; from = 0) {
    const std::string tail = f.Read(from, static_cast<size_t>(f.size() - from));
    auto* t = reinterpret_cast<const unsigned char*>(tail.data());
    for (size_t i = tail.size() >= 14 ? tail.size() - 14 : 0; from + i > 0; --i) {
      if (std::memcmp(t + i, "OggS", 4) == 0) {
        uint64_t g = 0;
        for (int k = 7; k >= 0; --k) g = g << 8 | t[i + 6 + size_t(k)];
        samples = static_cast<long long>(g);
        return true;
      }
      if (i == 0) break;
    }
    if (from == 0) return false;
  }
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
  SoundFile file(full);
  if (!file.ok()) {
    Log::Error("AudioClip: cannot read " + full);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  if (!ParseWav(file, clip->samples_, clip->frequency_, clip->channels_) &&
      !ParseOgg(file, clip->samples_, clip->frequency_, clip->channels_)) {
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
