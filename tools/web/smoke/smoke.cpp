// velmora_web_smoke: links every library of the web prefix and uses each one once the way the
// game does, under node (the dummy video driver and a stand-in audio context) or in a browser
// (a canvas and the page's audio context). Prints one line per check and a closing
// "N passed, N failed"; exits non-zero when a check fails.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <md5.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sha2.h>
#include <sqlite3.h>
#include <sys/random.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
// Must stand before the include: pcre2.h needs the width to map generic names such as
// pcre2_compile to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace {

// Check alone changes these two counters; main prints them and derives the exit status from
// failed.
int passed = 0;
int failed = 0;

// A failed check is counted and the run goes on, so one broken library does not hide the results
// of the others. The detail is printed for passes too.
void Check(const char* what, bool ok, const std::string& detail = {}) {
  std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what, detail.empty() ? "" : ": ", detail.c_str());
  ++(ok ? passed : failed);
}

// High half of the byte first, always two digits: 0x0f gives "0f". Lower case matters, as the
// digests are compared with lower-case literals.
std::string Hex(const unsigned char* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) out += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
  return out;
}

// Asks the JavaScript side: a page has a global window object, node has none.
bool InBrowser() {
  return EM_ASM_INT({ return typeof window == 'object' ? 1 : 0; }) != 0;
}

// A 2x2 RGBA picture written by another encoder (Python's zlib): red, green / blue, white at half alpha.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x13, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x81, 0x34, 0x08, 0x34, 0x00, 0x00, 0x49,
    0x49, 0x09, 0x78, 0x9c, 0x51, 0x17, 0x92, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// A font collection rather than a single font, which is why the open calls below pass a face
// index.
const char* kFont = "/fonts/NotoSansCJK-Regular.ttc";
// Latin, Han, Hiragana and Hangul in one string. The groups expected in Pcre2 and the glyph count
// in FreetypeAndHarfbuzz are tied to this exact text, so change them together.
const char* kText = "Velmora 平手打ち 찰싹";

// The pitch is in bytes and may include row padding, so it is divided by 4 instead of using the
// width. Valid only for surfaces with 32-bit pixels, and x and y are not range-checked.
Uint32 PixelAt(SDL_Surface* s, int x, int y) { return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x]; }

void Zlib() {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "slap, slap, dodge; ";
  // compressBound gives the worst-case size. The variable then serves both ways: compress2 reads
  // it as the buffer's capacity and overwrites it with the real length, as uncompress does with
  // backSize.
  uLongf packedSize = compressBound(text.size());
  std::vector<Bytef> packed(packedSize);
  bool ok = compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9) == Z_OK;
  std::string back(text.size(), '\0');
  uLongf backSize = back.size();
  ok = ok && uncompress(reinterpret_cast<Bytef*>(back.data()), &backSize, packed.data(), packedSize) == Z_OK;
  // The text is 400 x 19 = 7600 bytes, so the packed form must stay under 380 bytes; a library
  // that merely stored the data would fail.
  Check(
      "zlib compress and uncompress", ok && back == text && packedSize < text.size() / 20,
      std::string(zlibVersion()) + ", " + std::to_string(text.size()) + " -> " + std::to_string(packedSize) + " bytes");
}

void Pcre2() {
  int error = 0;
  PCRE2_SIZE offset = 0;
  const char* pattern = "(\\p{Han}+)(\\p{Hiragana}+)";
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                   PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
  std::string found;
  if (code) {
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    // The result is the highest matched group plus one: the whole match and two groups make 3.
    if (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(kText), std::strlen(kText), 0, 0, match, nullptr) == 3) {
      // The vector holds pairs of byte offsets, pair 0 being the whole match. "Velmora " takes 8
      // bytes and each CJK character 3, so group 1 spans 8 to 17 and group 2 spans 17 to 20. It
      // belongs to the match data, so the text is copied out before the free below.
      PCRE2_SIZE* v = pcre2_get_ovector_pointer(match);
      found = std::string(kText + v[2], v[3] - v[2]) + "|" + std::string(kText + v[4], v[5] - v[4]);
    }
    pcre2_match_data_free(match);
    pcre2_code_free(code);
  }
  Check("pcre2 UTF-8 match with Unicode properties", found == "平手打|ち", found);
}

