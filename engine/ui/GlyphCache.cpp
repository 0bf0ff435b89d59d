#include "engine/ui/GlyphCache.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace engine {
namespace {
// A page's pixels come zeroed from calloc (untouched memory costs nothing until written); a
// glyph writes its box and the ring of padding around it as white, so every texel a glyph's quad
// can sample (filtered at its edges included) is white with the coverage in alpha.
struct Page {
  SDL_Surface* surface = nullptr;
  void* pixels = nullptr;
  int shelfY = 0, shelfH = 0, cursorX = 0;
  uint64_t generation = 1;
  // The first row written by each addition (additions go down the page, so it never decreases)
  // and the end of the rows written so far.
  std::vector<int> firstRow;
  int endRow = 0;
  ~Page() {
    if (surface) SDL_FreeSurface(surface);
    std::free(pixels);
  }
};

struct Cache {
  std::vector<std::unique_ptr<Page>> pages;
  std::map<std::tuple<const Font*, int, char32_t>, GlyphInfo> glyphs;
  long long rasterised = 0;
};
Cache& cache() {
  static Cache c;
  return c;
}

// Finds room for a w x h box (1 pixel of padding) in the last page or a new one.
bool Place(int w, int h, int& page, int& x, int& y) {
  Cache& c = cache();
  constexpr int kPad = 1;
  if (w + 2 * kPad > GlyphCache::kPageSize || h + 2 * kPad > GlyphCache::kPageSize) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!c.pages.empty()) {
      Page& p = *c.pages.back();
      if (p.cursorX + w + kPad > GlyphCache::kPageSize) {
        p.shelfY += p.shelfH + kPad;
        p.cursorX = kPad;
        p.shelfH = 0;
      }
      if (p.shelfY + h + kPad <= GlyphCache::kPageSize) {
        page = static_cast<int>(c.pages.size()) - 1;
        x = p.cursorX, y = p.shelfY;
        p.cursorX += w + kPad;
        p.shelfH = std::max(p.shelfH, h);
        return true;
      }
    }
    auto p = std::make_unique<Page>();
    constexpr int kPitch = GlyphCache::kPageSize * 4;
    p->pixels = std::calloc(size_t(GlyphCache::kPageSize), size_t(kPitch));
    if (!p->pixels) return false;
    p->surface = SDL_CreateRGBSurfaceWithFormatFrom(p->pixels, GlyphCache::kPageSize, GlyphCache::kPageSize, 32, kPitch,
                                                    SDL_PIXELFORMAT_RGBA32);
    if (!p->surface) return false;
    p->shelfY = p->cursorX = kPad;
    c.pages.push_back(std::move(p));
  }
  return false;
}
}  // namespace

const GlyphInfo* GlyphCache::Get(const Font& font, int pixelSize, char32_t ch) {
  Cache& c = cache();
  auto key = std::make_tuple(&font, pixelSize, ch);
  if (auto it = c.glyphs.find(key); it != c.glyphs.end()) return &it->second;
  auto* f = static_cast<TTF_Font*>(font.OpenedAt(pixelSize));
  if (!f) return nullptr;
  GlyphInfo info;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  TTF_GlyphMetrics32(f, static_cast<Uint32>(ch), &minx, &maxx, &miny, &maxy, &adv);
  SDL_Surface* s = TTF_RenderGlyph32_Blended(f, static_cast<Uint32>(ch), SDL_Color{255, 255, 255, 255});
  ++c.rasterised;
  // The rendered glyph is white with its coverage in alpha: only the alpha is read, in place.
  if (s && s->format->BytesPerPixel != 4) {
    SDL_FreeSurface(s);
    s = nullptr;
  }
  if (s) {
    const Uint32 aMask = s->format->Amask;
    const int aShift = s->format->Ashift;
    auto alpha = [&](int x, int y) {
      Uint32 v = *reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) +
                                                  size_t(y) * size_t(s->pitch) + size_t(x) * 4);
      return static_cast<uint8_t>((v & aMask) >> aShift);
    };
    // Crop to the covered pixels.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        if (alpha(x, y)) {
          x0 = std::min(x0, x), x1 = std::max(x1, x);
          y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    int page = -1, ax = 0, ay = 0;
    if (x1 >= 0 && Place(w, h, page, ax, ay)) {
      Page& p = *c.pages[size_t(page)];
      auto* dst = static_cast<uint8_t*>(p.surface->pixels);
      // The box and its ring of padding (inside the page): white, the coverage in alpha.
      const int ry0 = std::max(0, ay - 1), ry1 = std::min(kPageSize, ay + h + 1);
      const int rx0 = std::max(0, ax - 1), rx1 = std::min(kPageSize, ax + w + 1);
      for (int y = ry0; y < ry1; ++y)
        for (int x = rx0; x < rx1; ++x) {
          uint8_t* t = dst + size_t(y) * size_t(p.surface->pitch) + size_t(x) * 4;
          bool inside = x >= ax && x < ax + w && y >= ay && y < ay + h;
          t[0] = t[1] = t[2] = 255;
          t[3] = inside ? alpha(x0 + x - ax, y0 + y - ay) : 0;
        }
      p.firstRow.push_back(ry0);
      p.endRow = std::max(p.endRow, ry1);
      ++p.generation;
      info.page = page;
      info.x = ax, info.y = ay, info.w = w, info.h = h;
      // The rendered surface starts at the pen (or at minx when the glyph reaches left of it)
      // and its top row is the font's ascent above the baseline.
      info.left = static_cast<float>(std::min(0, minx) + x0);
      info.top = static_cast<float>(TTF_FontAscent(f) - y0);
    }
    SDL_FreeSurface(s);
  }
  return &c.glyphs.emplace(key, info).first->second;
}

SDL_Surface* GlyphCache::PageSurface(int page) {
  auto& p = cache().pages;
  return page >= 0 && page < static_cast<int>(p.size()) ? p[size_t(page)]->surface : nullptr;
}

uint64_t GlyphCache::PageGeneration(int page) {
  auto& p = cache().pages;
  return page >= 0 && page < static_cast<int>(p.size()) ? p[size_t(page)]->generation : 0;
}

int GlyphCache::pageCount() { return static_cast<int>(cache().pages.size()); }

bool GlyphCache::ChangedRows(int page, uint64_t since, int& y0, int& y1) {
  auto& pages = cache().pages;
  if (page < 0 || page >= static_cast<int>(pages.size())) return false;
  const Page& p = *pages[size_t(page)];
  if (since >= p.generation) return false;
  // Generation g has seen the first g - 1 additions; a page never seen is sent whole up to its
  // last written row.
  y0 = since == 0 ? 0 : p.firstRow[size_t(since - 1)];
  y1 = p.endRow;
  return y1 > y0;
}

long long GlyphCache::rasterisations() { return cache().rasterised; }

}  // namespace engine
