#include "engine/render/RenderSystem.h"

#include <SDL2/SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/core/ForkJoin.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/FramePresenter.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlUtil.h"
#include "engine/render/SoftBlit.h"
#include "engine/render/SpriteAssets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GlyphCache.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
// Every renderer alive, the current one last.
std::vector<RenderSystem*>& alive() {
  static std::vector<RenderSystem*> list;
  return list;
}
// What the texture cache may hold beyond what the last frames drew: about what a busy scene shows
// (a duel's frame draws about 30 MB of pictures, each held once; a picture of the whole screen is
// 8 MB). Past it, the pictures not drawn the longest go as new ones come (Impl::Evict); a new
// scene's first frame drops every picture it did not draw (the last scene's).
constexpr size_t kTextureBudget = 40u << 20;
// A sprite's pictures that it did not draw in a frame that gave it a new picture go, before the
// new one is made and at the end of that frame, when they are at least kLeftBehind large, or
// kPassed and less than half the new one's size: such pictures are backgrounds and scenery
// zooming or panning, or sizes a picture zooming in has passed, not shown again soon; smaller
// ones of about the same size are a figure's poses, which its animation comes back to.
constexpr size_t kLeftBehind = 4u << 20, kPassed = 1u << 20;
// The quad blitter and the triangle filler draw on at most this many threads.
constexpr int kBlitThreads = 4;
// Rectangles of a window's frame drawn and not yet shown beyond which the whole frame is shown.
constexpr size_t kMostUnshown = 256;
constexpr int kMaxTextureSide = 4096;
// Vector art is rasterised at the size it is drawn at. While its drawn size changes from frame to
// frame, a size near one it is already rasterised at reuses that texture, scaled by the renderer:
// from 5 % larger down to 30 % smaller than the texture; a moving size with none near is
// rasterised at the next step up of a ladder of quarter octaves in each direction, so that a
// fighter squashing and stretching by a tenth, or a picture zooming in, is rasterised at a few
// sizes in all (the same ones each time), not every frame. Once the size holds for a frame, it
// is rasterised at that size.
constexpr float kReuseUp = 1.05f, kReuseDown = 1.3f;
// A moving size near a picture of the sprite at a size it held, each side and the area within
// 30 % of it either way (a figure squashing and stretching, wider as it is shorter, or swelling as
// it is hit), is drawn from that picture instead of a ladder size for each step of the squash.
// A size drawn at the picture's own shape (within 3 %) zooms: the ladder serves it.
constexpr float kSquashSide = 1.3f, kSquashArea = 1.3f, kSquashAspect = 0.03f;
// A squashed size that holds is drawn from that picture too until it has held this many engine
// frames (a pose between two squashes); then it is rasterised at its own size.
constexpr long long kSquashSettle = 30;
// Drawn sizes closer than this (output pixels) are the same size.
constexpr float kSameSize = 1e-3f;
// Off-screen (not in a window, where a part rasterised again while a picture pans would hold up
// the frame it is needed in), vector art drawn larger than the output is rasterised only around
// the part of it that is shown: that part, this many pixels more each way, and ahead of a picture that pans
// (what is shown moved since the last frame, by less than a quarter of the output: more is a
// jump) as far as it moves in kPartLead frames, at most a third of the output, so that a panning
// picture is rasterised again every dozen frames or so, not every frame. A part that would be
// more than kPartMost of the whole is not worth it: the whole is rasterised.
constexpr int kPartMargin = 64;
constexpr int kPartLead = 16;
constexpr float kPartMost = 0.9f;

// A picture in the cache: the art's, at a size in pixels, whole or (off-screen, art larger than
// the output) the part of it at x, y of the size part.w x part.h.
struct Key {
  uint64_t id;
  int w, h;
  SDL_Rect part{0, 0, 0, 0};
  bool operator==(const Key& o) const { return id == o.id && w == o.w && h == o.h && SDL_RectEquals(&part, &o.part); }
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    return std::hash<uint64_t>()(k.id) ^ (std::hash<int>()(k.w) * 31) ^ (std::hash<int>()(k.h) * 131) ^
           (std::hash<int>()(k.part.x) * 7919) ^ (std::hash<int>()(k.part.y) * 104729);
  }
};
// The sizes a vector sprite is rasterised at, and the sizes it was drawn at in the last two
// engine frames it was drawn in (to tell a size that holds from one that changes).
struct SpriteSizes {
  std::vector<Key> keys;
  long long frame = -1;
  std::vector<Vector2> now, before;
  /// The last engine frame its drawn size moved in, and the sizes it is rasterised at that it was
  /// drawn at while its size held (not ladder sizes).
  long long moved = -1;
  std::vector<Key> settled;
  /// Off-screen: the parts of it rasterised (art larger than the output), and the texels of its
  /// last size shown in the last engine frame it was drawn in (how fast what is shown moves).
  std::vector<Key> parts;
  SDL_Rect shown{0, 0, 0, 0};
  Key shownKey{0, 0, 0};
  long long shownFrame = -1;
};
struct TexEntry {
  /// SDL's copy of the picture; off-screen made only for what the quad blitter does not draw
  /// (sheared quads, textured meshes), from the sprite's art again.
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  long long lastFrame = 0;
  size_t bytes = 0;
  uint64_t version = 0;
  /// Off-screen: the picture as the quad blitter reads it.
  std::unique_ptr<SoftPicture> picture;
  /// The sprite whose art it is (0 for images made in code).
  uint64_t sprite = 0;
};
struct PageTexture {
  SDL_Texture* texture = nullptr;
  uint64_t generation = 0;
  int height = 0;           // rows of the page the texture holds
  long long lastFrame = 0;  // drawn from last
};
// Where the engine draws the frame, glyphs laid one to one come from the page itself; a page's
// texture (for glyphs turned or scaled) not drawn from in this many frames goes.
constexpr long long kPageTextureIdle = 120;
// A glyph page's texture holds its rows in use rounded up to this step.
constexpr int kGlyphPageRowStep = 32;

// A picture's SDL texture: off-screen a texture in the output's own order (ARGB, or red first;
// SDL blits it unconverted), `format` (0 elsewhere).
SDL_Texture* MakeTexture(SDL_Renderer* r, SDL_Surface* s, Uint32 format) {
  SDL_Texture* t = nullptr;
  if (format) {
    SDL_Surface* same = SDL_ConvertSurfaceFormat(s, format, 0);
    if (same) {
      t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, same->w, same->h);
      if (t) SDL_UpdateTexture(t, nullptr, same->pixels, same->pitch);
      SDL_FreeSurface(same);
    }
  }
  if (!t) t = SDL_CreateTextureFromSurface(r, s);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  return t;
}

// Off-screen, a picture is held once, as the quad blitter reads it, in the output's order
// (`format`, SoftPictureFormat). A surface the picture may keep (`scratch`, the caller's to drop
// otherwise) is turned into it in place: no second copy of a picture, which may be 20 MB, is made
// even for a moment.
std::unique_ptr<SoftPicture> MakePicture(SDL_Surface*& s, bool scratch, Uint32 format) {
  if (scratch && s->format->format == SDL_PIXELFORMAT_RGBA32 && s->pitch == s->w * 4) {
    // Red first is the same bytes; ARGB has red and blue swapped.
    const bool swap = SDL_PIXELFORMAT_RGBA32 != format;
    auto swapRedBlue = [s] {
      for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < s->w; ++x) std::swap(row[size_t(x) * 4], row[size_t(x) * 4 + 2]);
      }
    };
    if (swap) swapRedBlue();
    // The same bytes, now read in the output's order.
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(s->pixels, s->w, s->h, 32, s->pitch, format);
    if (view) {
      SDL_Surface* owner = s;
      s = nullptr;  // the picture keeps it
      return std::make_unique<SoftPicture>(std::shared_ptr<SDL_Surface>(view, [owner](SDL_Surface* v) {
        SDL_FreeSurface(v);
        SDL_FreeSurface(owner);
      }));
    }
    if (swap) swapRedBlue();  // back as it was
  }
  SDL_Surface* same = SDL_ConvertSurfaceFormat(s, format, 0);
  if (!same) return nullptr;
  auto picture =
      std::make_unique<SoftPicture>(static_cast<const uint32_t*>(same->pixels), same->w, same->h, same->pitch / 4);
  SDL_FreeSurface(same);
  return picture;
}
}  // namespace

// Vector art rasterised on a thread of its own, at a lower priority than the drawing: in a window,
// a sprite whose drawn size has settled is rasterised at that size here while the nearest size it
// already has stands in, so that no frame waits for it.
class Rasteriser {
 public:
  struct Done {
    Key key;
    SDL_Surface* surface;  // null when the art could not be rasterised
  };
  Rasteriser() : thread_([this] { Work(); }) {}
  ~Rasteriser() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    for (Done& d : done_) SDL_FreeSurface(d.surface);
  }
  Rasteriser(const Rasteriser&) = delete;
  Rasteriser& operator=(const Rasteriser&) = delete;
  /// How many sizes are being rasterised.
  [[nodiscard]] int pending() const { return static_cast<int>(pending_.size()); }
  /// Whether that size is being rasterised (asked from the drawing thread).
  [[nodiscard]] bool Pending(const Key& k) const { return pending_.contains(k); }
  /// Rasterises the document at the key's size.
  void Start(const Key& k, std::string svg) {
    pending_.insert(k);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back({k, std::move(svg)});
    }
    wake_.notify_one();
  }
  /// What has been rasterised since the last call; the caller owns the surfaces.
  std::vector<Done> TakeDone() {
    std::vector<Done> out;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      out.swap(done_);
    }
    for (const Done& d : out) pending_.erase(d.key);
    return out;
  }

 private:
  struct Job {
    Key key;
    std::string svg;
  };
  void Work() {
#if defined(__linux__)
    // How much less this thread asks of the processor than the drawing (a nice value).
    constexpr int kRasteriserNice = 10;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kRasteriserNice);
