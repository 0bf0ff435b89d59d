#include "engine/ui/GlyphCache.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "engine/ui/GlyphWorker.h"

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
// Adds a glyph's coverage to the atlas: its box and the ring of padding around it (inside the
// page) white, the coverage in alpha.
GlyphInfo Insert(const GlyphBitmap& b) {
  GlyphInfo info;
  int page = -1, ax = 0, ay = 0;
  if (b.w <= 0 || b.h <= 0 || !Place(b.w, b.h, page, ax, ay)) return info;
  Page& p = *cache().pages[size_t(page)];
  auto* dst = static_cast<uint8_t*>(p.surface->pixels);
  constexpr int kSize = GlyphCache::kPageSize;
  const int ry0 = std::max(0, ay - 1), ry1 = std::min(kSize, ay + b.h + 1);
  const int rx0 = std::max(0, ax - 1), rx1 = std::min(kSize, ax + b.w + 1);
  // Texels as RGBA bytes in memory: white, the coverage in alpha.
  auto texel = [](uint8_t a) {
    uint32_t v = 0;
    const uint8_t bytes[4] = {255, 255, 255, a};
    std::memcpy(&v, bytes, 4);
    return v;
  };
  const uint32_t clear = texel(0);
  for (int y = ry0; y < ry1; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(p.surface->pitch));
    if (y < ay || y >= ay + b.h) {
      std::fill(row + rx0, row + rx1, clear);
      continue;
    }
    const uint8_t* a = b.alpha.data() + size_t(y - ay) * size_t(b.w);
    if (rx0 < ax) row[rx0] = clear;
    for (int x = 0; x < b.w; ++x) row[ax + x] = texel(a[x]);
    if (rx1 > ax + b.w) row[ax + b.w] = clear;
  }
  p.firstRow.push_back(ry0);
  p.endRow = std::max(p.endRow, ry1);
  ++p.generation;
  info.page = page;
  info.x = ax, info.y = ay, info.w = b.w, info.h = b.h;
  info.left = b.left, info.top = b.top;
  return info;
}
}  // namespace

const GlyphInfo* GlyphCache::Get(const Font& font, int pixelSize, char32_t ch) {
  Cache& c = cache();
  auto key = std::make_tuple(&font, pixelSize, ch);
  if (auto it = c.glyphs.find(key); it != c.glyphs.end()) return &it->second;
  GlyphBitmap bitmap;
  if (!font.Render(0, pixelSize, ch, bitmap)) return nullptr;
  ++c.rasterised;
  return &c.glyphs.emplace(key, Insert(bitmap)).first->second;
}

void GlyphCache::Rasterise(const std::vector<GlyphKey>& glyphs) {
  Cache& c = cache();
  std::vector<GlyphKey> todo;
  std::set<std::tuple<const Font*, int, char32_t>> listed;
  for (const GlyphKey& g : glyphs) {
    auto key = std::make_tuple(g.font, g.pixelSize, g.character);
    if (g.font && !c.glyphs.contains(key) && listed.insert(key).second) todo.push_back(g);
  }
  if (todo.empty()) return;
  for (const GlyphKey& g : todo) g.font->StartWorkerLane();
  // Each glyph's state: 0 not rendered yet, 1 rendered, 2 cannot be rendered. The main thread
  // adds the rendered ones to the atlas in the listed order while the worker goes on.
  const size_t n = todo.size();
  std::vector<GlyphBitmap> bitmaps(n);
  std::unique_ptr<std::atomic<int>[]> state(new std::atomic<int>[n]);
  for (size_t i = 0; i < n; ++i) state[i].store(0, std::memory_order_relaxed);
  size_t added = 0;
  auto addReady = [&] {
    for (int st; added < n && (st = state[added].load(std::memory_order_acquire)) != 0; ++added) {
      if (st != 1) continue;
      ++c.rasterised;
      const GlyphKey& g = todo[added];
      c.glyphs.emplace(std::make_tuple(g.font, g.pixelSize, g.character), Insert(bitmaps[added]));
    }
  };
  GlyphWorker::ForEach(
      static_cast<int>(n),
      [&](int i, int lane) {
        const GlyphKey& g = todo[size_t(i)];
        // A glyph the worker declines is rendered again on the main thread, which has the last word.
        const bool ok = g.font->Render(lane, g.pixelSize, g.character, bitmaps[size_t(i)]);
        if (ok || lane == 0) state[size_t(i)].store(ok ? 1 : 2, std::memory_order_release);
        return ok;
      },
      addReady);
  addReady();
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
