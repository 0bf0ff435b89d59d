// Pictures from outside (the cross-promotion feed) against crafted files: what a header claims
// is checked against what the decoder would really allocate, before any pixel memory is taken.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

using engine::Texture2D;

namespace {

using Bytes = std::vector<uint8_t>;

// Watches SDL's allocator (the decoders' pixel memory comes from it) and refuses any single
// allocation above kRefuseAbove, so that a test of a picture bomb never takes the memory itself.
class SdlAllocationWatch {
 public:
  static constexpr size_t kRefuseAbove = 64u << 20;
  SdlAllocationWatch() {
    SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
    largest_ = 0;
    SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, free_);
  }
  ~SdlAllocationWatch() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
  SdlAllocationWatch(const SdlAllocationWatch&) = delete;
  SdlAllocationWatch& operator=(const SdlAllocationWatch&) = delete;
  /// The largest single allocation asked for since the watch began.
  [[nodiscard]] static size_t largest() { return largest_; }

 private:
  static bool Allowed(size_t n) {
    size_t seen = largest_;
    while (n > seen && !largest_.compare_exchange_weak(seen, n)) {
    }
    return n <= kRefuseAbove;
  }
  static void* Malloc(size_t n) { return Allowed(n) ? malloc_(n) : nullptr; }
  static void* Calloc(size_t count, size_t size) {
    return Allowed(size && count > SIZE_MAX / size ? SIZE_MAX : count * size) ? calloc_(count, size) : nullptr;
  }
  static void* Realloc(void* p, size_t n) { return Allowed(n) ? realloc_(p, n) : nullptr; }
  static inline SDL_malloc_func malloc_ = nullptr;
  static inline SDL_calloc_func calloc_ = nullptr;
  static inline SDL_realloc_func realloc_ = nullptr;
  static inline SDL_free_func free_ = nullptr;
  static inline std::atomic<size_t> largest_{0};
};

void Le16(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Be16(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v & 0xFF));
}

// A GIF whose logical screen is 1 x 1 and whose one frame is frameW x frameH (no colour table,
// a few bytes of picture data): the picture bomb of the feed.
Bytes GifBomb(int frameW, int frameH) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  Le16(b, 1), Le16(b, 1);
  b.insert(b.end(), {0x00, 0x00, 0x00});  // no global colour table
  b.push_back(0x2C);                      // image descriptor
  Le16(b, 0), Le16(b, 0), Le16(b, frameW), Le16(b, frameH);
  b.push_back(0x00);
  b.insert(b.end(), {0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B});  // code size, one block, end, trailer
  return b;
}