#endif
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      Job job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      SDL_Surface* s = SpriteAssets::RasteriseSvgText(job.svg, job.key.w, job.key.h);
      lock.lock();
      done_.push_back({job.key, s});
    }
  }
  std::unordered_set<Key, KeyHash> pending_;  // the drawing thread's
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::vector<Done> done_;
  bool stop_ = false;
  std::thread thread_;
};

struct RenderSystem::Impl {
  SDL_Renderer* renderer = nullptr;
  /// The surface the engine draws on: off-screen, or a window's (null when SDL's renderer draws).
  SDL_Surface* target = nullptr;
  /// Whether it draws off-screen (no window).
  bool offscreen = false;
  std::unordered_map<Key, TexEntry, KeyHash> textures;
  std::unordered_map<uint64_t, SpriteSizes> variants;  // sprite -> its sizes
  std::vector<PageTexture> pages;
  size_t bytes = 0;
  /// Off-screen: the threads that share the quad blitter's work (made at its first large quad).
  std::unique_ptr<ForkJoin> team;
  /// Window: rasterises settled sizes of vector art while a near size stands in (null: at once).
  std::unique_ptr<Rasteriser> rasteriser;
  // Takes in what the rasteriser has finished.
  void TakeRasterised(long long frame, RenderStats& stats) {
    if (!rasteriser) return;
    for (Rasteriser::Done& d : rasteriser->TakeDone()) {
      ++stats.spriteRasterisations;
      if (!textures.contains(d.key)) {
        if (d.surface && Make(d.key, d.surface, frame, d.key.id, true)) {
          auto& keys = variants[d.key.id].keys;
          if (std::find(keys.begin(), keys.end(), d.key) == keys.end()) keys.push_back(d.key);
        }
      }
      if (d.surface) SDL_FreeSurface(d.surface);
    }
  }
  ForkJoin* Team() {
    if (!team) team = std::make_unique<ForkJoin>(std::min(kBlitThreads, ForkJoin::AvailableProcessors()));
    return team.get();
  }
  /// The frame's drawing: kept and drawn at the frame's end, where only what changed, on a
  /// window's frame that the engine draws itself; drawn as it is issued elsewhere.
  FrameRecorder recorder;
  /// The frame the recorder's last frame was drawn on.
  SDL_Surface* recordedOn = nullptr;
  /// The rectangles of the frame drawn since it was last shown.
  std::vector<SDL_Rect> unshown;
  /// Draws a command onto the target (the blitters on the team's threads when large).
  const FrameRecorder::Painter paint = [this](const DrawCommand& c, std::span<const SDL_Rect> within) {
    PaintCommand(
        target, renderer, [this] { return Team(); }, c, within);
  };

  ~Impl() { Clear(); }
  void Clear() {
    for (auto& [k, e] : textures)
      if (e.texture) SDL_DestroyTexture(e.texture);
    textures.clear();
    for (auto& p : pages)
      if (p.texture) SDL_DestroyTexture(p.texture);
    pages.clear();
    variants.clear();
    renewed.clear();
    bytes = 0;
  }
  /// The scene of the last frame drawn, and whether the frame being drawn is a new scene's first.
  int scene = 0;
  bool newScene = false;
  // Makes room for `coming` more bytes: while over the budget, the pictures drawn the longest ago
  // go, but none drawn in this frame or the two before (a large scene whose frames draw more than
  // the budget keeps them rather than rasterise them again each frame), or, in a new scene's first
  // frame, none drawn in it so far. `all`: every picture not drawn in this frame goes.
  void Evict(long long frame, size_t coming, bool all = false) {
    if (!all && bytes + coming <= kTextureBudget) return;
    const size_t goal = all ? 0 : kTextureBudget * 3 / 4;
    const long long keepFrom = all || newScene ? frame : frame - 2;
    std::vector<std::pair<long long, Key>> old;
    for (auto& [k, e] : textures)
      if (e.lastFrame < keepFrom) old.emplace_back(e.lastFrame, k);
    std::sort(old.begin(), old.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [f, k] : old) {
      if (bytes + coming <= goal) break;
      Forget(k);
    }
  }
  // Drops a picture from the cache and from its sprite's sizes.
  void Forget(const Key& k) {
    auto it = textures.find(k);
    if (it != textures.end()) {
      bytes -= it->second.bytes;
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      textures.erase(it);
    }
    auto v = variants.find(k.id);
    if (v != variants.end())
      std::erase(v->second.keys, k), std::erase(v->second.parts, k), std::erase(v->second.settled, k);
  }
  /// Vector sprites that got a new picture in the frame being drawn.
  std::unordered_set<uint64_t> renewed;
  // The bytes of the largest picture of a sprite drawn in that frame.
  size_t Drawn(const SpriteSizes& sizes, long long frame) const {
    size_t most = 0;
    for (const std::vector<Key>* list : {&sizes.keys, &sizes.parts})
      for (const Key& k : *list)
        if (auto it = textures.find(k); it != textures.end() && it->second.lastFrame == frame)
          most = std::max(most, it->second.bytes);
    return most;
  }
  // At the end of a frame: a sprite that got a new picture in it lets go of the pictures it did not
  // draw in it that LetGo leaves behind beside the largest one it drew (a picture zooming in does
  // not hold the sizes it has passed; a figure keeps its poses, which its animation comes back to).
  void DropLeftSizes(long long frame) {
    for (uint64_t id : renewed)
      if (auto v = variants.find(id); v != variants.end()) LetGo(id, frame, Drawn(v->second, frame));
    renewed.clear();
  }
  // A sprite's pictures that it did not draw in this frame and that a new one of `coming` bytes
  // leaves behind (kLeftBehind and kPassed say which). Also done before the new one is rasterised, so that a zooming
  // picture's new size does not sit beside the size it passed even for a moment.
  void LetGo(uint64_t id, long long frame, size_t coming) {
    auto v = variants.find(id);
    if (v == variants.end()) return;
    std::vector<Key> left;
    for (const std::vector<Key>* list : {&v->second.keys, &v->second.parts})
      for (const Key& k : *list) {
        auto it = textures.find(k);
        if (it != textures.end() && it->second.lastFrame < frame &&
            (it->second.bytes >= kLeftBehind || (it->second.bytes >= kPassed && 2 * it->second.bytes < coming)))
          left.push_back(k);
      }
    for (const Key& k : left) Forget(k);
  }
  TexEntry* Insert(const Key& k, SDL_Texture* t, int w, int h, long long frame,
                   std::unique_ptr<SoftPicture> picture = nullptr, uint64_t sprite = 0) {
    if (!t && !picture) return nullptr;
    // Room is made at once: a scene's first frame does not hold the last scene's pictures beside
    // its own.
    const size_t size = (t ? size_t(w) * size_t(h) * 4 : 0) + (picture ? picture->bytes() : 0);
    Evict(frame, size);
    TexEntry& e = textures[k];
    if (k.w > 0) renewed.insert(k.id);
    e.texture = t, e.w = w, e.h = h, e.lastFrame = frame, e.bytes = size;
    e.picture = std::move(picture);
    e.sprite = sprite;
    bytes += e.bytes;
    return &e;
  }
  // A sprite's picture: in a window SDL's texture; off-screen the quad blitter's picture alone
  // (made in place from a scratch surface, which is left in ARGB).
  TexEntry* Make(const Key& k, SDL_Surface*& s, long long frame, uint64_t sprite, bool scratch = false) {
    const int w = s->w, h = s->h;
    if (target) return Insert(k, nullptr, w, h, frame, MakePicture(s, scratch, SoftPictureFormat(target)), sprite);
    return Insert(k, MakeTexture(renderer, s, 0), s->w, s->h, frame, nullptr, sprite);
  }
  // Off-screen: SDL's texture of a picture, made on first need from the sprite's art (rasterised
  // again at the picture's size: the same texels) and kept with the picture.
  SDL_Texture* SdlTexture(const SoftPicture* picture) {
    if (!picture) return nullptr;
    for (auto& [k, e] : textures) {
      if (e.picture.get() != picture) continue;
      if (e.texture) return e.texture;
      const bool vector = k.w > 0;  // bitmaps are keyed by their file alone
      SDL_Surface* s = vector ? SpriteAssets::RasteriseSvg(e.sprite, e.w, e.h) : SpriteAssets::Bitmap(e.sprite);
      if (!s) return nullptr;
      e.texture = MakeTexture(renderer, s, SoftPictureFormat(target));
      if (vector) SDL_FreeSurface(s);
      if (e.texture) e.bytes += size_t(e.w) * size_t(e.h) * 4, bytes += size_t(e.w) * size_t(e.h) * 4;
      return e.texture;
    }
    return nullptr;
  }
  // Off-screen: the picture of the part of vector art at k's size that holds what is shown of it
  // (`shown`: fractions of its width and height from the top left), rasterised if no part held
  // covers it. Null when the art is not larger than the output, when the part would be most of
  // it, or when its document cannot be viewed in part: the whole is drawn then. `hidden`: none of
  // it is shown (nothing to draw).
  TexEntry* Part(const Key& k, const Rect& shown, long long frame, RenderStats& stats, bool& hidden) {
    hidden = false;
    if (!offscreen || !target || (k.w <= target->w && k.h <= target->h)) return nullptr;
    if (shown.width <= 0 || shown.height <= 0) {
      hidden = true;
      return nullptr;
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(shown.x * float(k.w))) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(shown.y * float(k.h))) - 1);
    const int x1 = std::min(k.w, static_cast<int>(std::ceil((shown.x + shown.width) * float(k.w))) + 1);
    const int y1 = std::min(k.h, static_cast<int>(std::ceil((shown.y + shown.height) * float(k.h))) + 1);
    if (x0 >= x1 || y0 >= y1) {
      hidden = true;
      return nullptr;
    }
    const SDL_Rect need{x0, y0, x1 - x0, y1 - y0};
    SpriteSizes& sizes = variants[k.id];
    const Key size{k.id, k.w, k.h};
    // How far what is shown moved since the last engine frame (a jump is no move).
    int moveX = 0, moveY = 0;
    if (sizes.shownKey == size && sizes.shownFrame == Time::frameCount - 1)
      moveX = need.x - sizes.shown.x, moveY = need.y - sizes.shown.y;
    if (std::abs(moveX) >= target->w / 4) moveX = 0;
    if (std::abs(moveY) >= target->h / 4) moveY = 0;
    if (sizes.shownFrame != Time::frameCount)
      sizes.shown = need, sizes.shownKey = size, sizes.shownFrame = Time::frameCount;
    for (const Key& p : sizes.parts) {
      SDL_Rect covered;
      if (p.w != k.w || p.h != k.h || !SDL_IntersectRect(&p.part, &need, &covered) || !SDL_RectEquals(&covered, &need))
        continue;
      auto it = textures.find(p);
      if (it == textures.end()) continue;
      it->second.lastFrame = frame;
      return &it->second;
    }
    auto ahead = [](int move, int side) { return std::min(kPartLead * std::abs(move), side / 3); };
    const int leadX = ahead(moveX, target->w), leadY = ahead(moveY, target->h);
    SDL_Rect part{std::max(0, x0 - kPartMargin - (moveX < 0 ? leadX : 0)),
                  std::max(0, y0 - kPartMargin - (moveY < 0 ? leadY : 0)), 0, 0};
    part.w = std::min(k.w, x1 + kPartMargin + (moveX > 0 ? leadX : 0)) - part.x;
    part.h = std::min(k.h, y1 + kPartMargin + (moveY > 0 ? leadY : 0)) - part.y;
    if (float(part.w) * float(part.h) > kPartMost * float(k.w) * float(k.h)) return nullptr;
    // The parts of this size not drawn in this frame go before the new one is made.
    std::vector<Key> replaced;
    for (const Key& p : sizes.parts) {
      auto it = textures.find(p);
      if (it == textures.end() || (p.w == k.w && p.h == k.h && it->second.lastFrame < frame)) replaced.push_back(p);
    }
    for (const Key& p : replaced) Forget(p);
    // Room before the rasteriser's surface exists.
    LetGo(k.id, frame, size_t(part.w) * size_t(part.h) * 4);
    Evict(frame, size_t(part.w) * size_t(part.h) * 4);
    SDL_Surface* s = SpriteAssets::RasteriseSvgPart(k.id, k.w, k.h, part);
    if (!s) return nullptr;
    ++stats.spriteRasterisations;
    std::unique_ptr<SoftPicture> picture = MakePicture(s, true, SoftPictureFormat(target));
    if (s) SDL_FreeSurface(s);  // unless the picture kept it
    if (!picture) return nullptr;
    picture->SetOrigin({part.x, part.y});
    const Key key{k.id, k.w, k.h, part};
    TexEntry* e = Insert(key, nullptr, k.w, k.h, frame, std::move(picture), k.id);
    if (e) variants[k.id].parts.push_back(key);
    return e;
  }
  // Where the engine draws the frame: the glyph pages' textures not drawn from for a while go
  // (made again, from the page's top, when next needed).
  void DropIdlePages(long long frame) {
    if (!target) return;
    for (PageTexture& p : pages)
      if (p.texture && p.lastFrame + kPageTextureIdle < frame) SDL_DestroyTexture(p.texture), p = PageTexture{};
  }
  // Bytes of the pictures and of the glyph pages' textures.
  [[nodiscard]] size_t Bytes() const {
    size_t b = bytes;
    for (const PageTexture& p : pages) b += size_t(GlyphCache::kPageSize) * size_t(p.height) * 4;
    return b;
  }
};

