#include "engine/ui/Font.h"

#include <SDL2/SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/SdlUtil.h"
#include "engine/ui/GlyphWorker.h"
#include "engine/ui/SystemFonts.h"

namespace engine {
namespace {
// Measurements come from the face opened at this size without hinting, scaled linearly.
constexpr int kReferenceSize = 256;
constexpr const char* kPackage = "fonts-noto-cjk";

const char* FaceTag(FontFace f) {
  switch (f) {
    case FontFace::JP: return "JP";
    case FontFace::KR: return "KR";
    case FontFace::SC: return "SC";
    case FontFace::TC: return "TC";
  }
  return "JP";
}

bool InitTtf() {
  static bool ok = [] {
    sdl::InitCore();
    return TTF_Init() == 0;
  }();
  return ok;
}

struct Location {
  std::string file;
  int index = 0;
};

// The collection file and face index of each face and weight: the system's font configuration
// first (the desktop's fontconfig), then the folder where Debian installs the collection, or
// where the page carries its subset of it (faces JP, KR, SC, TC in this order). Looked up once;
// an empty file means the face is missing.
const Location& Locate(FontFace face, bool bold) {
  static const std::array<Location, 8> table = [] {
    std::array<Location, 8> t;
    SystemFonts system;
    for (int f = 0; f < 4; ++f)
      for (int b = 0; b < 2; ++b) {
        Location& loc = t[size_t(f * 2 + b)];
        const std::string family = std::string("Noto Sans CJK ") + FaceTag(static_cast<FontFace>(f));
        if (system.Find(family, b != 0, loc.file, loc.index)) continue;
        std::string path = std::string(VELMORA_FONT_DIR "/NotoSansCJK-") + (b ? "Bold" : "Regular") + ".ttc";
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) loc = {path, f};
      }
    return t;
  }();
  return table[size_t(static_cast<int>(face) * 2 + (bold ? 1 : 0))];
}

// A collection file mapped read-only into memory, shared by every face opened from it: the faces
// read their outlines straight from memory instead of seeking and reading the file for each one.
class MappedFile {
 public:
  static std::shared_ptr<const MappedFile> Open(const std::string& path) {
    static std::map<std::string, std::weak_ptr<const MappedFile>> open;
    if (auto it = open.find(path); it != open.end())
      if (auto m = it->second.lock()) return m;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* data = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size > 0) data = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) return nullptr;
    auto m = std::shared_ptr<const MappedFile>(new MappedFile(data, size_t(st.st_size)));
    open[path] = m;
    return m;
  }
  ~MappedFile() { munmap(data_, size_); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  [[nodiscard]] const void* data() const { return data_; }
  [[nodiscard]] size_t size() const { return size_; }

 private:
  MappedFile(void* data, size_t size) : data_(data), size_(size) {}
  void* data_;
  size_t size_;
};

