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
#include <optional>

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

// The collection file and face index of a face and weight: the system's font configuration
// first (the desktop's fontconfig), then the folder where Debian installs the collection, or
// where the page carries its subset of it (faces JP, KR, SC, TC in this order). Each is looked
// up once, when first asked for; an empty file means the face is missing.
const Location& Locate(FontFace face, bool bold) {
  static std::array<std::optional<Location>, 8> table;
  std::optional<Location>& loc = table[size_t(static_cast<int>(face) * 2 + (bold ? 1 : 0))];
  if (loc) return *loc;
  static SystemFonts system;  // read once, kept for the faces asked for later
  loc.emplace();
  const std::string family = std::string("Noto Sans CJK ") + FaceTag(face);
  if (system.Find(family, bold, loc->file, loc->index)) return *loc;
  std::string path = std::string(VELMORA_FONT_DIR "/NotoSansCJK-") + (bold ? "Bold" : "Regular") + ".ttc";
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) *loc = {path, static_cast<int>(face)};
  return *loc;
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

// Per face and weight, once opened: the collection mapped into memory; a FreeType face that
// measures (the advances from the metrics table, the vertical metrics) and renders glyphs on the
// main thread; one for the glyph worker, opened by the worker itself once the font's glyphs are
// first rasterised; and, only when a glyph needs SDL_ttf's shaping, the face opened through
// SDL_ttf, resized in place when it renders (SDL_ttf keeps no glyph across a resize, which costs
// far less than opening the collection again per size).
struct Font::Handle {
  bool opened = false;
  float ascent = 0.88f, descent = 0.12f, lineHeight = 1.2f;
  std::shared_ptr<const MappedFile> file;  // outlives the faces, which read from it
  std::unique_ptr<GlyphRaster> raster;
  struct Lane {
    std::shared_ptr<const MappedFile> file;
    std::unique_ptr<GlyphRaster> raster;
    std::atomic<bool> ready{false};
  };
  std::shared_ptr<Lane> worker;
  TTF_Font* face = nullptr;
  bool faceTried = false;
  int size = kReferenceSize;
  bool hinted = false;
  ~Handle() {
    if (TTF_WasInit() && face) TTF_CloseFont(face);
  }
  // The SDL_ttf face at kReferenceSize without hinting, opened on first use; null when it cannot.
  TTF_Font* Shaper(const std::string& path, int index) {
    if (faceTried) return face;
    faceTried = true;
    if (!InitTtf()) return nullptr;
    SDL_RWops* rw = file ? SDL_RWFromConstMem(file->data(), static_cast<int>(file->size())) : nullptr;
    face =
        rw ? TTF_OpenFontIndexRW(rw, 1, kReferenceSize, index) : TTF_OpenFontIndex(path.c_str(), kReferenceSize, index);
    if (!face) {
      Log::Error("Font: cannot open " + path + ": " + TTF_GetError());
      return nullptr;
    }
    TTF_SetFontHinting(face, TTF_HINTING_NONE);
    TTF_SetFontKerning(face, 0);
    return face;
  }
  // The SDL_ttf face at a size and hinting; false when it cannot be opened or resized.
  bool Set(const std::string& path, int index, int pixelSize, bool hint) {
    if (!Shaper(path, index)) return false;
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
};

Font::Font(FontFace face, bool bold, std::string file, int index)
    : face_(face), bold_(bold), file_(std::move(file)), index_(index), handle_(std::make_unique<Handle>()) {
  name_ = std::string("NotoSansCJK-") + FaceTag(face) + (bold ? "-Bold" : "");
}

Font::~Font() = default;

const Font::Handle& Font::Opened() const {
  Handle& h = *handle_;
  if (h.opened) return h;
  h.opened = true;
  h.file = MappedFile::Open(file_);
  if (h.file) h.raster = GlyphRaster::Open(h.file->data(), h.file->size(), index_);
  int ascent = 0, descent = 0, lineSkip = 0;
  if (h.raster) {
    h.raster->VerticalMetrics(kReferenceSize, ascent, descent, lineSkip);
    (void)h.raster->Advance(0, kReferenceSize);  // sized once, here
  } else if (h.Set(file_, index_, kReferenceSize, false)) {
    // Without its own face the font measures through SDL_ttf's.
    ascent = TTF_FontAscent(h.face), descent = TTF_FontDescent(h.face), lineSkip = TTF_FontLineSkip(h.face);
  } else {
    return h;  // logged; measures and draws nothing
  }
  h.ascent = static_cast<float>(ascent) / kReferenceSize;
  h.descent = static_cast<float>(-descent) / kReferenceSize;
  h.lineHeight = static_cast<float>(lineSkip) / kReferenceSize;
  return h;
}

bool Font::opened() const { return handle_->opened; }

bool Font::workerLaneStarted() const { return handle_->worker != nullptr; }

void Font::StartWorkerLane() const {
  const Handle& h = Opened();
  if (h.worker || !h.file || !VELMORA_HAVE_THREADS) return;  // without threads there is no worker lane
  auto lane = std::make_shared<Handle::Lane>();
  lane->file = h.file;
  handle_->worker = lane;
  GlyphWorker::Post([lane, index = index_] {
    lane->raster = GlyphRaster::Open(lane->file->data(), lane->file->size(), index);
    lane->ready.store(lane->raster != nullptr, std::memory_order_release);
  });
}

float Font::Ascent(float size) const { return Opened().ascent * size; }

float Font::Descent(float size) const { return Opened().descent * size; }

float Font::LineHeight(float size) const { return Opened().lineHeight * size; }

std::shared_ptr<Font> Font::Get(FontFace face, bool bold) {
  static std::map<std::pair<int, bool>, std::shared_ptr<Font>> fonts;
  static bool warned = false;
  auto key = std::make_pair(static_cast<int>(face), bold);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  const Location& loc = Locate(face, bold);
  std::shared_ptr<Font> font;
  if (!loc.file.empty()) font = std::make_shared<Font>(face, bold, loc.file, loc.index);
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
  // The face is opened for good: the first label measures with it anyway.
  FontPtr font = Get(FontFace::JP);
  if (!font || font->LineHeight(1) <= 0 || !font->HasGlyph(U'A')) {
    error = "cannot open the font " + loc.file + " (" + kPackage + ")";
    return false;
  }
  return true;
}

float Font::Advance(char32_t c, float size) const {
  auto it = advances_.find(c);
  if (it == advances_.end()) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    Opened();
    if (GlyphRaster* r = handle_->raster.get()) {
      adv = r->Advance(r->GlyphIndex(c), kReferenceSize);
    } else {
      TTF_Font* f = handle_->Set(file_, index_, kReferenceSize, false) ? handle_->face : nullptr;
      if (!f || TTF_GlyphMetrics32(f, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
    }
    it = advances_.emplace(c, static_cast<float>(adv) / kReferenceSize).first;
  }
  return it->second * size;
}

bool Font::HasGlyph(char32_t c) const {
  // Whether a glyph is provided does not depend on the size: the face's character map answers
  // (SDL_ttf asks the same map).
  if (const GlyphRaster* r = Opened().raster.get()) return r->GlyphIndex(c) != 0;
  TTF_Font* f = handle_->Shaper(file_, index_);
  return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(c)) != 0;
}

void* Font::OpenedAt(int pixelSize) const {
  pixelSize = std::clamp(pixelSize, 1, 1024);
  Opened();
  if (handle_->Set(file_, index_, pixelSize, true)) return handle_->face;
  Log::Error("Font: cannot size " + file_ + " at " + std::to_string(pixelSize) + ": " + TTF_GetError());
  return nullptr;
}

bool Font::Render(int lane, int pixelSize, char32_t c, GlyphBitmap& out) const {
  pixelSize = std::clamp(pixelSize, 1, 1024);
  GlyphRaster* r = nullptr;
  if (lane == 0)
    r = Opened().raster.get();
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