namespace {
// An upright picture drawn within a pixel of its texels' size is laid on whole output pixels at
// that size, so that each pixel shows one texel (a picture rasterised for its drawn size would
// otherwise be resampled at a fraction of a pixel, which blurs every edge).
bool SnapToTexels(SDL_FRect& dst, int w, int h) {
  if (std::abs(dst.w - float(w)) > 1 || std::abs(dst.h - float(h)) > 1) return false;
  dst = {std::round(dst.x + (dst.w - float(w)) / 2), std::round(dst.y + (dst.h - float(h)) / 2), float(w), float(h)};
  return true;
}

// Screen pixels (origin bottom left) to output pixels (y down): the world, which the cameras map
// onto the screen, is letterboxed onto the output at the output's own pixel size.
Affine2D ScreenToOutput(int outW, int outH) {
  const float S = std::min(float(outW) / WorldView::kWorldWidth, float(outH) / WorldView::kWorldHeight);
  const float s = WorldView::Scale();
  const Vector2 off = WorldView::Offset();
  const float k = s > 0 ? S / s : 1;
  // The world's centre on the screen and on the output.
  const float cx = off.x + WorldView::kWorldWidth * s / 2, cy = off.y + WorldView::kWorldHeight * s / 2;
  const float ox = float(outW) / 2, oy = float(outH) / 2;
  return {k, 0, 0, -k, ox - k * cx, oy + k * cy};
}
}  // namespace

