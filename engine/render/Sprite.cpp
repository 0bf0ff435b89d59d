/*
 * Loads picture files once, hands out sprites that share them, and rasterises SVG text at the size
 * asked for. Load resolves a path, reads the file through LoadFile and files the result under the
 * new sprite's uid; the SpriteAssets functions start from that uid to reach the SVG text or
 * bitmap. Sprites made by Create from a texture have no such entry, so those lookups come back
 * empty, null or 0. All of this shares one registry of plain maps without a lock, so calls must
 * not overlap across threads.
 */
#include "engine/render/Sprite.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/SdlUtil.h"
#include "engine/render/SpriteAssets.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {
// Sprites and files draw from the same counter, so their ids never coincide. It starts at 1, which
// leaves 0 free for FileId to mean no file.
std::atomic<uint64_t> nextUid{1};

// One loaded file: an SVG keeps its text and no bitmap, anything else its decoded surface, which
// this struct owns and frees. Width and height are in pixels for both kinds.
struct FileData {
  uint64_t id = 0;
  bool vector = false;
  std::string svg;
  SDL_Surface* bitmap = nullptr;
  float width = 0, height = 0;
  ~FileData() {
    if (bitmap) SDL_FreeSurface(bitmap);
  }
};

// files and byId point at the same FileData, so sprites of one file with different scales or
// pivots share a single copy of it.
struct Registry {
  std::map<std::string, std::shared_ptr<FileData>> files;        // by resolved path
  std::map<std::string, std::shared_ptr<Sprite>> byKey;          // path|ppu|pivot
  std::map<std::string, std::shared_ptr<Sprite>> byName;         // registered names
  std::map<std::string, std::shared_ptr<Sprite>> found;          // what Find resolved, misses included
  std::unordered_map<uint64_t, std::shared_ptr<FileData>> byId;  // sprite uid -> file
};
Registry& reg() {
  static Registry r;
  return r;
}

// A length attribute of the root element in pixels (plain numbers and px; 0 when absent or
// relative).
float ParseLength(const std::string& tag, const char* attr) {
  // The leading space keeps "width" from matching inside "stroke-width"; the second search covers
  // an attribute that begins its own line.
  std::string key = std::string(" ") + attr + "=";
  size_t at = tag.find(key);
  if (at == std::string::npos) {
    key[0] = '\n';
    at = tag.find(key);
  }
  if (at == std::string::npos) return 0;
  at += key.size();
  if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) return 0;
  char q = tag[at];
  size_t end = tag.find(q, at + 1);
  if (end == std::string::npos) return 0;
  std::string v = tag.substr(at + 1, end - at - 1);
  // A percentage has no pixel size here, so it counts as absent and SvgSize turns to the viewBox.
  if (v.find('%') != std::string::npos) return 0;
  float scale = 1;
  // At 96 pixels to the inch, 72pt, 25.4mm and 1in each give 96.
  if (v.ends_with("pt"))
    scale = 96.0f / 72.0f;
  else if (v.ends_with("mm"))
    scale = 96.0f / 25.4f;
  else if (v.ends_with("in"))
    scale = 96.0f;
  // stof stops at the first character that is not part of the number, so "12px" reads as 12. It
  // throws when there is no number or it is out of range, and that becomes 0.
  try {
    return std::stof(v) * scale;
  } catch (...) {
    return 0;
  }
}

// Gives the view's size, and its corner where asked. On false, w and h may already have been
// overwritten, so callers must not use them then.
bool ParseViewBox(const std::string& tag, float& w, float& h, float* x = nullptr, float* y = nullptr) {
  size_t at = tag.find("viewBox=");
  if (at == std::string::npos) return false;
  at += 8;
  if (at >= tag.size()) return false;
  char q = tag[at];
  size_t end = tag.find(q, at + 1);
  if (end == std::string::npos) return false;
  std::string v = tag.substr(at + 1, end - at - 1);
  // The scan below splits on white space only, so "0,0,200,100" has to become "0 0 200 100" first.
  for (char& c : v)
    if (c == ',') c = ' ';
  float vx = 0, vy = 0;
  if (std::sscanf(v.c_str(), "%f %f %f %f", &vx, &vy, &w, &h) != 4 || w <= 0 || h <= 0) return false;
  if (x) *x = vx;
  if (y) *y = vy;
  return true;
}

