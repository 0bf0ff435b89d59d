#include "engine/ui/Font.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <array>
#include <filesystem>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/SdlUtil.h"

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

// Asks fontconfig for a face of the collection; false when it has none.
bool AskFontconfig(FontFace face, bool bold, Location& out) {
  std::string family = std::string("Noto Sans CJK ") + FaceTag(face);
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  bool found = false;
  if (match) {
    FcChar8* fam = nullptr;
    FcChar8* path = nullptr;
    int idx = 0, weight = 0;
    // fontconfig answers with some other font when the family is missing: check it.
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(fam)) == family) {
      FcPatternGetInteger(match, FC_INDEX, 0, &idx);
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      if ((weight >= FC_WEIGHT_BOLD) == bold) {
        out = {reinterpret_cast<char*>(path), idx};
        found = true;
      }
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return found;
}

// The collection file and face index of each face and weight: fontconfig first, then the
// path where Debian installs the collection (faces JP, KR, SC, TC, HK in this order). Looked up
// once; an empty file means the face is missing.
const Location& Locate(FontFace face, bool bold) {
  static const std::array<Location, 8> table = [] {
    std::array<Location, 8> t;
    bool fc = FcInit();
    for (int f = 0; f < 4; ++f)
      for (int b = 0; b < 2; ++b) {
        Location& loc = t[size_t(f * 2 + b)];
        if (fc && AskFontconfig(static_cast<FontFace>(f), b != 0, loc)) continue;
        std::string path =
            std::string("/usr/share/fonts/opentype/noto/NotoSansCJK-") + (b ? "Bold" : "Regular") + ".ttc";
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) loc = {path, f};
      }
    if (fc) FcFini();
    return t;
  }();
  return table[size_t(static_cast<int>(face) * 2 + (bold ? 1 : 0))];
}

std::string MissingMessage() {
  return std::string("the Noto Sans CJK fonts are not installed; install the Debian package ") + kPackage +
         " (apt-get install " + kPackage + ")";
}
}  // namespace

struct Font::Handle {
  TTF_Font* reference = nullptr;
  std::map<int, TTF_Font*> bySize;
  ~Handle() {
    if (!TTF_WasInit()) return;
    if (reference) TTF_CloseFont(reference);
    for (auto& [size, f] : bySize) TTF_CloseFont(f);
  }
};

Font::Font(FontFace face, bool bold, std::string file, int index)
    : face_(face), bold_(bold), file_(std::move(file)), index_(index), handle_(std::make_unique<Handle>()) {
  name_ = std::string("NotoSansCJK-") + FaceTag(face) + (bold ? "-Bold" : "");
}

Font::~Font() = default;

bool Font::Open() {
  if (!InitTtf()) return false;
  TTF_Font* f = TTF_OpenFontIndex(file_.c_str(), kReferenceSize, index_);
  if (!f) return false;
  TTF_SetFontHinting(f, TTF_HINTING_NONE);
  TTF_SetFontKerning(f, 0);
  handle_->reference = f;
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
    if (!handle_->reference ||
        TTF_GlyphMetrics32(handle_->reference, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) != 0)
      adv = 0;
    it = advances_.emplace(c, static_cast<float>(adv) / kReferenceSize).first;
  }
  return it->second * size;
}

bool Font::HasGlyph(char32_t c) const {
  return handle_->reference && TTF_GlyphIsProvided32(handle_->reference, static_cast<Uint32>(c)) != 0;
}

void* Font::OpenedAt(int pixelSize) const {
  pixelSize = std::clamp(pixelSize, 1, 1024);
  auto it = handle_->bySize.find(pixelSize);
  if (it != handle_->bySize.end()) return it->second;
  TTF_Font* f = TTF_OpenFontIndex(file_.c_str(), pixelSize, index_);
  if (f) {
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(f, 0);
  } else {
    Log::Error("Font: cannot open " + file_ + " at " + std::to_string(pixelSize) + ": " + TTF_GetError());
  }
  handle_->bySize[pixelSize] = f;
  return f;
}

}  // namespace engine