SDL_Color ToSdl(Color c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// ---- RenderContext ----

RenderContext::RenderContext(RenderSystem::Impl& impl, SDL_Renderer* renderer, RenderStats& stats, long long frame,
                             const Affine2D& screenMap)
    : sdl(renderer), screen(screenMap), impl_(impl), stats_(stats), frame_(frame) {}

void RenderContext::SetCamera(const Camera* camera) {
  auto map = [camera](Vector3 w) { return camera ? camera->WorldToScreenPoint(w) : Camera::DefaultWorldToScreen(w); };
  Vector3 o = map({0, 0, 0}), ex = map({1, 0, 0}) - o, ey = map({0, 1, 0}) - o;
  view = screen.After(Affine2D{ex.x, ex.y, ey.x, ey.y, o.x, o.y});
}

Affine2D RenderContext::LocalToOutput(const Transform* t) const {
  Vector3 o = t->TransformPoint({0, 0, 0});
  Vector3 ex = t->TransformPoint({1, 0, 0}) - o, ey = t->TransformPoint({0, 1, 0}) - o;
  return view.After(Affine2D{ex.x, ex.y, ey.x, ey.y, o.x, o.y});
}

Rect RenderContext::ShownPart(Vector2 tl, Vector2 u, Vector2 v, bool flipX, bool flipY) const {
  const Rect all{0, 0, 1, 1};
  const float det = u.x * v.y - u.y * v.x;
  if (!impl_.target || std::abs(det) < 1e-6f) return all;
  // The output's corners in the quad's own coordinates (0 to 1 along u and along v).
  float a0 = 1, a1 = 0, b0 = 1, b1 = 0;
  const float w = float(impl_.target->w), h = float(impl_.target->h);
  for (Vector2 p : {Vector2{0, 0}, Vector2{w, 0}, Vector2{0, h}, Vector2{w, h}}) {
    const Vector2 d = p - tl;
    const float a = (d.x * v.y - d.y * v.x) / det, b = (u.x * d.y - u.y * d.x) / det;
    a0 = std::min(a0, a), a1 = std::max(a1, a), b0 = std::min(b0, b), b1 = std::max(b1, b);
  }
  a0 = std::max(a0, 0.0f), a1 = std::min(a1, 1.0f), b0 = std::max(b0, 0.0f), b1 = std::min(b1, 1.0f);
  if (a0 >= a1 || b0 >= b1) return {};
  if (flipX) std::tie(a0, a1) = std::pair{1 - a1, 1 - a0};
  if (flipY) std::tie(b0, b1) = std::pair{1 - b1, 1 - b0};
  return {a0, b0, a1 - a0, b1 - b0};
}

TextureRegion RenderContext::SpriteTexture(const Sprite& sprite, float pixelWidth, float pixelHeight,
                                           const Rect* shown) {
  TextureRegion out;
  if (sprite.texture()) {  // an image made in code
    const Texture2D& tex = *sprite.texture();
    Key k{reinterpret_cast<uintptr_t>(&tex), -1, -1};
    auto it = impl_.textures.find(k);
    TexEntry* e = it == impl_.textures.end() ? nullptr : &it->second;
    if (e && (e->w != tex.width() || e->h != tex.height())) {
      impl_.bytes -= e->bytes;
      SDL_DestroyTexture(e->texture);
      impl_.textures.erase(k);
      e = nullptr;
    }
    if (!e) {
      if (tex.width() == 0 || tex.height() == 0) return out;
      SDL_Texture* t =
          SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, tex.width(), tex.height());
      if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
      }
      e = impl_.Insert(k, t, tex.width(), tex.height(), frame_);
      if (!e) return out;
    }
    if (e->version != tex.version()) {
      SDL_UpdateTexture(e->texture, nullptr, tex.rawData().data(), tex.width() * 4);
      TextureChanged(e->texture);
      e->version = tex.version();
    }
    e->lastFrame = frame_;
    const Rect& r = sprite.rect();
    out = {e->texture,
           e->w,
           e->h,
           {int(r.x), int(static_cast<float>(e->h) - r.y - r.height), int(r.width), int(r.height)}};
    return out;
  }
  if (!sprite.isVector()) {
    uint64_t fid = SpriteAssets::FileId(sprite);
    SDL_Surface* bmp = SpriteAssets::Bitmap(sprite);
    if (!bmp) return out;
    Key k{fid, 0, 0};
    auto it = impl_.textures.find(k);
    TexEntry* e = it == impl_.textures.end() ? impl_.Make(k, bmp, frame_, sprite.uid()) : &it->second;
    if (!e) return out;
    e->lastFrame = frame_;
    const Rect& r = sprite.rect();
    out = {e->texture,
           e->w,
           e->h,
           {int(r.x), int(static_cast<float>(e->h) - r.y - r.height), int(r.width), int(r.height)},
           e->picture.get()};
    return out;
  }
  // Vector art at the drawn size.
  float pw = std::abs(pixelWidth), ph = std::abs(pixelHeight);
  if (pw < 0.5f || ph < 0.5f) return out;
  float cap = std::max(pw, ph) > kMaxTextureSide ? kMaxTextureSide / std::max(pw, ph) : 1.0f;
  pw *= cap, ph *= cap;
  SpriteSizes& sizes = impl_.variants[sprite.uid()];
  const Key exact{sprite.uid(), std::max(1, static_cast<int>(std::lround(pw))),
                  std::max(1, static_cast<int>(std::lround(ph)))};
  // Its size moves when it was drawn in the engine frame before this one, and not at this size.
  const long long now = Time::frameCount;
  if (sizes.frame != now) {
    sizes.before = sizes.frame == now - 1 ? std::move(sizes.now) : std::vector<Vector2>{};
    sizes.now.clear();
    sizes.frame = now;
  }
  auto seen = [pw, ph](const std::vector<Vector2>& list) {
    return std::any_of(list.begin(), list.end(),
                       [&](Vector2 d) { return std::abs(d.x - pw) < kSameSize && std::abs(d.y - ph) < kSameSize; });
  };
  const bool moving = !sizes.before.empty() && !seen(sizes.before);
  if (moving) sizes.moved = now;
  if (!seen(sizes.now)) sizes.now.push_back({pw, ph});
  Key k = exact;
  // The nearest size it is rasterised at that may stand in for this one.
  auto nearest = [&](bool squash = false) -> const Key* {
    const Key* near = nullptr;
    float nearness = 0;
    for (const Key& v : sizes.keys) {
      float rx = static_cast<float>(v.w) / pw, ry = static_cast<float>(v.h) / ph;
      if (squash ? rx * kSquashSide < 1 || ry * kSquashSide < 1 || rx > kSquashSide || ry > kSquashSide ||
                       rx * ry * kSquashArea < 1 || rx * ry > kSquashArea ||
                       std::abs(rx - ry) < kSquashAspect * std::max(rx, ry) || !impl_.textures.contains(v) ||
                       std::find(sizes.settled.begin(), sizes.settled.end(), v) == sizes.settled.end()
                 : rx * kReuseUp < 1 || ry * kReuseUp < 1 || rx > kReuseDown || ry > kReuseDown)
        continue;
      float d = std::abs(std::log(rx)) + std::abs(std::log(ry));
      if (!near || d < nearness) near = &v, nearness = d;
    }
    return near;
  };
  if (moving && !impl_.textures.contains(exact)) {
    // A near size, else one of about the same area (a squash), else a step of the ladder.
    const Key* near = nearest();
    if (!near) near = nearest(true);
    auto step = [](float v) { return std::clamp(static_cast<int>(std::lround(RasterStepUp(v))), 1, kMaxTextureSide); };
    k = near ? *near : Key{sprite.uid(), step(pw), step(ph)};
  } else if (const Key* squashed = nullptr;
             !impl_.textures.contains(exact) && now - sizes.moved < kSquashSettle && (squashed = nearest(true))) {
    k = *squashed;  // a pose between squashes
  } else if (impl_.rasteriser && !impl_.textures.contains(exact)) {
    // A settled size is rasterised on the rasteriser's thread while a near size stands in.
    if (const Key* near = nearest(); near && impl_.textures.contains(*near)) {
      if (!impl_.rasteriser->Pending(exact)) impl_.rasteriser->Start(exact, SpriteAssets::SvgSource(sprite));
      k = *near;
    }
  }
  if (std::find(sizes.keys.begin(), sizes.keys.end(), k) == sizes.keys.end()) sizes.keys.push_back(k);
  if (!moving && k == exact && std::find(sizes.settled.begin(), sizes.settled.end(), k) == sizes.settled.end())
    sizes.settled.push_back(k);
  auto it = impl_.textures.find(k);
  TexEntry* e = nullptr;
  if (it != impl_.textures.end()) {
    e = &it->second;
  } else if (bool hidden = false; shown && (e = impl_.Part(k, *shown, frame_, stats_, hidden), e || hidden)) {
    if (!e) return out;  // none of it is on the output
  } else {
    // Room before the rasteriser's surface exists.
    impl_.LetGo(k.id, frame_, size_t(k.w) * size_t(k.h) * 4);
    impl_.Evict(frame_, size_t(k.w) * size_t(k.h) * 4);
    SDL_Surface* s = SpriteAssets::RasteriseSvg(sprite, k.w, k.h);
    ++stats_.spriteRasterisations;
    if (!s) {
      // Remember the failure as an empty entry so that it is not tried every frame.
      impl_.textures[k] = TexEntry{nullptr, k.w, k.h, frame_, 0, 0, nullptr};
      return out;
    }
    e = impl_.Make(k, s, frame_, sprite.uid(), true);
    if (s) SDL_FreeSurface(s);  // unless the picture kept it
    if (!e) return out;
  }
  e->lastFrame = frame_;
  if (!e->texture && !e->picture) return out;
  out = {e->texture, e->w, e->h, {0, 0, e->w, e->h}, e->picture.get()};
  return out;
}

SDL_Texture* RenderContext::GlyphPage(int page, int& height) {
  if (page < 0 || page >= GlyphCache::pageCount()) return nullptr;
  if (static_cast<int>(impl_.pages.size()) <= page) impl_.pages.resize(size_t(page) + 1);
  PageTexture& p = impl_.pages[size_t(page)];
  const uint64_t gen = GlyphCache::PageGeneration(page);
  int y0 = 0, y1 = 0;
  const bool changed = p.generation != gen && GlyphCache::ChangedRows(page, p.generation, y0, y1);
  // The texture covers only the rows in use, doubling as the page fills (a whole page costs
  // milliseconds to create and clear); a new texture is filled from the page's top.
  if (!p.texture || (changed && y1 > p.height)) {
    // Just the rows in use at first (a texture costs by its size); a grown one at least doubles.
    int h = (std::max(y1, 1) + kGlyphPageRowStep - 1) / kGlyphPageRowStep * kGlyphPageRowStep;
    if (p.texture) h = std::max(h, 2 * p.height);
    h = std::min(h, GlyphCache::kPageSize);
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, GlyphCache::kPageSize, h);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    if (p.texture) SDL_DestroyTexture(p.texture);
    p.texture = t, p.height = h;
    y0 = 0;
    if (!changed) y1 = p.generation ? h : 0;
  }
  // Only the rows that changed since the last upload are sent.
  if (y1 > y0) {
    SDL_Surface* s = GlyphCache::PageSurface(page);
    SDL_Rect rows{0, y0, GlyphCache::kPageSize, std::min(y1, p.height) - y0};
    SDL_UpdateTexture(p.texture, &rows, static_cast<const uint8_t*>(s->pixels) + size_t(y0) * size_t(s->pitch),
                      s->pitch);
    TextureChanged(p.texture);
  }
  p.generation = gen;
  p.lastFrame = frame_;
  height = p.height;
  return p.texture;
}

void RenderContext::DrawQuad(const TextureRegion& region, const Affine2D& m, const Rect& local, Color tint, bool flipX,
                             bool flipY) {
  SDL_Color c = ToSdl(tint);
  if (c.a == 0) return;
  Vector2 tl = m.Apply({local.xMin(), local.yMax()}), tr = m.Apply({local.xMax(), local.yMax()});
  Vector2 bl = m.Apply({local.xMin(), local.yMin()});
  Vector2 u = tr - tl, v = bl - tl;  // x and y-down directions of the quad on the output
  float w = u.magnitude(), h = v.magnitude();
  if (w < 1e-3f || h < 1e-3f) return;
  float dot = (u.x * v.x + u.y * v.y) / (w * h);
  if (std::abs(dot) > 1e-3f) {  // sheared: triangles
    std::vector<DrawVertex> verts(4);
    Vector2 br = tr + v;
    float u0 = float(region.src.x), v0 = float(region.src.y), u1 = u0 + float(region.src.w),
          v1 = v0 + float(region.src.h);
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    verts[0] = {tl.x, tl.y, c, u0, v0};
    verts[1] = {tr.x, tr.y, c, u1, v0};
    verts[2] = {br.x, br.y, c, u1, v1};
    verts[3] = {bl.x, bl.y, c, u0, v1};
    DrawTriangles(region.texture, region.texWidth, region.texHeight, verts, {0, 1, 2, 2, 3, 0}, region.picture);
    return;
  }
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  if (u.x * v.y - u.y * v.x < 0) flip ^= SDL_FLIP_VERTICAL;  // mirrored by a negative scale
  double angle = std::atan2(u.y, u.x) * 180.0 / M_PI;
  if (std::abs(angle) < 1e-3) angle = 0;
  Vector2 centre = (tr + bl) * 0.5f;
  SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
  if (!region.drawable()) {
    Settle();
    if (angle == 0) {
      Fill(dst, c, SDL_BLENDMODE_BLEND);
      CountDraw();
      return;
    }
    std::vector<DrawVertex> verts{{tl.x, tl.y, c}, {tr.x, tr.y, c}, {tr.x + v.x, tr.y + v.y, c}, {bl.x, bl.y, c}};
    DrawTriangles(nullptr, 0, 0, verts, {0, 1, 2, 2, 3, 0});
    return;
  }
  // Upright (mirrored or not) and within a pixel of its texels' size: one texel per pixel.
  const bool upright = angle == 0 || std::abs(std::abs(angle) - 180) < 1e-3;
  if (upright && SnapToTexels(dst, region.src.w, region.src.h)) {
    const bool mirrorX = (u.x < 0) != flipX, mirrorY = (v.y < 0) != flipY;
    if (impl_.target && region.picture &&
        SoftBlit(*region.picture, region.src, {dst.x, dst.y}, {dst.w, 0}, {0, dst.h}, c, mirrorX, mirrorY))
      return;
    angle = 0;
    flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
  } else if (impl_.target && region.picture && SoftBlit(*region.picture, region.src, tl, u, v, c, flipX, flipY)) {
    return;
  }
  Settle();
  SDL_Texture* texture = region.texture ? region.texture : impl_.SdlTexture(region.picture);
  if (!texture) return;
  Copy(texture, region.src, dst, c, angle, flip);
  CountDraw();
}