// The root element's attributes but width, height and viewBox, as written; false when the tag
// cannot be read as name="value" pairs.
bool OtherRootAttributes(const std::string& tag, std::string& out) {
  size_t at = 4;  // past "<svg"
  while (at < tag.size()) {
    while (at < tag.size() && std::isspace(static_cast<unsigned char>(tag[at]))) ++at;
    // A slash here is the end of a self-closing tag, not a name.
    if (at >= tag.size() || tag[at] == '/') break;
    const size_t nameStart = at;
    while (at < tag.size() && tag[at] != '=' && !std::isspace(static_cast<unsigned char>(tag[at]))) ++at;
    const std::string name = tag.substr(nameStart, at - nameStart);
    while (at < tag.size() && std::isspace(static_cast<unsigned char>(tag[at]))) ++at;
    if (at + 1 >= tag.size() || tag[at] != '=') return false;
    ++at;
    while (at < tag.size() && std::isspace(static_cast<unsigned char>(tag[at]))) ++at;
    if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) return false;
    const size_t end = tag.find(tag[at], at + 1);
    if (end == std::string::npos) return false;
    // The three skipped attributes are the ones RasteriseSvgPart writes afresh; a second copy
    // would make the root invalid XML.
    if (name != "width" && name != "height" && name != "viewBox")
      out += " " + tag.substr(nameStart, end + 1 - nameStart);
    at = end + 1;
  }
  return true;
}

// The document's size in pixels: width/height of the root element, else its viewBox.
bool SvgSize(const std::string& doc, float& w, float& h) {
  size_t start = doc.find("<svg");
  if (start == std::string::npos) return false;
  size_t end = doc.find('>', start);
  if (end == std::string::npos) return false;
  std::string tag = doc.substr(start, end - start);
  float vw = 0, vh = 0;
  bool vb = ParseViewBox(tag, vw, vh);
  w = ParseLength(tag, "width"), h = ParseLength(tag, "height");
  if (w > 0 && h > 0) return true;
  if (!vb) return false;
  // One length alone takes the other from the view's proportions: width 50 with a 200 x 100
  // viewBox gives height 25.
  if (w > 0)
    h = w * vh / vw;
  else if (h > 0)
    w = h * vw / vh;
  else
    w = vw, h = vh;
  return true;
}

// Returns the shared data for a resolved path, reading it on the first call. Failures return null
// and are not stored, so a later call tries the disk again.
std::shared_ptr<FileData> LoadFile(const std::string& full) {
  auto& r = reg();
  if (auto it = r.files.find(full); it != r.files.end()) return it->second;
  auto text = ReadFileBounded(full, 64u << 20);
  if (!text) return nullptr;
  auto fd = std::make_shared<FileData>();
  fd->id = nextUid++;
  std::string lower = full;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.ends_with(".svg")) {
    fd->vector = true;
    fd->svg = std::move(*text);
    // With neither usable lengths nor a viewBox, the drawing is rasterised once just to learn its
    // size, and the surface is dropped.
    if (!SvgSize(fd->svg, fd->width, fd->height)) {
      const sdl::ImageApi* image = sdl::Image();
      SDL_RWops* rw = sdl::MemoryReader(fd->svg.data(), fd->svg.size());
      SDL_Surface* s = image ? image->LoadSvg(rw) : nullptr;
      SDL_RWclose(rw);
      if (!s) return nullptr;
      fd->width = static_cast<float>(s->w), fd->height = static_cast<float>(s->h);
      SDL_FreeSurface(s);
    }
  } else {
    const sdl::ImageApi* image = sdl::Image();
    // The 1 hands the stream to the loader to close, which is why there is no SDL_RWclose on this
    // path.
    fd->bitmap = image ? sdl::ToRGBA32(image->Load(sdl::MemoryReader(text->data(), text->size()), 1)) : nullptr;
    if (!fd->bitmap) return nullptr;
    fd->width = static_cast<float>(fd->bitmap->w), fd->height = static_cast<float>(fd->bitmap->h);
  }
  r.files[full] = fd;
  return fd;
}

std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

Sprite::Sprite() : uid_(nextUid++) {}

