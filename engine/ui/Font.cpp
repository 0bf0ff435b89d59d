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

// One opened face per face and weight, measured at the reference size without hinting and
// rasterised at a label's pixel size with light hinting: it is resized in place (SDL_ttf keeps no
// glyph across a resize), which costs far less than opening the collection again per size.
struct Font::Handle {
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
  TTF_Font* f = TTF_OpenFontIndex(file_.c_str(), kReferenceSize, index_);
  if (!f) return false;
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
    TTF_Font* f = handle_->Reference();
    if (!f || TTF_GlyphMetrics32(f, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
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

}  // namespace engine