void RenderContext::Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color colour,
                         double angle, int flip) {
  DrawCommand& d = Command(DrawCommand::Kind::Copy);
  d.texture = texture, d.src = src, d.rect = dst, d.colour = colour, d.angle = angle, d.flip = flip;
  Issue();
}

void RenderContext::Fill(const SDL_FRect& rect, SDL_Color colour, SDL_BlendMode blend) {
  DrawCommand& d = Command(DrawCommand::Kind::Fill);
  d.rect = rect, d.colour = colour, d.blend = blend;
  Issue();
}

DrawCommand& RenderContext::Command(DrawCommand::Kind kind) {
  DrawCommand& d = impl_.recorder.Next(kind);
  if (impl_.target) d.clip = SoftClip();
  return d;
}

void RenderContext::Issue() { impl_.recorder.Add(impl_.paint); }

bool RenderContext::SoftBlit(const SoftPicture& picture, const SDL_Rect& whole, Vector2 tl, Vector2 u, Vector2 v,
                             SDL_Color c, bool flipX, bool flipY) {
  if (!impl_.target || !SoftOutput()) return false;
  // The region is in the texels of the whole art; a picture of part of it draws the part it
  // holds, on the part of the quad where that lands (what lies outside is off the output).
  const SDL_Rect held{picture.origin().x, picture.origin().y, picture.width(), picture.height()};
  SDL_Rect src = whole;
  if (picture.part() && !SDL_IntersectRect(&whole, &held, &src)) return true;
  if (picture.part() && !SDL_RectEquals(&src, &whole)) {
    // Texels from the quad's top-left corner to the held part's, across and down (products first:
    // a one to one quad stays on whole pixels).
    const float skipX = float(flipX ? whole.x + whole.w - (src.x + src.w) : src.x - whole.x);
    const float skipY = float(flipY ? whole.y + whole.h - (src.y + src.h) : src.y - whole.y);
    const float ww = float(whole.w), wh = float(whole.h);
    tl = tl + Vector2{u.x * skipX / ww, u.y * skipX / ww} + Vector2{v.x * skipY / wh, v.y * skipY / wh};
    u = {u.x * float(src.w) / ww, u.y * float(src.w) / ww};
    v = {v.x * float(src.h) / wh, v.y * float(src.h) / wh};
  }
  src.x -= held.x, src.y -= held.y;
  SoftQuad q;
  q.tl = tl, q.u = u, q.v = v;
  q.picture = &picture;
  q.src = src;
  q.flipX = flipX, q.flipY = flipY;
  q.tint = c;
  // A one to one copy of opaque texels over the whole view makes its background fill needless.
  if (fillPending_) {
    const int x0 = static_cast<int>(std::floor(pendingFill_.x)), y0 = static_cast<int>(std::floor(pendingFill_.y));
    const int x1 = static_cast<int>(std::ceil(pendingFill_.x + pendingFill_.w)),
              y1 = static_cast<int>(std::ceil(pendingFill_.y + pendingFill_.h));
    const int dx = src.x - static_cast<int>(tl.x), dy = src.y - static_cast<int>(tl.y);
    const bool covers = q.OneToOne() && tl.x <= float(x0) && tl.y <= float(y0) && tl.x + u.x >= float(x1) &&
                        tl.y + v.y >= float(y1) && c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255 && x0 < x1 &&
                        y0 < y1 && picture.Opaque(x0 + dx, y0 + dy, x1 - 1 + dx, y1 - 1 + dy);
    if (covers)
      fillPending_ = false;
    else
      Settle();
  }
  // Drawn now, or at the frame's end where the frame is drawn in part (large quads in bands on
  // every processor the renderer has, each thread taking the next band as it comes).
  Command(DrawCommand::Kind::Quad).quad = q;
  Issue();
  CountDraw();
  return true;
}

void RenderContext::DeferFill(const SDL_FRect& rect, SDL_Color colour) {
  Settle();
  pendingFill_ = rect, pendingColour_ = colour, fillPending_ = true;
}

void RenderContext::Settle() {
  if (!fillPending_) return;
  fillPending_ = false;
  Fill(pendingFill_, {pendingColour_.r, pendingColour_.g, pendingColour_.b, 255}, SDL_BLENDMODE_NONE);
}

bool RenderContext::SoftFill() {
  if (!impl_.target || !SoftOutput()) return false;
  // The batch holds each triangle's corners in order.
  Command(DrawCommand::Kind::Triangles).corners = batch_;
  Issue();
  CountDraw();
  return true;
}

SDL_Rect RenderContext::SoftClip() {
  SDL_Rect clip;
  SDL_RenderGetClipRect(sdl, &clip);
  if (clip.w <= 0 || clip.h <= 0) clip = {0, 0, impl_.target->w, impl_.target->h};
  SDL_RenderFlush(sdl);  // what SDL has queued lands first
  return clip;
}

bool RenderContext::SoftOutput() const {
  float sx = 1, sy = 1;
  SDL_RenderGetScale(sdl, &sx, &sy);
  SDL_Rect viewport;
  SDL_RenderGetViewport(sdl, &viewport);
  return sx == 1 && sy == 1 && viewport.x == 0 && viewport.y == 0;
}

void RenderContext::FlushBatch(SDL_Texture* texture, int texWidth, int texHeight) {
  if (batchIdx_.empty()) return;
  Settle();
  (void)texWidth, (void)texHeight;
  if (!texture && SoftFill()) {
    batch_.clear();
    batchIdx_.clear();
    return;
  }
  DrawCommand& d = Command(DrawCommand::Kind::Geometry);
  d.texture = texture, d.corners = batch_, d.indices = batchIdx_;
  Issue();
  CountDraw();
  batch_.clear();
  batchIdx_.clear();
}

void RenderContext::DrawGlyphs(int page, const std::vector<DrawVertex>& verts, const std::vector<int>& indices) {
  if (page >= 0 && page < GlyphCache::pageCount())
    DrawTriangles(nullptr, GlyphCache::kPageSize, 0, verts, indices, nullptr, page);
}