std::shared_ptr<Sprite> Sprite::Load(const std::string& assetPath, float pixelsPerUnit, Vector2 pivot) {
  // Done before the key is built, so a scale of 0 and a scale of 1 find the same sprite.
  if (pixelsPerUnit <= 0) pixelsPerUnit = 1;
  // to_string keeps six decimals, so scales or pivots that differ by less than that share a
  // sprite. The path goes in as given, not as resolved.
  std::string key =
      assetPath + "|" + std::to_string(pixelsPerUnit) + "|" + std::to_string(pivot.x) + "," + std::to_string(pivot.y);
  auto& r = reg();
  if (auto it = r.byKey.find(key); it != r.byKey.end()) return it->second;
  std::string full = SpriteAssets::Resolve(assetPath);
  auto fd = LoadFile(full);
  if (!fd) {
    Log::Error("Sprite: cannot load " + full);
    return nullptr;
  }
  auto s = std::make_shared<Sprite>();
  s->name = Stem(assetPath);
  s->path_ = assetPath;
  s->file_ = full;
  s->rect_ = {0, 0, fd->width, fd->height};
  s->pivot_ = pivot;
  s->pixelsPerUnit_ = pixelsPerUnit;
  s->vector_ = fd->vector;
  r.byKey[key] = s;
  // Without this entry the sprite could not reach its pixels: it holds the file's path and size,
  // not its data.
  r.byId[s->uid_] = fd;
  return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
  if (!texture) return nullptr;
  auto s = std::make_shared<Sprite>();
  // The name must be read before the next line moves the pointer away.
  s->name = texture->name;
  s->texture_ = std::move(texture);
  s->rect_ = rect;
  s->pivot_ = pivot;
  s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
  return s;
}

// Find looks at registered names first, so this takes effect even for a name it has already
// resolved or missed.
void Sprite::Register(const std::string& name, std::shared_ptr<Sprite> sprite) {
  reg().byName[name] = std::move(sprite);
}

// Registered names win, then remembered results, then the disk.
std::shared_ptr<Sprite> Sprite::Find(const std::string& nameOrPath) {
  auto& r = reg();
  if (auto it = r.byName.find(nameOrPath); it != r.byName.end()) return it->second;
  // Animations look sprites up every frame: remember what a name resolved to, misses included.
  if (auto it = r.found.find(nameOrPath); it != r.found.end()) return it->second;
  std::shared_ptr<Sprite> s;
  // Tried in this order, so for "hero" a file hero.svg is preferred to hero.png. A candidate that
  // exists but fails to load lets the next one have its turn.
  for (const std::string& candidate : {nameOrPath, nameOrPath + ".svg", nameOrPath + ".png"}) {
    std::error_code ec;
    // Checking for the file first keeps Load from logging an error for each candidate that is
    // absent.
    if (std::filesystem::is_regular_file(SpriteAssets::Resolve(candidate), ec) && (s = Load(candidate))) break;
  }
  if (!s) Log::Error("Sprite: no sprite named " + nameOrPath);
  // A null is stored too, so a missing name is logged once and a file added later goes unnoticed
  // until ClearCache.
  r.found[nameOrPath] = s;
  return s;
}

// Sprites still held by callers live on but lose their file: RasteriseSvg then gives null for them
// and FileId 0. Surfaces obtained from Bitmap are freed here, so such pointers must not outlive
// this call.
void Sprite::ClearCache() {
  auto& r = reg();
  r.byKey.clear();
  r.byName.clear();
  r.found.clear();
  r.files.clear();
  r.byId.clear();
}

// Returns a reference into the registry, good until ClearCache; the static string gives sprites
// without a file something lasting to refer to.
const std::string& SpriteAssets::SvgSource(const Sprite& sprite) {
  static const std::string empty;
  auto it = reg().byId.find(sprite.uid());
  return it == reg().byId.end() ? empty : it->second->svg;
}

SDL_Surface* SpriteAssets::RasteriseSvg(uint64_t spriteUid, int width, int height) {
  auto it = reg().byId.find(spriteUid);
  if (it == reg().byId.end() || !it->second->vector || width <= 0 || height <= 0) return nullptr;
  // SDL2_image's rasteriser (nanosvg) on every target: the art keeps to paths, basic shapes and
  // gradients, which it draws as a browser would.
  return RasteriseSvgText(it->second->svg, width, height);
}

SDL_Surface* SpriteAssets::RasteriseSvgText(const std::string& svg, int width, int height) {
  if (svg.empty() || width <= 0 || height <= 0) return nullptr;
  const sdl::ImageApi* image = sdl::Image();
  if (!image) return nullptr;
  SDL_RWops* rw = sdl::MemoryReader(svg.data(), svg.size());
  SDL_Surface* s = image->LoadSizedSvg(rw, width, height);  // leaves the stream open
  // Closed before the result is looked at, so a failed rasterisation releases the stream as well.
  SDL_RWclose(rw);
  return sdl::ToRGBA32(s);
}