// Runs a single statement to its end. With several rows firstValue keeps column 0 of the last one;
// the queries here give one row. True only if stepping reached SQLITE_DONE, so an error halfway
// counts as failure.
bool Exec(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    if (firstValue) *firstValue = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  // Has to happen before the connection closes: sqlite3_close refuses while a statement is still
  // open.
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

void Sqlite() {
  sqlite3* db = nullptr;
  std::string sum;
  // The && chain stops at the first failing step. The sum to expect is 3 + 4 + 35 = 42.
  bool ok = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) == SQLITE_OK &&
            Exec(db, "CREATE TABLE wins (stage INTEGER, count INTEGER)") &&
            Exec(db, "INSERT INTO wins VALUES (1, 3), (2, 4), (5, 35)") &&
            Exec(db, "SELECT sum(count) FROM wins", &sum);
  sqlite3_close(db);
  Check("sqlite in-memory database", ok && sum == "42", std::string(sqlite3_libversion()) + ", sum " + sum);

  // A file in emscripten's file system, opened again, as the saved cloud database is.
  std::string mode, rows;
  ok = sqlite3_open_v2("/tmp/smoke.db", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                       nullptr) == SQLITE_OK &&
       Exec(db, "PRAGMA journal_mode = WAL", &mode) && Exec(db, "PRAGMA synchronous = NORMAL") &&
       Exec(db, "CREATE TABLE user_data (key TEXT PRIMARY KEY, value TEXT)") &&
       Exec(db, "INSERT INTO user_data VALUES ('lang', 'ja'), ('wins', '7')");
  sqlite3_close(db);
  // Opened without SQLITE_OPEN_CREATE, so a file that was not kept gives an error here and not a
  // new, empty database.
  ok = ok && sqlite3_open_v2("/tmp/smoke.db", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
       Exec(db, "SELECT count(*) FROM user_data", &rows);
  sqlite3_close(db);
  Check("sqlite file database reopened", ok && rows == "2", "journal_mode " + mode + ", rows " + rows);
}

// An empty string stands for failure; it equals no expected digest, so the check fails by itself.
// The buffer fits the longest digest and length tells how much was used, 16 bytes for MD5 and 32
// for SHA-256.
std::string Digest(const EVP_MD* md, const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, md, nullptr) != 1) return {};
  return Hex(digest, length);
}