void RenderContext::DrawTriangles(SDL_Texture* texture, int texWidth, int texHeight,
                                  const std::vector<DrawVertex>& verts, const std::vector<int>& indices,
                                  const SoftPicture* picture, int glyphPage) {
  Settle();
  const int n = static_cast<int>(indices.size());
  const int nv = static_cast<int>(verts.size());
  float iw = texWidth > 0 ? 1.0f / float(texWidth) : 0, ih = texHeight > 0 ? 1.0f / float(texHeight) : 0;
  // A glyph page's texture is made when something needs it: glyphs laid one to one on a frame the
  // engine draws are laid from the page's own texels.
  auto glyphTexture = [&] {
    if (!texture && glyphPage >= 0) {
      texture = GlyphPage(glyphPage, texHeight);
      ih = texHeight > 0 ? 1.0f / float(texHeight) : 0;
    }
    return texture;
  };
  auto valid = [nv](int i) { return i >= 0 && i < nv; };
  // Off-screen, two triangles of one colour that lay a rectangle of the picture's texels on the
  // output as a parallelogram that is not upright (a rotated or sheared picture) are drawn by the
  // quad blitter, as DrawQuad draws a rotated picture: SDL's textured triangles read past such a
  // texture's pixels.
  auto blitParallelogram = [&](int at) {
    if (!picture || !impl_.target) return false;
    const DrawVertex* corner[4] = {};  // by texel corner: (u0, v0), (u1, v0), (u0, v1), (u1, v1)
    int inTriangle[2] = {0, 0};        // the corners each triangle uses, as bits
    float u0 = verts[size_t(indices[size_t(at)])].u, u1 = u0, v0 = verts[size_t(indices[size_t(at)])].v, v1 = v0;
    for (int j = 0; j < 6; ++j) {
      const DrawVertex& p = verts[size_t(indices[size_t(at + j)])];
      u0 = std::min(u0, p.u), u1 = std::max(u1, p.u), v0 = std::min(v0, p.v), v1 = std::max(v1, p.v);
    }
    constexpr float kEps = 1e-3f;
    if (u1 - u0 < kEps || v1 - v0 < kEps) return false;
    const SDL_Color& colour = verts[size_t(indices[size_t(at)])].color;
    for (int j = 0; j < 6; ++j) {
      const DrawVertex& p = verts[size_t(indices[size_t(at + j)])];
      if (p.color.r != colour.r || p.color.g != colour.g || p.color.b != colour.b || p.color.a != colour.a)
        return false;
      const bool atU0 = std::abs(p.u - u0) < kEps, atU1 = std::abs(p.u - u1) < kEps;
      const bool atV0 = std::abs(p.v - v0) < kEps, atV1 = std::abs(p.v - v1) < kEps;
      if (!(atU0 || atU1) || !(atV0 || atV1)) return false;
      const int c = (atU1 ? 1 : 0) | (atV1 ? 2 : 0);
      if (corner[c] && (std::abs(corner[c]->x - p.x) > kEps || std::abs(corner[c]->y - p.y) > kEps)) return false;
      corner[c] = &p;
      inTriangle[j / 3] |= 1 << c;
    }
    // Each triangle leaves out one corner, and the two leave out opposite ones.
    const int left0 = 15 & ~inTriangle[0], left1 = 15 & ~inTriangle[1];
    if (!((left0 == 1 && left1 == 8) || (left0 == 8 && left1 == 1) || (left0 == 2 && left1 == 4) ||
          (left0 == 4 && left1 == 2)))
      return false;
    const Vector2 p00{corner[0]->x, corner[0]->y}, p10{corner[1]->x, corner[1]->y}, p01{corner[2]->x, corner[2]->y},
        p11{corner[3]->x, corner[3]->y};
    const Vector2 gap = p10 + p01 - p00 - p11;
    if (std::abs(gap.x) > 0.01f || std::abs(gap.y) > 0.01f) return false;                // not a parallelogram
    if (std::abs(p10.y - p00.y) < kEps && std::abs(p01.x - p00.x) < kEps) return false;  // upright: laid below
    const SDL_Rect src{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)),
                       static_cast<int>(std::lround(u1 - u0)), static_cast<int>(std::lround(v1 - v0))};
    if (std::abs(float(src.x) - u0) > kEps || std::abs(float(src.y) - v0) > kEps ||
        std::abs(float(src.x + src.w) - u1) > kEps || std::abs(float(src.y + src.h) - v1) > kEps)
      return false;  // not whole texels
    FlushBatch(texture, texWidth, texHeight);
    if (colour.a > 0) SoftBlit(*picture, src, p00, p10 - p00, p01 - p00, colour, false, false);
    return true;
  };
  for (int i = 0; i + 2 < n;) {
    if (i + 5 < n && std::all_of(indices.begin() + i, indices.begin() + i + 6, valid) && blitParallelogram(i)) {
      i += 6;
      continue;
    }
    // Two triangles covering an axis-aligned rectangle in one colour: blit it.
    if (i + 5 < n) {
      const DrawVertex* q[6];
      bool ok = true;
      for (int j = 0; j < 6 && ok; ++j) {
        ok = valid(indices[size_t(i + j)]);
        if (ok) q[j] = &verts[size_t(indices[size_t(i + j)])];
      }
      if (ok) {
        float x0 = q[0]->x, x1 = q[0]->x, y0 = q[0]->y, y1 = q[0]->y;
        for (auto* p : q) {
          x0 = std::min(x0, p->x), x1 = std::max(x1, p->x), y0 = std::min(y0, p->y), y1 = std::max(y1, p->y);
          const SDL_Color& c0 = q[0]->color;
          if (p->color.r != c0.r || p->color.g != c0.g || p->color.b != c0.b || p->color.a != c0.a) ok = false;
        }
        constexpr float kEps = 1e-3f;
        float ux0 = 0, ux1 = 0, vy0 = 0, vy1 = 0;
        bool hx0 = false, hx1 = false, hy0 = false, hy1 = false;
        for (auto* p : q) {
          bool atx0 = std::abs(p->x - x0) < kEps, atx1 = std::abs(p->x - x1) < kEps;
          bool aty0 = std::abs(p->y - y0) < kEps, aty1 = std::abs(p->y - y1) < kEps;
          if (!(atx0 || atx1) || !(aty0 || aty1)) ok = false;
          auto same = [&](bool& has, float& val, float nv2) {
            if (!has)
              has = true, val = nv2;
            else if (std::abs(val - nv2) > kEps)
              ok = false;
          };
          if (atx0) same(hx0, ux0, p->u);
          if (atx1) same(hx1, ux1, p->u);
          if (aty0) same(hy0, vy0, p->v);
          if (aty1) same(hy1, vy1, p->v);
        }
        // The two triangles must not be the same half: both diagonals' corners present.
        int seen = 0;
        for (auto* p : q) {
          int bit = (std::abs(p->x - x1) < kEps ? 1 : 0) | (std::abs(p->y - y1) < kEps ? 2 : 0);
          seen |= 1 << bit;
        }
        if (ok && seen == 15 && x1 - x0 > kEps && y1 - y0 > kEps) {
          const SDL_Color& c = q[0]->color;
          FlushBatch(texture, texWidth, texHeight);
          if (c.a > 0) {
            SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
            if (!texture && !picture && glyphPage < 0) {
              Fill(dst, c, SDL_BLENDMODE_BLEND);
            } else {
              int flip = 0;
              if (ux0 > ux1) std::swap(ux0, ux1), flip |= SDL_FLIP_HORIZONTAL;
              if (vy0 > vy1) std::swap(vy0, vy1), flip |= SDL_FLIP_VERTICAL;
              SDL_Rect src{static_cast<int>(std::lround(ux0)), static_cast<int>(std::lround(vy0)),
                           static_cast<int>(std::lround(ux1 - ux0)), static_cast<int>(std::lround(vy1 - vy0))};
              SnapToTexels(dst, src.w, src.h);
              if (src.w > 0 && src.h > 0 && picture &&
                  SoftBlit(*picture, src, {dst.x, dst.y}, {dst.w, 0}, {0, dst.h}, c, (flip & SDL_FLIP_HORIZONTAL) != 0,
                           (flip & SDL_FLIP_VERTICAL) != 0)) {
                // drawn by the quad blitter
              } else if (glyphPage >= 0 && flip == 0 && impl_.target && SoftOutput() && src.w > 0 && src.h > 0 &&
                         dst.w == float(src.w) && dst.h == float(src.h) && dst.x == std::floor(dst.x) &&
                         dst.y == std::floor(dst.y)) {
                DrawCommand& d = Command(DrawCommand::Kind::Coverage);
                d.texels = GlyphCache::PageSurface(glyphPage);
                d.serial = uint64_t(glyphPage) << 48 ^ GlyphCache::PageGeneration(glyphPage);
                d.src = src, d.rect = dst, d.colour = c;
                Issue();
              } else if (src.w > 0 && src.h > 0 &&
                         (texture || (texture = glyphPage >= 0 ? glyphTexture() : impl_.SdlTexture(picture)))) {
                Copy(texture, src, dst, c, 0, flip);
              }
            }
            CountDraw();
          }
          i += 6;
          continue;
        }
      }
    }
    // A textured triangle goes through SDL's geometry, which needs SDL's texture of the picture.
    if (!texture && ((picture && !(texture = impl_.SdlTexture(picture))) || (glyphPage >= 0 && !glyphTexture()))) {
      i += 3;
      continue;
    }
    for (int j = 0; j < 3; ++j) {
      int idx = indices[size_t(i + j)];
      if (!valid(idx)) continue;
      const DrawVertex& p = verts[size_t(idx)];
      batch_.push_back(SDL_Vertex{{p.x, p.y}, p.color, {p.u * iw, p.v * ih}});
      batchIdx_.push_back(static_cast<int>(batch_.size()) - 1);
    }
    if (batchIdx_.size() % 3) {  // a triangle with a bad index is dropped
      size_t keep = batchIdx_.size() - batchIdx_.size() % 3;
      batchIdx_.resize(keep);
      batch_.resize(keep);
    }
    i += 3;
  }
  FlushBatch(texture, texWidth, texHeight);
}

// ---- RenderSystem ----

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}

RenderSystem::~RenderSystem() {
  Uninstall();
  impl_.reset();
  if (presenter_)
    presenter_.reset();  // with its renderer
  else if (renderer_)
    SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  std::free(pixels_);
  std::erase(alive(), this);
  // The renderer made before this one is current again (with its surface size).
  if (RenderSystem* prev = Current(); prev && !prev->windowed())
    Screen::width = prev->outputWidth(), Screen::height = prev->outputHeight();
}

RenderSystem* RenderSystem::Current() { return alive().empty() ? nullptr : alive().back(); }

std::unique_ptr<RenderSystem> RenderSystem::CreateOffscreen(int width, int height) {
  sdl::InitCore();
  std::unique_ptr<RenderSystem> rs(new RenderSystem());
  width = std::clamp(width, 1, 8192), height = std::clamp(height, 1, 8192);
  // The pixels come zeroed from calloc and stay untouched until a frame is drawn (SDL would
  // clear a surface of its own: 8 MB written at start that no one may ever look at).
  const int pitch = width * 4;
  rs->pixels_ = std::calloc(size_t(height), size_t(pitch));
  rs->surface_ =
      rs->pixels_ ? SDL_CreateRGBSurfaceWithFormatFrom(rs->pixels_, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888)
                  : nullptr;
  if (!rs->surface_) {
    Log::Error(std::string("RenderSystem: cannot create the off-screen surface: ") + SDL_GetError());
    return nullptr;
  }
  rs->renderer_ = SDL_CreateSoftwareRenderer(rs->surface_);
  if (!rs->renderer_) {
    Log::Error(std::string("RenderSystem: cannot create the software renderer: ") + SDL_GetError());
    return nullptr;
  }
  rs->impl_->renderer = rs->renderer_;
  rs->impl_->target = rs->surface_;
  rs->impl_->offscreen = true;
  Screen::width = width, Screen::height = height;
  alive().push_back(rs.get());
  return rs;
}

WindowRenderer ChooseWindowRenderer(std::string_view forced, bool sdlSoftware, std::string_view glRenderer) {
  if (forced == "software") return WindowRenderer::Software;
  if (forced == "sdl") return WindowRenderer::Sdl;
  if (sdlSoftware) return WindowRenderer::Software;
  std::string gl(glRenderer);
  std::transform(gl.begin(), gl.end(), gl.begin(), [](unsigned char ch) { return std::tolower(ch); });
  for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
    if (gl.find(rasteriser) != std::string::npos) return WindowRenderer::Software;
  return WindowRenderer::Sdl;
}

