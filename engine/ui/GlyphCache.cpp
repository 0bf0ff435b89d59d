#include "engine/ui/GlyphCache.h"

#include <SDL2/SDL_ttf.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace engine {
namespace {
struct Page {
  SDL_Surface* surface = nullptr;
  int shelfY = 0, shelfH = 0, cursorX = 0;
  uint64_t generation = 1;
  ~Page() {
    if (surface) SDL_FreeSurface(surface);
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
    p->surface =
        SDL_CreateRGBSurfaceWithFormat(0, GlyphCache::kPageSize, GlyphCache::kPageSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!p->surface) return false;
    SDL_FillRect(p->surface, nullptr, SDL_MapRGBA(p->surface->format, 255, 255, 255, 0));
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
  SDL_Surface* raw = TTF_RenderGlyph32_Blended(f, static_cast<Uint32>(ch), SDL_Color{255, 255, 255, 255});
  ++c.rasterised;
  SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (raw) SDL_FreeSurface(raw);
  if (s) {
    // Crop to the covered pixels.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    const auto* px = static_cast<const uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        if (px[size_t(y) * size_t(s->pitch) + size_t(x) * 4 + 3]) {
          x0 = std::min(x0, x), x1 = std::max(x1, x);
          y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    int page = -1, ax = 0, ay = 0;
    if (x1 >= 0 && Place(w, h, page, ax, ay)) {
      Page& p = *c.pages[size_t(page)];
      auto* dst = static_cast<uint8_t*>(p.surface->pixels);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          dst[size_t(ay + y) * size_t(p.surface->pitch) + size_t(ax + x) * 4 + 3] =
              px[size_t(y0 + y) * size_t(s->pitch) + size_t(x0 + x) * 4 + 3];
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

long long GlyphCache::rasterisations() { return cache().rasterised; }

}  // namespace engine