// Characters SDL_ttf's shaping draws as nothing although the face has a glyph for them (soft
// hyphen, joiners, direction marks, variation selectors, ...): only the shaped path renders them.
bool InvisibleWhenShaped(char32_t c) {
  return c == 0xAD || c == 0x34F || c == 0x61C || (c >= 0x115F && c <= 0x1160) || (c >= 0x17B4 && c <= 0x17B5) ||
         (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
         (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

std::string MissingMessage() {
  return std::string("the Noto Sans CJK fonts are not installed; install the Debian package ") + kPackage +
         " (apt-get install " + kPackage + ")";
}
}  // namespace

// Per face and weight: the collection mapped into memory; the face opened through SDL_ttf (its
// metrics, which glyphs it has, and the glyphs that need its shaping); a FreeType face that reads
// the advances from the metrics table and renders the other glyphs on the main thread; and one
// for the glyph worker, opened by the worker itself. The SDL_ttf face is resized in place when it
// renders (SDL_ttf keeps no glyph across a resize), which costs far less than opening the
// collection again per size.
struct Font::Handle {
  std::shared_ptr<const MappedFile> file;  // outlives the faces, which read from it
  std::unique_ptr<GlyphRaster> raster;
  struct Lane {
    std::shared_ptr<const MappedFile> file;
    std::unique_ptr<GlyphRaster> raster;
    std::atomic<bool> ready{false};
  };
  std::shared_ptr<Lane> worker;
  TTF_Font* face = nullptr;
  int size = kReferenceSize;
  bool hinted = false;
  ~Handle() {
    if (TTF_WasInit() && face) TTF_CloseFont(face);
  }
  // The face at a size and hinting; false when it cannot be resized.
  bool Set(int pixelSize, bool hint) {
    if (!face) return false;
    if (pixelSize != size) {
      if (TTF_SetFontSize(face, pixelSize) != 0) return false;
      size = pixelSize;
    }
    if (hint != hinted) {
      TTF_SetFontHinting(face, hint ? TTF_HINTING_LIGHT : TTF_HINTING_NONE);
      hinted = hint;
    }
    return true;
  }
  // The face as measurements use it.
  TTF_Font* Reference() { return Set(kReferenceSize, false) ? face : nullptr; }
};

Font::Font(FontFace face, bool bold, std::string file, int index)
    : face_(face), bold_(bold), file_(std::move(file)), index_(index), handle_(std::make_unique<Handle>()) {
  name_ = std::string("NotoSansCJK-") + FaceTag(face) + (bold ? "-Bold" : "");
}

Font::~Font() = default;

bool Font::Open() {
  if (!InitTtf()) return false;
  auto mapped = MappedFile::Open(file_);
  SDL_RWops* rw = mapped ? SDL_RWFromConstMem(mapped->data(), static_cast<int>(mapped->size())) : nullptr;
  TTF_Font* f = rw ? TTF_OpenFontIndexRW(rw, 1, kReferenceSize, index_)
                   : TTF_OpenFontIndex(file_.c_str(), kReferenceSize, index_);
  if (!f) return false;
  if (mapped) {
    handle_->raster = GlyphRaster::Open(mapped->data(), mapped->size(), index_);
    if (handle_->raster) (void)handle_->raster->Advance(0, kReferenceSize);  // sized once, here
    auto lane = std::make_shared<Handle::Lane>();
    lane->file = mapped;
    handle_->worker = lane;
    if (VELMORA_HAVE_THREADS)  // without threads there is no worker lane to open faces for
      GlyphWorker::Post([lane, index = index_] {
        lane->raster = GlyphRaster::Open(lane->file->data(), lane->file->size(), index);
        lane->ready.store(lane->raster != nullptr, std::memory_order_release);
      });
  }
  handle_->file = std::move(mapped);
  TTF_SetFontHinting(f, TTF_HINTING_NONE);
  TTF_SetFontKerning(f, 0);
  handle_->face = f;
  ascent_ = static_cast<float>(TTF_FontAscent(f)) / kReferenceSize;
  descent_ = static_cast<float>(-TTF_FontDescent(f)) / kReferenceSize;
  lineHeight_ = static_cast<float>(TTF_FontLineSkip(f)) / kReferenceSize;
  return true;
}

std::shared_ptr<Font> Font::Get(FontFace face, bool bold) {
  static std::map<std::pair<int, bool>, std::shared_ptr<Font>> fonts;
  static bool warned = false;
  auto key = std::make_pair(static_cast<int>(face), bold);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  const Location& loc = Locate(face, bold);
  std::shared_ptr<Font> font;
  if (!loc.file.empty()) {
    font = std::make_shared<Font>(face, bold, loc.file, loc.index);
    if (!font->Open()) {
      Log::Error("Font: cannot open " + loc.file + ": " + TTF_GetError());
      font = nullptr;
    }
  }
  if (!font && !warned) {
    warned = true;
    Log::Error("Font: " + MissingMessage());
  }
  if (font) fonts[key] = font;
  return font;
}

std::shared_ptr<Font> Font::Default() { return Get(FontFace::JP); }

std::shared_ptr<Font> Font::ForLanguage(int languageNo, bool bold) {
  switch (languageNo) {
    case 2: return Get(FontFace::TC, bold);
    case 3: return Get(FontFace::SC, bold);
    case 4: return Get(FontFace::KR, bold);
    default: return Get(FontFace::JP, bold);
  }
}

std::shared_ptr<Font> Font::Find(const std::string& name) {
  for (FontFace f : {FontFace::JP, FontFace::KR, FontFace::SC, FontFace::TC})
    for (bool bold : {false, true})
      if (name == std::string("NotoSansCJK-") + FaceTag(f) + (bold ? "-Bold" : "")) return Get(f, bold);
  return nullptr;
}

bool Font::CheckAvailable(std::string& error) {
  const Location& loc = Locate(FontFace::JP, false);
  if (loc.file.empty()) {
    error = MissingMessage();
    return false;
  }
  if (!Get(FontFace::JP)) {
    error = "cannot open the font " + loc.file + " (" + kPackage + ")";
    return false;
  }
  return true;
}

float Font::Advance(char32_t c, float size) const {
  auto it = advances_.find(c);
  if (it == advances_.end()) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (GlyphRaster* r = handle_->raster.get()) {
      adv = r->Advance(r->GlyphIndex(c), kReferenceSize);
    } else {
      TTF_Font* f = handle_->Reference();
      if (!f || TTF_GlyphMetrics32(f, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
    }
    it = advances_.emplace(c, static_cast<float>(adv) / kReferenceSize).first;
  }
  return it->second * size;
}

bool Font::HasGlyph(char32_t c) const {
  // Whether a glyph is provided does not depend on the size: the face as it stands answers.
  return handle_->face && TTF_GlyphIsProvided32(handle_->face, static_cast<Uint32>(c)) != 0;
}

void* Font::OpenedAt(int pixelSize) const {
  pixelSize = std::clamp(pixelSize, 1, 1024);
  if (handle_->Set(pixelSize, true)) return handle_->face;
  Log::Error("Font: cannot size " + file_ + " at " + std::to_string(pixelSize) + ": " + TTF_GetError());
  return nullptr;
}

bool Font::Render(int lane, int pixelSize, char32_t c, GlyphBitmap& out) const {
  pixelSize = std::clamp(pixelSize, 1, 1024);
  GlyphRaster* r = nullptr;
  if (lane == 0)
    r = handle_->raster.get();
  else if (handle_->worker && handle_->worker->ready.load(std::memory_order_acquire))
    r = handle_->worker->raster.get();
  // A glyph reaching above the ascent is left to SDL_ttf too: its surface grows upwards and the
  // glyph's offset is counted from the grown top.
  int rise = 0;
  if (r && !InvisibleWhenShaped(c))
    if (uint32_t glyph = r->GlyphIndex(c);
        glyph != 0 && r->Render(glyph, pixelSize, out, rise) && rise <= r->Ascent(pixelSize))
      return true;
  return lane == 0 && RenderShaped(pixelSize, c, out);
}

// The glyph as SDL_ttf shapes and renders it: white, the coverage in alpha, on a surface that
// starts at the pen (or at minx when the glyph reaches left of it) with its top row the font's
// ascent above the baseline.
bool Font::RenderShaped(int pixelSize, char32_t c, GlyphBitmap& out) const {
  out = GlyphBitmap{};
  auto* f = static_cast<TTF_Font*>(OpenedAt(pixelSize));
  if (!f) return false;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  TTF_GlyphMetrics32(f, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv);
  SDL_Surface* s = TTF_RenderGlyph32_Blended(f, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
  if (!s) return true;
  if (s->format->BytesPerPixel == 4) {
    const Uint32 aMask = s->format->Amask;
    const int aShift = s->format->Ashift;
    auto alpha = [&](int x, int y) {
      Uint32 v = *reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) +
                                                  size_t(y) * size_t(s->pitch) + size_t(x) * 4);
      return static_cast<uint8_t>((v & aMask) >> aShift);
    };
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        if (alpha(x, y)) {
          x0 = std::min(x0, x), x1 = std::max(x1, x);
          y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    if (x1 >= 0) {
      out.w = x1 - x0 + 1, out.h = y1 - y0 + 1;
      out.left = static_cast<float>(std::min(0, minx) + x0);
      out.top = static_cast<float>(TTF_FontAscent(f) - y0);
      out.alpha.resize(size_t(out.w) * size_t(out.h));
      for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.alpha[size_t(y) * size_t(out.w) + size_t(x)] = alpha(x0 + x, y0 + y);
    }
  }
  SDL_FreeSurface(s);
  return true;
}

}  // namespace engine