namespace {
// The renderer string of the GL context current on this thread (SDL's GL renderer makes its own
// current), or empty.
std::string CurrentGlRenderer() {
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* text = get ? get(kGlRenderer) : nullptr;
  return text ? reinterpret_cast<const char*>(text) : "";
}
}  // namespace

std::unique_ptr<RenderSystem> RenderSystem::CreateForWindow(SDL_Window* window, std::string& error,
                                                            std::string_view renderer) {
  std::unique_ptr<RenderSystem> rs(new RenderSystem());
  rs->window_ = window;
  std::string forced(renderer);
  if (forced.empty())
    if (const char* env = std::getenv("VELMORA_RENDERER")) forced = env;
  if (forced.empty())
    if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver && *driver) forced = "sdl";
  if (!forced.empty() && forced != "auto" && forced != "software" && forced != "sdl") {
    Log::Warning("RenderSystem: unknown renderer '" + forced + "' (auto, software or sdl): choosing");
    forced.clear();
  }
  std::string why;
  if (forced.empty() || forced == "auto") {
    const std::string platform = FramePresenter::PlatformChoice(why);
    if (!platform.empty()) forced = platform;
  }
  // The window's surface is SDL's own picture of the window (on X11 a shared-memory image), not a
  // texture that a GL renderer would draw on the processor as well.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  auto makeSdl = [window] {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    return r ? r : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  };
  SDL_Renderer* sdlRenderer = nullptr;
  SDL_RendererInfo info{};
  std::string gl;
  if (forced != "software") {
    sdlRenderer = makeSdl();
    if (sdlRenderer && SDL_GetRendererInfo(sdlRenderer, &info) == 0 && info.name &&
        std::string_view(info.name).starts_with("opengl"))
      gl = CurrentGlRenderer();
  }
  const bool sdlSoftware = !sdlRenderer || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  const std::string sdlName =
      sdlRenderer ? std::string(info.name ? info.name : "?") + (gl.empty() ? "" : ": " + gl) : "";
  if (ChooseWindowRenderer(forced, sdlSoftware, gl) == WindowRenderer::Software) {
    // The engine draws onto the presenter's frame, which the presenter shows.
    if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
    sdlRenderer = nullptr;
    std::string failure;
    rs->presenter_ = FramePresenter::ForWindow(window, failure);
    if (rs->presenter_ && SoftTarget(rs->presenter_->Frame())) {
      rs->renderer_ = rs->presenter_->renderer();
      rs->impl_->target = rs->presenter_->Frame();
      rs->description_ = "software" + (!why.empty()      ? " (" + why + ")"
                                       : sdlName.empty() ? std::string()
                                                         : " (SDL's " + sdlName + ")");
    } else {
      // No frame the blitters draw on: SDL's renderer alone.
      Log::Warning("RenderSystem: the engine cannot draw the window's frames (" +
                   (failure.empty() ? std::string("its surface is not 32-bit RGB") : failure) +
                   "); SDL's renderer draws");
      rs->presenter_.reset();
      sdlRenderer = makeSdl();
    }
  }
  if (!rs->renderer_) {
    rs->renderer_ = sdlRenderer;
    // Named as first made, or (made only after the engine's drawing failed) as it is now.
    SDL_RendererInfo made{};
    const bool named = sdlRenderer && sdlName.empty() && SDL_GetRendererInfo(sdlRenderer, &made) == 0 && made.name;
    rs->description_ = "sdl: " + (named ? std::string(made.name) : sdlName) + (why.empty() ? "" : " (" + why + ")");
  }
  if (!rs->renderer_) {
    error = std::string("cannot create a renderer for the window: ") + SDL_GetError();
    return nullptr;
  }
  rs->impl_->renderer = rs->renderer_;
  Log::Info("drawing in the window: " + rs->description_);
  if (VELMORA_HAVE_THREADS) rs->impl_->rasteriser = std::make_unique<Rasteriser>();  // else at once
  rs->drawEveryFrame = true;
  Screen::width = static_cast<int>(WorldView::kWorldWidth), Screen::height = static_cast<int>(WorldView::kWorldHeight);
  rs->OnOutputResized();
  alive().push_back(rs.get());
  return rs;
}

bool RenderSystem::drawsInSoftware() const { return impl_->target != nullptr; }

bool RenderSystem::RemakeFrame() {
  if (!presenter_ || !presenter_->Stale()) return true;
  impl_->Clear();  // the pictures SDL's renderer made belong to it
  std::string error;
  const bool made = presenter_->Remake(error);
  if (!made) Log::Error("RenderSystem: " + error);
  renderer_ = impl_->renderer = presenter_->renderer();
  impl_->target = presenter_->Frame();
  impl_->recorder.Invalidate();
  return made && renderer_;
}

// The hooks serve the current renderer, whichever that is when the frame runs.
void RenderSystem::Install(Engine& engine) {
  engine_ = &engine;
  engine.SetHook(Phase::Draw, "render.draw", [] {
    RenderSystem* r = Current();
    if (r && r->engine_ == Engine::Current() && (r->drawEveryFrame || !r->captures_.empty())) r->DrawFrame();
  });
  engine.SetHook(Phase::Capture, "render.capture", [] {
    RenderSystem* r = Current();
    if (r && r->engine_ == Engine::Current()) r->RunCaptures();
  });
}

void RenderSystem::Uninstall() {
  if (!engine_) return;
  Engine* e = engine_;
  engine_ = nullptr;
  if (Engine::Current() != e) return;
  for (RenderSystem* r : alive())
    if (r != this && r->engine_ == e) return;  // another renderer still serves this engine
  e->RemoveHook(Phase::Draw, "render.draw");
  e->RemoveHook(Phase::Capture, "render.capture");
}

int RenderSystem::outputWidth() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int RenderSystem::outputHeight() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

float RenderSystem::pixelScale() const {
  return std::min(static_cast<float>(outputWidth()) / WorldView::kWorldWidth,
                  static_cast<float>(outputHeight()) / WorldView::kWorldHeight);
}

Vector2 RenderSystem::OutputToScreen(Vector2 p) const {
  const Affine2D m = ScreenToOutput(outputWidth(), outputHeight());
  return {(p.x - m.tx) / m.a, (p.y - m.ty) / m.d};
}

void RenderSystem::OnOutputResized() {
  RemakeFrame();
  impl_->recorder.Invalidate();
  if (renderer_) SDL_RenderSetViewport(renderer_, nullptr);
}

void RenderSystem::ClearCaches() { impl_->Clear(); }

void RenderSystem::Clear(Color color) {
  if (!renderer_) return;
  SDL_Color c = ToSdl(color);
  if (impl_->recorder.recording()) {  // in the frame being drawn: a fill of the whole frame
    DrawCommand& d = impl_->recorder.Next(DrawCommand::Kind::Fill);
    d.rect = {0, 0, float(outputWidth()), float(outputHeight())}, d.colour = c, d.blend = SDL_BLENDMODE_NONE;
    impl_->recorder.Add(impl_->paint);
    return;
  }
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
  impl_->recorder.Invalidate();
}

void RenderSystem::ApplyImageEffects(const Camera* camera) {
  if (!camera || !camera->isActiveAndEnabled()) return;
  std::vector<ICameraImageEffect*> effects;
  for (auto& c : camera->gameObject()->components())
    if (auto* e = dynamic_cast<ICameraImageEffect*>(c.get()); e && c->enabled()) effects.push_back(e);
  if (effects.empty()) return;
  if (impl_->recorder.recording()) {  // what is drawn so far is read back
    SDL_Rect now;
    SDL_RenderGetClipRect(renderer_, &now);
    impl_->recorder.Flush(impl_->paint);
    SDL_RenderSetClipRect(renderer_, now.w > 0 && now.h > 0 ? &now : nullptr);
  }
  std::shared_ptr<Texture2D> source = ReadBack();
  if (!source) return;
  auto target = std::make_shared<Texture2D>(source->width(), source->height());
  for (auto* e : effects) {
    e->OnRenderImage(*source, *target);
    std::swap(source, target);
  }
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, source->width(), source->height());
  if (!t) return;
  SDL_UpdateTexture(t, nullptr, source->rawData().data(), source->width() * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  // The pass covers the whole output, letterbox included.
  SDL_Rect clip;
  SDL_RenderGetClipRect(renderer_, &clip);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderCopy(renderer_, t, nullptr, nullptr);
  SDL_RenderSetClipRect(renderer_, clip.w > 0 && clip.h > 0 ? &clip : nullptr);
  SDL_DestroyTexture(t);
  ++stats_.drawCalls;
}

namespace {
struct Drawable {
  Renderer* renderer;
  float z;
  size_t seq;
};

void DrawUiTree(RenderContext& ctx, Transform* t, Canvas* drawing, float alpha, long long& rebuilds) {
  GameObject* go = t->gameObject();
  if (!go->activeSelf() || go->destroyPending()) return;
  if (auto* own = go->GetComponent<Canvas>(); own && own != drawing && own->enabled() && own->drawingCanvas() == own)
    return;  // draws on its own
  for (auto* g : go->GetComponents<CanvasGroup>())
    if (g->enabled()) alpha *= g->alpha;
  if (alpha > 0) {
    for (auto* g : go->GetComponents<Graphic>()) {
      if (!g->enabled()) continue;
      rebuilds += g->Rebuild() ? 1 : 0;
      Color tint = g->transitionTint;
      tint.a *= alpha;
      g->DrawTo(ctx, tint);
    }
  }
  for (Transform* child : t->children()) DrawUiTree(ctx, child, drawing, alpha, rebuilds);
}
}  // namespace

