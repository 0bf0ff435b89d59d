#include "engine/render/Texture.h"

#include <SDL2/SDL_image.h>

#include <cstring>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/SdlUtil.h"

namespace engine {
namespace {
uint32_t BE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t BE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint16_t LE16(const uint8_t* p) { return static_cast<uint16_t>(p[1] << 8 | p[0]); }
int32_t LE32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}

// Reads the picture's declared size from its header without decoding it. False when the
// format is not one we decode.
bool HeaderSize(const std::vector<uint8_t>& d, long long& w, long long& h) {
  const uint8_t* p = d.data();
  size_t n = d.size();
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n >= 24 && std::memcmp(p, kPng, 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0) {
    w = BE32(p + 16), h = BE32(p + 20);
    return true;
  }
  if (n >= 10 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) {
    w = LE16(p + 6), h = LE16(p + 8);
    return true;
  }
  if (n >= 26 && p[0] == 'B' && p[1] == 'M') {
    w = LE32(p + 18), h = LE32(p + 22);
    if (h < 0) h = -h;
    return true;
  }
  if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8) {
    size_t i = 2;
    while (i + 4 <= n) {
      if (p[i] != 0xFF) return false;
      uint8_t marker = p[i + 1];
      if (marker == 0xFF) {
        ++i;
        continue;
      }
      if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        i += 2;
        continue;
      }
      size_t len = BE16(p + i + 2);
      bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (sof) {
        if (i + 9 > n) return false;
        h = BE16(p + i + 5), w = BE16(p + i + 7);
        return true;
      }
      if (len < 2) return false;
      i += 2 + len;
    }
  }
  return false;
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

bool Texture2D::LoadImage(const std::vector<uint8_t>& data, int maxWidth, int maxHeight) {
  long long w = 0, h = 0;
  if (!HeaderSize(data, w, h)) {
    Log::Warning("Texture2D: the data is not a PNG, JPEG, GIF or BMP picture");
    return false;
  }
  if (w <= 0 || h <= 0 || w > maxWidth || h > maxHeight) {
    Log::Warning("Texture2D: picture of " + std::to_string(w) + "x" + std::to_string(h) + " refused (limit " +
                 std::to_string(maxWidth) + "x" + std::to_string(maxHeight) + ")");
    return false;
  }
  SDL_Surface* s = sdl::ToRGBA32(IMG_Load_RW(sdl::MemoryReader(data.data(), data.size()), 1));
  if (!s) {
    Log::Warning(std::string("Texture2D: cannot decode the picture: ") + IMG_GetError());
    return false;
  }
  if (s->w != w || s->h != h) {  // the header lied; keep the decoder's size but stay in bounds
    if (s->w > maxWidth || s->h > maxHeight || s->w <= 0 || s->h <= 0) {
      SDL_FreeSurface(s);
      return false;
    }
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
  if (width_ == 0 || height_ == 0) return out;
  SDL_Surface* s = WrapPixels(*this);
  if (!s) return out;
  SDL_RWops* rw = sdl::VectorWriter(out);
  if (IMG_SavePNG_RW(s, rw, 0) != 0) out.clear();
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

std::vector<uint8_t> Texture2D::EncodeToJPG(int quality) const {
  std::vector<uint8_t> out;
  if (width_ == 0 || height_ == 0) return out;
  SDL_Surface* s = WrapPixels(*this);
  if (!s) return out;
  SDL_RWops* rw = sdl::VectorWriter(out);
  if (IMG_SaveJPG_RW(s, rw, 0, std::clamp(quality, 1, 100)) != 0) out.clear();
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