void Crypto() {
  unsigned char a[32] = {}, b[32] = {};
  // Two draws must differ, which catches a source that succeeds but returns the same bytes each
  // time. A chance match of 32 random bytes is out of the question.
  bool random = RAND_bytes(a, sizeof a) == 1 && RAND_bytes(b, sizeof b) == 1 && std::memcmp(a, b, sizeof a) != 0;
  Check("libcrypto RAND_bytes", random, Hex(a, 8) + "...");
  Check("libcrypto MD5", Digest(EVP_md5(), "abc") == "900150983cd24fb0d6963f7d28e17f72");
  Check("libcrypto SHA-256",
        Digest(EVP_sha256(), "abc") == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  unsigned char encoded[32] = {}, decoded[32] = {};
  // 7 bytes make three groups, so 12 characters plus a closing NUL are written. Decoding returns
  // 9, not 7, because EVP_DecodeBlock counts the padding as zero bytes; hence m == 9 and a
  // comparison of the first 7 only.
  int n = EVP_EncodeBlock(encoded, reinterpret_cast<const unsigned char*>("Velmora"), 7);
  int m = EVP_DecodeBlock(decoded, encoded, n);
  Check("libcrypto Base64",
        std::string(reinterpret_cast<char*>(encoded), n) == "VmVsbW9yYQ==" && m == 9 &&
            std::memcmp(decoded, "Velmora", 7) == 0,
        std::string(reinterpret_cast<char*>(encoded), n));
}

// The small stand-ins for libcrypto: the C library's getentropy and libmd's digests.
void Digests() {
  unsigned char a[32] = {}, b[32] = {};
  Check("getentropy", getentropy(a, sizeof a) == 0 && getentropy(b, sizeof b) == 0 && std::memcmp(a, b, sizeof a) != 0,
        Hex(a, 8) + "...");
  // Sized for SHA-256, 64 digits and a NUL, which also holds the 32 digits of MD5. Both calls
  // return this buffer, so each result is copied into a string before the next call overwrites it.
  char hex[SHA256_DIGEST_STRING_LENGTH] = {};
  const auto* abc = reinterpret_cast<const unsigned char*>("abc");
  Check("libmd MD5", std::string(MD5Data(abc, 3, hex)) == "900150983cd24fb0d6963f7d28e17f72");
  Check("libmd SHA-256",
        std::string(SHA256Data(abc, 3, hex)) == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

void Json() {
  // The library keeps object keys sorted, so the dump lists hits, rival, stage, not the order
  // written here.
  auto doc = nlohmann::json::parse(R"({"stage": 5, "rival": "平手", "hits": [1, 2, 3]})");
  Check("nlohmann-json parse and dump", doc["hits"].size() == 3 && doc["rival"] == "平手", doc.dump());
}

void FreetypeAndHarfbuzz() {
  FT_Library ft = nullptr;
  FT_Face face = nullptr;
  FT_Int major = 0, minor = 0, patch = 0;
  bool ok = FT_Init_FreeType(&ft) == 0;
  if (ok) FT_Library_Version(ft, &major, &minor, &patch);
  // Face 0 of the collection; FreeType returns 0 for success.
  ok = ok && FT_New_Face(ft, kFont, 0, &face) == 0;
  std::string detail = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (ok) detail += ", " + std::to_string(face->num_faces) + " faces, " + face->family_name;
  Check("freetype opens the CJK collection", ok && face->num_faces > 1, detail);

  unsigned glyphs = 0, missing = 0;
  // Sizes are in 1/64 point, and at 72 dpi a point is a pixel, so this asks for 32 pixels. The
  // width of 0 means the same as the height.
  if (ok && FT_Set_Char_Size(face, 0, 32 * 64, 72, 72) == 0) {
    // The font takes its own reference to the face, so destroying it leaves this function's
    // reference to be released at the end.
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, kText, -1, 0, -1);
    // Shaping needs a direction and script, which this call derives from the buffer's text.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font, buf, nullptr, 0);
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &glyphs);
    // After shaping, codepoint holds a glyph index instead of a character; index 0 is the font's
    // missing-glyph box.
    for (unsigned i = 0; i < glyphs; ++i) missing += info[i].codepoint == 0;
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
  }
  // One glyph per character: 7 letters, a space, 4 Japanese characters, a space and 2 Hangul
  // syllables make 15. If the face did not open, glyphs is still 0 and the check fails.
  Check("harfbuzz shapes the text with the face", glyphs == 15 && missing == 0,
        std::string(hb_version_string()) + ", " + std::to_string(glyphs) + " glyphs, " + std::to_string(missing) +
            " missing");
  if (face) FT_Done_Face(face);
  if (ft) FT_Done_FreeType(ft);
}

void VideoAndText() {
  bool browser = InBrowser();
  // The hint is read when the video subsystem starts, so it has to be set before the next line.
  if (!browser) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  SDL_Window* window = ok ? SDL_CreateWindow("smoke", 0, 0, 390, 844, 0) : nullptr;
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  Check("SDL2 video and a software renderer", renderer != nullptr,
        std::string(ok ? SDL_GetCurrentVideoDriver() : "") + " " + SDL_GetError());
  if (!renderer) return;

  ok = TTF_Init() == 0;
  TTF_Font* font = ok ? TTF_OpenFontIndex(kFont, 32, 0) : nullptr;
  Check("SDL2_ttf opens the CJK font", font != nullptr, TTF_GetError());
  if (!font) return;
  // Setting a script fails when SDL2_ttf was built without HarfBuzz, so success shows that the
  // shaper is present.
  Check("SDL2_ttf shapes with HarfBuzz", TTF_SetFontScriptName(font, "Hani") == 0, TTF_GetError());
  SDL_Surface* text = TTF_RenderUTF8_Blended(font, kText, SDL_Color{255, 255, 255, 255});
  int inked = 0;
  if (text) {
    // The top byte is the alpha of the blended surface. Counting pixels more than half covered
    // catches a surface of the right size with nothing drawn on it.
    for (int y = 0; y < text->h; ++y)
      for (int x = 0; x < text->w; ++x) inked += (PixelAt(text, x, y) >> 24) > 128;
  }
  Check("SDL2_ttf renders the text", text && text->w > 200 && inked > 500,
        text ? std::to_string(text->w) + "x" + std::to_string(text->h) + ", " + std::to_string(inked) + " inked"
             : TTF_GetError());

  // The text drawn through the renderer, read back from the window.
  SDL_Texture* texture = text ? SDL_CreateTextureFromSurface(renderer, text) : nullptr;
  // A dark background with red at 20, so the count of red values above 200 further down can only
  // come from the white text.
  SDL_SetRenderDrawColor(renderer, 20, 10, 30, 255);
  SDL_RenderClear(renderer);
  SDL_Rect where{10, 100, text ? text->w : 0, text ? text->h : 0};
  SDL_RenderCopy(renderer, texture, nullptr, &where);
  // A null rectangle reads the whole 390 x 844 target, so the buffer has to match the window's
  // size; the row length passed is 390 * 4 = 1560 bytes.
  std::vector<Uint32> pixels(static_cast<size_t>(390) * 844);
  bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 390 * 4) == 0;
  int bright = 0;
  for (Uint32 p : pixels) bright += ((p >> 16) & 0xff) > 200;
  // Comes after the read, because the back buffer's contents are not defined once it has been
  // presented.
  SDL_RenderPresent(renderer);
  Check("the renderer draws the text", read && bright > 300, std::to_string(bright) + " bright pixels");
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(text);
  TTF_CloseFont(font);
  TTF_Quit();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}

