#include "engine/render/Texture.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/SdlUtil.h"

namespace engine {
namespace {
uint32_t BE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t BE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

enum class PictureFormat { Png, Jpeg };

// The format and the size (never 0) the decoder will give a picture, read from its header without
// decoding it; only the formats whose size is read exactly here are ever decoded (PNG, JPEG).
struct PictureHeader {
  PictureFormat format;
  long long width, height;
};

// PNG: the first chunk is IHDR, whose size libpng allocates.
std::optional<PictureHeader> PngHeader(const uint8_t* p, size_t n) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n < 24 || std::memcmp(p, kPng, 8) != 0 || BE32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0)
    return std::nullopt;
  PictureHeader header{PictureFormat::Png, BE32(p + 16), BE32(p + 20)};
  if (header.width == 0 || header.height == 0) return std::nullopt;
  return header;
}

constexpr int kMaxJpegScans = 100;

// JPEG: the segments are walked as libjpeg walks them up to the first frame header (SOFn), whose
// size and component count decide the allocation (grey, YCbCr or CMYK only). The picture must be
// whole, with an end-of-image marker after the first scan (a cut file would otherwise decode into
// a grey picture), and have at most kMaxJpegScans scans. Anything but an FF byte where a segment
// should start ends the walk.
std::optional<PictureHeader> JpegHeader(const uint8_t* p, size_t n) {
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return std::nullopt;
  std::optional<PictureHeader> frame;
  size_t i = 2;
  while (i + 4 <= n) {
    if (p[i] != 0xFF) return std::nullopt;
    uint8_t marker = p[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9) return std::nullopt;   // a second start, or the end before a scan
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a segment
      i += 2;
      continue;
    }
    size_t len = BE16(p + i + 2);
    if (len < 2 || i + 2 + len > n) return std::nullopt;
    bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof && !frame) {
      if (len < 8) return std::nullopt;
      size_t components = p[i + 9];
      if ((components != 1 && components != 3 && components != 4) || len != 8 + 3 * components) return std::nullopt;
      frame = PictureHeader{PictureFormat::Jpeg, BE16(p + i + 7), BE16(p + i + 5)};
      if (frame->width == 0 || frame->height == 0) return std::nullopt;
    }
    if (marker == 0xDA) {
      // The first scan. Entropy-coded data follows (its FF bytes are stuffed); what comes after
      // it (tables, the further scans of a progressive picture) starts with markers. Each scan is
      // a pass over the whole picture, so their number is bounded too.
      if (!frame) return std::nullopt;
      int scans = 1;
      for (size_t j = i + 2 + len; j + 1 < n; ++j) {
        if (p[j] != 0xFF) continue;
        if (p[j + 1] == 0xD9) return frame;
        if (p[j + 1] == 0xDA && ++scans > kMaxJpegScans) return std::nullopt;
      }
      return std::nullopt;
    }
    i += 2 + len;
  }
  return std::nullopt;
}

std::optional<PictureHeader> ReadPictureHeader(const std::vector<uint8_t>& d) {
  if (auto png = PngHeader(d.data(), d.size())) return png;
  return JpegHeader(d.data(), d.size());
}

SDL_Surface* WrapPixels(const Texture2D& t) {
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(t.rawData().data()), t.width(), t.height(), 32,
                                            t.width() * 4, SDL_PIXELFORMAT_RGBA32);
}
}  // namespace

Texture2D::Texture2D(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(size_t(width_) * size_t(height_) * 4, 0) {}

Color32 Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const uint8_t* p = &pixels_[(size_t(height_ - 1 - y) * size_t(width_) + size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(size_t(height_ - 1 - y) * size_t(width_) + size_t(x)) * 4];
  p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

std::optional<Texture2D::Size> Texture2D::DecodedSize(const std::vector<uint8_t>& data) {
  auto header = ReadPictureHeader(data);
  if (!header) return std::nullopt;
  return Size{header->width, header->height};
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& data, int maxWidth, int maxHeight) {
  auto header = ReadPictureHeader(data);
  if (!header) {
    Log::Warning("Texture2D: the data is not a whole PNG or JPEG picture");
    return false;
  }
  const long long w = header->width, h = header->height;
  if (w <= 0 || h <= 0 || w > maxWidth || h > maxHeight) {
    Log::Warning("Texture2D: picture of " + std::to_string(w) + "x" + std::to_string(h) + " refused (limit " +
                 std::to_string(maxWidth) + "x" + std::to_string(maxHeight) + ")");
    return false;
  }
  // The decoder of the format read, never one guessed from the data.
  const sdl::ImageApi* image = sdl::Image();
  if (!image) return false;
  SDL_RWops* source = sdl::MemoryReader(data.data(), data.size());
  SDL_Surface* decoded = header->format == PictureFormat::Png ? image->LoadPng(source) : image->LoadJpg(source);
  SDL_RWclose(source);
  SDL_Surface* s = sdl::ToRGBA32(decoded);
  if (!s) {
    Log::Warning(std::string("Texture2D: cannot decode the picture: ") + SDL_GetError());
    return false;
  }
  if (s->w != w || s->h != h) {
    Log::Warning("Texture2D: the picture decoded to another size than its header gives");
    SDL_FreeSurface(s);
    return false;
  }
  width_ = s->w, height_ = s->h;
  pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
  SDL_LockSurface(s);
  for (int y = 0; y < height_; ++y)
    std::memcpy(&pixels_[size_t(y) * size_t(width_) * 4],
                static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch), size_t(width_) * 4);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  Apply();
  return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<uint8_t> out;
  const sdl::ImageApi* image = sdl::Image();
  if (width_ == 0 || height_ == 0 || !image) return out;
  SDL_Surface* s = WrapPixels(*this);
  if (!s) return out;
  SDL_RWops* rw = sdl::VectorWriter(out);
  if (image->SavePng(s, rw, 0) != 0) out.clear();
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

std::vector<uint8_t> Texture2D::EncodeToJPG(int quality) const {
  std::vector<uint8_t> out;
  const sdl::ImageApi* image = sdl::Image();
  if (width_ == 0 || height_ == 0 || !image) return out;
  SDL_Surface* s = WrapPixels(*this);
  if (!s) return out;
  SDL_RWops* rw = sdl::VectorWriter(out);
  if (image->SaveJpg(s, rw, 0, std::clamp(quality, 1, 100)) != 0) out.clear();
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

bool Texture2D::SaveToFile(const std::string& path, int jpegQuality) const {
  std::string lower = path;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool jpeg = lower.ends_with(".jpg") || lower.ends_with(".jpeg");
  std::vector<uint8_t> bytes = jpeg ? EncodeToJPG(jpegQuality) : EncodeToPNG();
  if (bytes.empty()) {
    Log::Error("Texture2D: cannot encode " + path);
    return false;
  }
  return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::shared_ptr<Texture2D> Texture2D::LoadFromFile(const std::string& path) {
  auto text = ReadFileBounded(path, 64u << 20);
  if (!text) {
    Log::Error("Texture2D: cannot read " + path);
    return nullptr;
  }
  auto t = std::make_shared<Texture2D>(0, 0);
  t->name = path;
  if (!t->LoadImage(std::vector<uint8_t>(text->begin(), text->end()), 16384, 16384)) {
    Log::Error("Texture2D: cannot decode " + path);
    return nullptr;
  }
  return t;
}

}  // namespace engine