// A JPEG of a frame header that claims w x h with `components`, and a scan of a few bytes.
Bytes JpegHeader(int w, int h, int components = 3, int scans = 1) {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0};
  Be16(b, 16);
  b.insert(b.end(), {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  b.insert(b.end(), {0xFF, 0xC0});
  Be16(b, 8 + 3 * components);
  b.push_back(8);
  Be16(b, h), Be16(b, w);
  b.push_back(static_cast<uint8_t>(components));
  for (int c = 0; c < components; ++c) b.insert(b.end(), {static_cast<uint8_t>(c + 1), 0x11, 0x00});
  for (int s = 0; s < scans; ++s) {
    b.insert(b.end(), {0xFF, 0xDA});
    Be16(b, 6 + 2 * components);
    b.push_back(static_cast<uint8_t>(components));
    for (int c = 0; c < components; ++c) b.insert(b.end(), {static_cast<uint8_t>(c + 1), 0x00});
    b.insert(b.end(), {0x00, 0x3F, 0x00, 0x12, 0x34, 0xFF, 0x00, 0x56});
  }
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

Bytes Noise(int w, int h, bool jpeg) {
  Texture2D t(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      t.SetPixel(x, y, {static_cast<uint8_t>(x * 37 + y * 11), static_cast<uint8_t>(x ^ y), 90, 255});
  return jpeg ? t.EncodeToJPG(90) : t.EncodeToPNG();
}

TEST(PictureDecode, APictureBombIsRefusedBeforeItsPixelsAreAllocated) {
  struct Case {
    const char* what;
    Bytes data;
  };
  Bytes png = Noise(8, 8, false);
  Bytes tallPng = png;  // IHDR claims 60000 x 60000
  tallPng[16] = 0, tallPng[17] = 0, tallPng[18] = 0xEA, tallPng[19] = 0x60;
  tallPng[20] = 0, tallPng[21] = 0, tallPng[22] = 0xEA, tallPng[23] = 0x60;
  const Case cases[] = {
      {"GIF, screen 1 x 1, frame 20000 x 20000", GifBomb(20000, 20000)},
      {"GIF, screen 1 x 1, frame 60000 x 60000", GifBomb(60000, 60000)},
      {"PNG claiming 60000 x 60000", tallPng},
      {"JPEG claiming 60000 x 60000", JpegHeader(60000, 60000)},
      {"JPEG claiming 4096 x 60000", JpegHeader(4096, 60000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SdlAllocationWatch watch;
    Texture2D t(3, 2);
    EXPECT_FALSE(t.LoadImage(c.data));
    EXPECT_LE(SdlAllocationWatch::largest(), 1u << 20) << "no pixel memory was asked for";
    EXPECT_EQ(t.width(), 3) << "a refused picture leaves the image as it was";
  }
  EXPECT_EQ(GifBomb(20000, 20000).size(), 29u) << "a few bytes are enough";
}

// Only the formats whose decoded size is read exactly are decoded: PNG and JPEG.
TEST(PictureDecode, TheDecodedSizeIsReadForPngAndJpegOnly) {
  Bytes png = Noise(40, 30, false), jpeg = Noise(40, 30, true);
  ASSERT_EQ(Texture2D::DecodedSize(png), (Texture2D::Size{40, 30}));
  ASSERT_EQ(Texture2D::DecodedSize(jpeg), (Texture2D::Size{40, 30}));
  EXPECT_EQ(Texture2D::DecodedSize(JpegHeader(60000, 20)), (Texture2D::Size{60000, 20}));
  EXPECT_EQ(Texture2D::DecodedSize(JpegHeader(10, 10, 1)), (Texture2D::Size{10, 10})) << "grey";
  EXPECT_EQ(Texture2D::DecodedSize(JpegHeader(10, 10, 4)), (Texture2D::Size{10, 10})) << "CMYK";
  EXPECT_EQ(Texture2D::DecodedSize(JpegHeader(10, 10, 3, 100)), (Texture2D::Size{10, 10})) << "progressive";
  EXPECT_EQ(Texture2D::PixelBytes({40, 30}), 40u * 30 * 4);

  Bytes bmp = {'B', 'M'};
  bmp.resize(58, 0);
  bmp[10] = 54, bmp[14] = 40, bmp[18] = 1, bmp[22] = 1, bmp[26] = 1, bmp[28] = 24;  // 1 x 1, 24 bits
  const std::pair<const char*, Bytes> refused[] = {
      {"a whole little GIF", GifBomb(1, 1)},
      {"a whole little BMP", bmp},
      {"a JPEG of two components", JpegHeader(10, 10, 2)},
      {"a JPEG of no area", JpegHeader(0, 10)},
      {"a JPEG of 101 scans (each a pass over the picture)", JpegHeader(10, 10, 3, 101)},
      {"a JPEG whose frame header is cut", Bytes(jpeg.begin(), jpeg.begin() + 22)},
      {"text", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}},
      {"nothing", {}},
  };
  for (auto& [what, data] : refused) {
    SCOPED_TRACE(what);
    EXPECT_EQ(Texture2D::DecodedSize(data), std::nullopt);
    Texture2D t(1, 1);
    EXPECT_FALSE(t.LoadImage(data));
  }
  Texture2D back(0, 0);
  EXPECT_TRUE(back.LoadImage(png));
  EXPECT_TRUE(back.LoadImage(jpeg));
  EXPECT_EQ(back.width(), 40);
}

TEST(PictureDecode, ATruncatedPictureIsAFailureNotAGreyPicture) {
  for (bool jpeg : {false, true}) {
    SCOPED_TRACE(jpeg ? "JPEG" : "PNG");
    Bytes whole = Noise(64, 64, jpeg);
    Texture2D t(5, 5);
    ASSERT_TRUE(t.LoadImage(whole));
    ASSERT_EQ(t.width(), 64);
    for (size_t keep : {whole.size() / 2, whole.size() - 20}) {
      SCOPED_TRACE(keep);
      Texture2D cut(5, 5);
      EXPECT_FALSE(cut.LoadImage(Bytes(whole.begin(), whole.begin() + static_cast<long>(keep))));
      EXPECT_EQ(cut.width(), 5);
    }
  }
}

}  // namespace