SDL_Surface* Gradient() {
  // The factors keep each channel within a byte: 63 * 4 = 252 and 47 * 5 = 235, so the picture has
  // no wrap-around edges that would raise the JPEG error. The caller frees the surface.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ABGR8888);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
          SDL_MapRGBA(s->format, static_cast<Uint8>(x * 4), static_cast<Uint8>(y * 5), 128, 255);
  return s;
}

// Mean absolute difference of the colour channels of two surfaces of one size.
double Difference(SDL_Surface* a, SDL_Surface* b) {
  // Both are brought to one pixel layout first, so that equal shifts mean equal channels. The
  // loops use the first surface's size for both, so the second must not be smaller.
  SDL_Surface* ca = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_Surface* cb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_ABGR8888, 0);
  double sum = 0;
  for (int y = 0; y < ca->h; ++y)
    for (int x = 0; x < ca->w; ++x) {
      Uint32 p = PixelAt(ca, x, y), q = PixelAt(cb, x, y);
      // Shifts 0, 8 and 16 are red, green and blue; alpha at 24 is left out. If one channel were
      // off by 3 in every pixel, the mean would be 1.
      for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff));
    }
  double mean = sum / (3.0 * ca->w * ca->h);
  SDL_FreeSurface(ca);
  SDL_FreeSurface(cb);
  return mean;
}