void RenderSystem::DrawFrame() {
  if (!renderer_) return;
  const Uint64 started = SDL_GetPerformanceCounter();
  const int scene = SceneManager::GetActiveScene().handle;
  impl_->newScene = scene != impl_->scene;
  impl_->scene = scene;
  stats_.drawCalls = 0;
  impl_->TakeRasterised(stats_.framesDrawn + 1, stats_);
  // The frame the engine draws a window's picture on follows the window's size.
  if (presenter_ && (!RemakeFrame() || !(impl_->target = presenter_->Frame()))) return;
  RectTransform::ApplyAll();
  const int outW = outputWidth(), outH = outputHeight();
  RenderContext ctx(*impl_, renderer_, stats_, stats_.framesDrawn + 1, ScreenToOutput(outW, outH));
  Graphic::pixelScale = pixelScale();
  // A window's frame the engine draws itself stays from one frame to the next: its drawing is
  // kept and, at the end, what changed is drawn again.
  if (impl_->recordedOn != impl_->target) impl_->recorder.Invalidate();
  impl_->recordedOn = impl_->target;
  impl_->recorder.Begin(outW, outH, presenter_ && impl_->target);

  SDL_RenderSetClipRect(renderer_, nullptr);
  Camera* cam = Camera::main();
  if (cam)
    for (auto& c : cam->gameObject()->components())
      if (auto* pre = dynamic_cast<ICameraPreCull*>(c.get()); pre && cam->isActiveAndEnabled()) pre->OnPreCull();
  // The world's rectangle on the output.
  const float s = Graphic::pixelScale;
  const float W = static_cast<float>(outW), H = static_cast<float>(outH);
  SDL_FRect world{(W - WorldView::kWorldWidth * s) / 2, (H - WorldView::kWorldHeight * s) / 2,
                  WorldView::kWorldWidth * s, WorldView::kWorldHeight * s};
  Rect vp = cam ? cam->rect : Rect{0, 0, 1, 1};
  vp = Rect::MinMaxRect(std::clamp(vp.xMin(), 0.0f, 1.0f), std::clamp(vp.yMin(), 0.0f, 1.0f),
                        std::clamp(vp.xMax(), 0.0f, 1.0f), std::clamp(vp.yMax(), 0.0f, 1.0f));
  SDL_FRect view{world.x + vp.x * world.w, world.y + (1 - vp.yMax()) * world.h, vp.width * world.w,
                 vp.height * world.h};
  SDL_Rect clip{static_cast<int>(std::floor(view.x)), static_cast<int>(std::floor(view.y)),
                static_cast<int>(std::ceil(view.w)), static_cast<int>(std::ceil(view.h))};
  // Black bars around the camera's view (none when it covers the whole output). Where the engine
  // draws the pixels itself only the bars are cleared: the view's background or an opaque picture
  // over it covers the rest (a window's clear costs its GPU next to nothing; here it is a fill).
  if (impl_->target) {
    const int x0 = static_cast<int>(std::ceil(view.x)), y0 = static_cast<int>(std::ceil(view.y));
    const int x1 = static_cast<int>(std::floor(view.x + view.w)), y1 = static_cast<int>(std::floor(view.y + view.h));
    const SDL_Rect bars[4] = {
        {0, 0, outW, y0}, {0, y1, outW, outH - y1}, {0, y0, x0, y1 - y0}, {x1, y0, outW - x1, y1 - y0}};
    for (const SDL_Rect& bar : bars)
      if (bar.w > 0 && bar.h > 0)
        ctx.Fill({float(bar.x), float(bar.y), float(bar.w), float(bar.h)}, {0, 0, 0, 255}, SDL_BLENDMODE_NONE);
  } else if (window_ || view.x > 0.5f || view.y > 0.5f || view.x + view.w < W - 0.5f || view.y + view.h < H - 0.5f) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  // The camera's background colour, filled in when the first picture does not cover the view.
  ctx.DeferFill(view, ToSdl(cam ? cam->backgroundColor : Color::black()));
  SDL_RenderSetClipRect(renderer_, &clip);

  // World renderers.
  ctx.SetCamera(cam);
  std::vector<Drawable> list;
  if (Engine* e = Engine::Current()) {
    size_t seq = 0;
    for (auto& o : e->objects()) {
      if (o->destroyPending() || !o->activeInHierarchy()) continue;
      for (auto& c : o->components())
        if (auto* r = dynamic_cast<Renderer*>(c.get()); r && r->enabled() && !r->destroyPending())
          list.push_back({r, o->transform()->position().z, seq++});
    }
  }
  std::stable_sort(list.begin(), list.end(), [](const Drawable& a, const Drawable& b) {
    if (a.renderer->sortingLayer != b.renderer->sortingLayer)
      return a.renderer->sortingLayer < b.renderer->sortingLayer;
    if (a.renderer->sortingOrder != b.renderer->sortingOrder)
      return a.renderer->sortingOrder < b.renderer->sortingOrder;
    if (a.z != b.z) return a.z > b.z;
    return a.seq < b.seq;
  });
  for (auto& d : list) d.renderer->Draw(ctx);
  ctx.Settle();
  ApplyImageEffects(cam);

  // Canvases, over the world.
  SDL_Rect worldClip{static_cast<int>(std::floor(world.x)), static_cast<int>(std::floor(world.y)),
                     static_cast<int>(std::ceil(world.w)), static_cast<int>(std::ceil(world.h))};
  SDL_RenderSetClipRect(renderer_, &worldClip);
  long long rebuilds = 0;
  for (Canvas* c : Canvas::SortedCanvases()) {
    ctx.SetCamera(c->renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : cam);
    DrawUiTree(ctx, c->transform(), c,
               CanvasGroup::AlphaAt(c->transform()->parent() ? c->transform()->parent()->gameObject() : nullptr),
               rebuilds);
  }
  stats_.meshRebuilds += rebuilds;
  const std::vector<SDL_Rect> drawn = impl_->recorder.Finish(impl_->paint);
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (presenter_) {
    impl_->unshown.insert(impl_->unshown.end(), drawn.begin(), drawn.end());
    if (impl_->unshown.size() > kMostUnshown) impl_->unshown = {{0, 0, outW, outH}};  // frames drawn, none shown
    stats_.pixelsDrawnAgain = 0;
    for (const SDL_Rect& r : drawn) stats_.pixelsDrawnAgain += static_cast<long long>(r.w) * r.h;
  }
  impl_->DropLeftSizes(stats_.framesDrawn + 1);
  impl_->DropIdlePages(stats_.framesDrawn + 1);
  // The first frame of a new scene keeps only what it drew.
  impl_->Evict(stats_.framesDrawn + 1, 0, impl_->newScene);
#if defined(__GLIBC__)
  // And the heap's pages the last scene left free go back to the system (its blocks are scattered
  // between the ones still in use, where trimming the heap's top does not reach).
  if (impl_->newScene) malloc_trim(0);
#endif
  impl_->newScene = false;
  stats_.textureBytes = impl_->Bytes();
  stats_.spriteRasterisationsPending = impl_->rasteriser ? impl_->rasteriser->pending() : 0;
  ++stats_.framesDrawn;
  stats_.glyphRasterisations = GlyphCache::rasterisations();
  drawnFrame_ = Time::frameCount;
  stats_.lastDrawSeconds =
      static_cast<double>(SDL_GetPerformanceCounter() - started) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void RenderSystem::EnsureDrawn() {
  if (drawnFrame_ != Time::frameCount || stats_.framesDrawn == 0) DrawFrame();
}

std::shared_ptr<Texture2D> RenderSystem::ReadPixels() {
  if (!renderer_) return nullptr;
  // Off-screen drawing is cheap and nobody else draws: show the state as it is now.
  if (window_)
    EnsureDrawn();
  else
    DrawFrame();
  return ReadBack();
}

std::shared_ptr<Texture2D> RenderSystem::ReadBack() {
  int w = outputWidth(), h = outputHeight();
  auto tex = std::make_shared<Texture2D>(w, h);
  tex->name = "capture";
  // The whole output, letterbox included.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, tex->rawData().data(), w * 4) != 0) {
    Log::Error(std::string("RenderSystem: cannot read the frame: ") + SDL_GetError());
    tex = nullptr;
  }
  if (tex) {
    // The frame is opaque.
    auto& px = tex->rawData();
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    tex->Apply();
  }
  return tex;
}

void RenderSystem::RequestCapture(const std::string& path, std::function<void(bool)> done) {
  captures_.push_back({path, std::move(done)});
}

void RenderSystem::RunCaptures() {
  if (captures_.empty()) return;
  auto list = std::move(captures_);
  captures_.clear();
  EnsureDrawn();
  auto pixels = ReadBack();
  for (auto& c : list) {
    bool ok = pixels && pixels->SaveToFile(c.path);
    if (!ok) Log::Error("screenshot: cannot write " + c.path);
    if (c.done) c.done(ok);
  }
}

void RenderSystem::Present() {
  if (!renderer_ || !window_) return;
  if (presenter_) {
    presenter_->Present(impl_->unshown);
    impl_->unshown.clear();
  } else
    SDL_RenderPresent(renderer_);
}

void ScreenCapture::CaptureScreenshot(const std::string& path) {
  RenderSystem* rs = RenderSystem::Current();
  if (!rs) {
    Log::Error("ScreenCapture: no renderer; cannot capture " + path);
    return;
  }
  std::filesystem::path p(path);
  std::string full = p.is_absolute() ? path : (std::filesystem::path(Application::persistentDataPath()) / p).string();
  if (p.has_parent_path()) MakeDirectories(std::filesystem::path(full).parent_path().string());
  rs->RequestCapture(full);
}

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
  RenderSystem* rs = RenderSystem::Current();
  if (!rs) {
    Log::Error("ScreenCapture: no renderer");
    return nullptr;
  }
  return rs->ReadPixels();
}

}  // namespace engine