// Draws one rectangle of the picture as it would look at width x height, by rewriting the root tag
// so that the document is only that rectangle. Null means the document does not allow it.
SDL_Surface* SpriteAssets::RasteriseSvgPart(uint64_t spriteUid, int width, int height, const SDL_Rect& part) {
  auto it = reg().byId.find(spriteUid);
  if (it == reg().byId.end() || !it->second->vector || width <= 0 || height <= 0 || part.w <= 0 || part.h <= 0)
    return nullptr;
  const std::string& doc = it->second->svg;
  const size_t start = doc.find("<svg");
  const size_t end = start == std::string::npos ? start : doc.find('>', start);
  if (end == std::string::npos) return nullptr;
  std::string tag = doc.substr(start, end - start);
  // The slash comes off so that the tag reads as plain attributes, and goes back on when the text
  // is joined.
  const bool selfClosing = tag.ends_with("/");
  if (selfClosing) tag.pop_back();
  // The document's size and the view of its own units it maps onto that size.
  const float dw = ParseLength(tag, "width"), dh = ParseLength(tag, "height");
  // Without a viewBox the view is the document itself, one unit per pixel from 0, 0. Unlike
  // SvgSize, this needs both lengths on the root.
  float vx = 0, vy = 0, vw = dw, vh = dh;
  if (dw <= 0 || dh <= 0 || (tag.find("viewBox=") != std::string::npos && !ParseViewBox(tag, vw, vh, &vx, &vy)))
    return nullptr;
  // The part is a window onto the same drawing only when the view maps its units alike across
  // and down (no stretch, no alignment of a view of another shape).
  const double unitsPerPixel = double(vw) / dw;
  // A 200 x 100 document with a 400 x 200 view has 2 units per pixel both ways and passes; with a
  // 400 x 100 view it has 2 across and 1 down and is refused.
  if (std::abs(double(vh) / dh - unitsPerPixel) > 1e-6 * unitsPerPixel) return nullptr;
  std::string others;
  if (!OtherRootAttributes(tag, others)) return nullptr;
  // The rasteriser fits the document's size into the pixels asked for: at the whole picture's
  // scale, a document of the part's size whose view starts at the part's corner draws the same
  // pixels as the whole picture has there.
  const double scale = std::min(double(float(width) / dw), double(float(height) / dh));
  // For that 200 x 100 document asked for at 400 x 200, scale is 2. A part at 100, 40 of 50 x 20
  // pixels becomes a 25 x 10 document whose view starts at 100, 40 and spans 50 x 20 units.
  const double pw = part.w / scale, ph = part.h / scale;
  char root[256];
  std::snprintf(root, sizeof root, "<svg width=\"%.9g\" height=\"%.9g\" viewBox=\"%.9g %.9g %.9g %.9g\"", pw, ph,
                vx + part.x / scale * unitsPerPixel, vy + part.y / scale * unitsPerPixel, pw * unitsPerPixel,
                ph * unitsPerPixel);
  // Everything before the root tag and from its closing bracket on is kept unchanged, so
  // definitions outside the part still apply.
  const std::string text = doc.substr(0, start) + root + others + (selfClosing ? "/" : "") + doc.substr(end);
  return RasteriseSvgText(text, part.w, part.h);
}

// The surface stays the registry's and must not be freed by the caller; null for an SVG.
SDL_Surface* SpriteAssets::Bitmap(uint64_t spriteUid) {
  auto it = reg().byId.find(spriteUid);
  return it == reg().byId.end() ? nullptr : it->second->bitmap;
}

// Sprites cut from one file with different scales or pivots give the same id. Loading the file
// again after ClearCache gives a new one.
uint64_t SpriteAssets::FileId(const Sprite& sprite) {
  auto it = reg().byId.find(sprite.uid());
  return it == reg().byId.end() ? 0 : it->second->id;
}

// A leading slash means the path is used as it is. Otherwise a file in the overlay hides the one
// of the same path in the asset folder, whose path is returned without checking that it exists.
std::string SpriteAssets::Resolve(const std::string& assetPath) {
  if (!assetPath.empty() && assetPath[0] == '/') return assetPath;
  if (const std::string& overlay = Application::assetOverlayPath(); !overlay.empty()) {
    std::string generated = overlay + "/" + assetPath;
    std::error_code ec;
    if (std::filesystem::is_regular_file(generated, ec)) return generated;
  }
  return Application::assetPath() + "/" + assetPath;
}

}  // namespace engine