void Images() {
  // The result is a mask of the formats that did start, so it is compared with the whole request.
  int flags = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  Check("SDL2_image has PNG and JPEG", flags == (IMG_INIT_PNG | IMG_INIT_JPG), std::to_string(flags));

  // The closing 1 hands the stream to the loader, which closes it whether or not the decoding
  // succeeds.
  SDL_Surface* png = IMG_Load_RW(SDL_RWFromConstMem(kPng, sizeof kPng), 1);
  // In this layout a pixel value reads alpha, blue, green, red from the top, so opaque red is
  // 0xff0000ff and half-transparent white 0x80ffffff.
  SDL_Surface* rgba = png ? SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
  bool ok = rgba && rgba->w == 2 && rgba->h == 2 && PixelAt(rgba, 0, 0) == 0xff0000ff &&
            PixelAt(rgba, 1, 0) == 0xff00ff00 && PixelAt(rgba, 0, 1) == 0xffff0000 && PixelAt(rgba, 1, 1) == 0x80ffffff;
  Check("SDL2_image decodes a PNG", ok, png ? "" : IMG_GetError());
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);

  SDL_Surface* picture = Gradient();
  // The raw picture is 64 * 48 * 4 = 12288 bytes, so 1 MiB leaves ample room for either encoding.
  std::vector<char> buffer(1 << 20);
  SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  ok = IMG_SavePNG_RW(picture, out, 0) == 0;
  // The write position is the encoded length, and it is gone once the stream is closed. That is
  // why the save call passes 0 and leaves the stream open.
  Sint64 size = SDL_RWtell(out);
  SDL_RWclose(out);
  SDL_Surface* back = ok ? IMG_Load_RW(SDL_RWFromConstMem(buffer.data(), static_cast<int>(size)), 1) : nullptr;
  Check("SDL2_image PNG save and load, lossless", back && Difference(picture, back) == 0.0,
        std::to_string(size) + " bytes");
  SDL_FreeSurface(back);

  // The buffer is written again from its start. PNG bytes may remain behind the JPEG, but the new
  // size keeps the reader away from them.
  out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  ok = IMG_SaveJPG_RW(picture, out, 0, 90) == 0;
  size = SDL_RWtell(out);
  SDL_RWclose(out);
  SDL_RWops* in = SDL_RWFromConstMem(buffer.data(), static_cast<int>(size));
  // The test puts the stream back where it was, so the load can use the same one.
  bool isJpeg = IMG_isJPG(in) != 0;
  back = ok ? IMG_Load_RW(in, 1) : nullptr;
  // JPEG is lossy, so a small mean difference is allowed where the PNG had to give 0. The 999
  // makes a failed load fail the comparison too.
  double diff = back ? Difference(picture, back) : 999;
  Check("SDL2_image JPEG save and load", isJpeg && back && back->w == 64 && diff < 4,
        std::to_string(size) + " bytes, mean difference " + std::to_string(diff));
  SDL_FreeSurface(back);
  SDL_FreeSurface(picture);

  SDL_RWops* svg = SDL_RWFromFile("/art/star.svg", "rb");
  SDL_Surface* star = svg ? IMG_LoadSizedSVG_RW(svg, 128, 128) : nullptr;
  // The sized SVG loader does not take over the stream, so it is closed here.
  if (svg) SDL_RWclose(svg);
  SDL_Surface* starRgba = star ? SDL_ConvertSurfaceFormat(star, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
  // An opaque white centre and a clear corner show that the shape was filled and the background
  // left empty; both depend on the drawing in star.svg.
  ok = starRgba && starRgba->w == 128 && starRgba->h == 128 && PixelAt(starRgba, 64, 64) == 0xffffffff &&
       (PixelAt(starRgba, 2, 2) >> 24) == 0;
  Check("SDL2_image draws an SVG at a size", ok,
        star ? std::to_string(star->w) + "x" + std::to_string(star->h) : IMG_GetError());
  SDL_FreeSurface(starRgba);
  SDL_FreeSurface(star);
  IMG_Quit();
}

// A 16-bit mono WAV at 22050 Hz: a fifth of a second of a 440 Hz tone, as the sound generator writes them.
std::vector<Uint8> ToneWav() {
  // 22050 / 5 = 4410 frames, or 8820 bytes of samples.
  const int rate = 22050, frames = rate / 5;
  std::vector<Uint8> wav;
  // Appends the lowest byte first, as WAVE files require: put(0x0102, 2) adds 02, then 01.
  auto put = [&](Uint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<Uint8>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
  // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of remaining header plus 8820
  // of data give 8856.
  tag("RIFF"), put(36 + frames * 2, 4), tag("WAVE");
  // A 16-byte format block: PCM, one channel, the rate, bytes per second (44100), bytes per frame
  // (2) and bits per sample. The last three must agree with rate and channel count.
  tag("fmt "), put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
  tag("data"), put(frames * 2, 4);
  for (int i = 0; i < frames; ++i)
    put(static_cast<Uint16>(static_cast<Sint16>(12000 * std::sin(2 * M_PI * 440 * i / rate))), 2);
  return wav;
}

void Audio() {
  int formats = Mix_Init(MIX_INIT_OGG);
  Check("SDL2_mixer decodes Ogg Vorbis", (formats & MIX_INIT_OGG) != 0, Mix_GetError());
  bool open = Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
  Check("SDL2_mixer opens the audio device", open,
        std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "") + " " + Mix_GetError());
  // Without a device nothing can be converted or mixed, so the remaining checks are skipped, not
  // counted as failures.
  if (!open) return;
  std::string decoders;
  for (int i = 0; i < Mix_GetNumChunkDecoders(); ++i) decoders += std::string(i ? " " : "") + Mix_GetChunkDecoder(i);
  std::vector<Uint8> wav = ToneWav();
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  // Converted to the device's 44100 Hz stereo: about twice the frames, two channels, 16 bits.
  Check("SDL2_mixer loads a WAV", chunk && chunk->alen > 4400 * 2 * 2 * 2 * 9 / 10,
        chunk ? std::to_string(chunk->alen) + " bytes; decoders " + decoders : Mix_GetError());
  // The first -1 asks for any free channel and the 0 for no repeats. A result of -1 means it is
  // not playing, which fails the check below.
  int channel = chunk ? Mix_PlayChannel(-1, chunk, 0) : -1;
  // Under node the stand-in audio context lets the test pull one buffer from the mixer.
  if (EM_ASM_INT({ return Module['pullAudio'] ? 1 : 0; })) {
    // The tone's amplitude of 12000 out of 32768 is about 0.37, so 0.2 tells it clearly from
    // silence. The check runs only where pullAudio exists, so the total number of checks depends
    // on the host.
    double peak = EM_ASM_DOUBLE({ return Module['pullAudio'](); });
    Check("SDL2_mixer mixes the playing WAV", channel >= 0 && peak > 0.2, "peak " + std::to_string(peak));
  }
  // Stops every channel before the chunk's samples are freed, since the mixer reads them while
  // playing.
  Mix_HaltChannel(-1);
  Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
}

}  // namespace

int main() {
  // Tells SDL that the program has its own main; it belongs before SDL_Init.
  SDL_SetMainReady();
  // Starts no subsystem: VideoAndText and Audio start what they need. A failure is only printed,
  // as it would show up again in their checks.
  if (SDL_Init(0) != 0) std::printf("SDL_Init: %s\n", SDL_GetError());
  // Filled by the library that was linked, which may differ from the version of the headers.
  SDL_version linked;
  SDL_GetVersion(&linked);
  std::printf("SDL %d.%d.%d, SDL2_image %d.%d.%d, SDL2_ttf %d.%d.%d, SDL2_mixer %d.%d.%d, in %s\n", linked.major,
              linked.minor, linked.patch, IMG_Linked_Version()->major, IMG_Linked_Version()->minor,
              IMG_Linked_Version()->patch, TTF_Linked_Version()->major, TTF_Linked_Version()->minor,
              TTF_Linked_Version()->patch, Mix_Linked_Version()->major, Mix_Linked_Version()->minor,
              Mix_Linked_Version()->patch, InBrowser() ? "a browser" : "node");
  Zlib();
  Pcre2();
  Sqlite();
  Crypto();
  Digests();
  Json();
  FreetypeAndHarfbuzz();
  VideoAndText();
  Images();
  Audio();
  SDL_Quit();
  std::printf("%d passed, %d failed\n", passed, failed);
  // The string arrives as an address in the module's memory, hence UTF8ToString. The title lets
  // whoever drives the page read the result; node has no document, so nothing happens there.
  EM_ASM(
      {
        if (typeof document == 'object') document.title = UTF8ToString($0);
      },
      failed ? "FAIL" : "PASS");
  // Plain 1 instead of the count, because exit statuses are cut to 8 bits and 256 failures would
  // read as success.
  return failed ? 1 : 0;
}
