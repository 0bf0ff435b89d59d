// Every drawing under assets/ against the one SVG rasteriser the game has (SDL2_image's, on the
// desktop and in the browser). That rasteriser draws paths, basic shapes and gradients only, and
// reads some of them its own way, so each document keeps to what it draws as a browser would:
//  - no clip paths, masks, patterns, <use>, filters, pictures, text or style sheets: it leaves
//    them out, and draws the shapes inside a clip path or a pattern as if they were plain art;
//  - gradient coordinates in the shape's box are percentages (it reads 0.5 as half a pixel);
//  - a paint server is defined before it is used (it looks gradients up while reading);
//  - no fill-opacity or stroke-opacity on a gradient paint (it ignores them there);
//  - no opacity inside something with an opacity (the inner one replaces the outer one);
//  - no stroke under a transform that stretches or skews (it draws the stroke evenly wide).
// And each document rasterises, through the engine, to a picture with something in it.
// Two more of its ways need the shapes' geometry and are not checked here: it draws a group's
// opacity shape by shape (overlapping shapes of one such group belong in one path), and draws a
// radial gradient in a shape's box round even when the box is not square (such gradients are in
// user space, mapped onto the box by a gradientTransform).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteAssets.h"
#include "engine/testing/Harness.h"

namespace {

struct Element {
  std::string name;
  std::map<std::string, std::string> attrs;
  int parent = -1;  // index of the enclosing element, -1 for the root
};

// The elements of a document in document order (a small reader for the art's plain XML).
// Returns false with a reason when the document is not well formed.
bool ReadElements(const std::string& doc, std::vector<Element>& out, std::string& error) {
  std::vector<int> open;
  size_t at = 0;
  while ((at = doc.find('<', at)) != std::string::npos) {
    if (doc.compare(at, 4, "<!--") == 0) {
      size_t end = doc.find("-->", at);
      if (end == std::string::npos) return error = "an unclosed comment", false;
      at = end + 3;
      continue;
    }
    if (doc.compare(at, 2, "<?") == 0 || doc.compare(at, 2, "<!") == 0) {
      at = doc.find('>', at);
      if (at == std::string::npos) return error = "an unclosed declaration", false;
      continue;
    }
    size_t end = doc.find('>', at);
    if (end == std::string::npos) return error = "an unclosed tag", false;
    std::string tag = doc.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag.starts_with('/')) {
      std::string name = tag.substr(1);
      name.erase(name.find_last_not_of(" \t\r\n") + 1);
      if (open.empty()) return error = "a stray </" + name + ">", false;
      if (out[size_t(open.back())].name != name)
        return error = "<" + out[size_t(open.back())].name + "> is never closed", false;
      open.pop_back();
      continue;
    }
    bool selfClosing = tag.ends_with('/');
    if (selfClosing) tag.pop_back();
    Element e;
    size_t i = tag.find_first_of(" \t\r\n");
    e.name = tag.substr(0, i);
    e.parent = open.empty() ? -1 : open.back();
    while (i != std::string::npos && i < tag.size()) {
      size_t k = tag.find_first_not_of(" \t\r\n", i);
      if (k == std::string::npos) break;
      size_t eq = tag.find('=', k);
      if (eq == std::string::npos || eq + 1 >= tag.size())
        return error = "a broken attribute in <" + e.name + ">", false;
      char q = tag[eq + 1];
      size_t close = (q == '"' || q == '\'') ? tag.find(q, eq + 2) : std::string::npos;
      if (close == std::string::npos) return error = "an unquoted attribute in <" + e.name + ">", false;
      std::string key = tag.substr(k, eq - k);
      key.erase(key.find_last_not_of(" \t\r\n") + 1);
      e.attrs[key] = tag.substr(eq + 2, close - eq - 2);
      i = close + 1;
    }
    out.push_back(std::move(e));
    if (!selfClosing) open.push_back(int(out.size()) - 1);
  }
  if (!open.empty()) return error = "<" + out[size_t(open.back())].name + "> is never closed", false;
  if (out.empty() || out[0].name != "svg") return error = "no <svg> root", false;
  return true;
}

// An attribute of an element or, for the inherited paint properties, of the nearest ancestor.
const std::string* Inherited(const std::vector<Element>& els, int i, const std::string& key) {
  for (; i >= 0; i = els[size_t(i)].parent)
    if (auto it = els[size_t(i)].attrs.find(key); it != els[size_t(i)].attrs.end()) return &it->second;
  return nullptr;
}

// Whether a transform list scales one axis more than the other or skews.
bool Stretches(const std::string& transform) {
  size_t at = 0;
  while ((at = transform.find_first_of("sm", at)) != std::string::npos) {
    float a = 0, b = 0, c = 0, d = 0;
    const char* t = transform.c_str() + at;
    if (std::strncmp(t, "skew", 4) == 0) return true;
    int n = std::sscanf(t, "scale(%f%*[ ,]%f", &a, &b);
    if (n == 2 && std::abs(std::abs(a) - std::abs(b)) > 1e-4f) return true;
    float e = 0, f = 0;
    if (std::sscanf(t, "matrix(%f%*[ ,]%f%*[ ,]%f%*[ ,]%f%*[ ,]%f%*[ ,]%f", &a, &b, &c, &d, &e, &f) == 6 &&
        (std::abs(a * a + b * b - c * c - d * d) > 1e-4f || std::abs(a * c + b * d) > 1e-4f))
      return true;
    ++at;
  }
  return false;
}

// What of a document the game's rasteriser would not draw as a browser does (empty: nothing).
std::vector<std::string> Unsupported(const std::string& doc) {
  static const std::set<std::string> kDrawn = {
      "svg",      "g",       "defs",           "path",           "rect", "circle", "ellipse", "line",
      "polyline", "polygon", "linearGradient", "radialGradient", "stop", "title",  "desc"};
  static const std::set<std::string> kUndrawnAttributes = {"clip-path", "mask", "filter",
                                                           "class",     "href", "xlink:href"};
  static const std::set<std::string> kShapes = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
  std::vector<Element> els;
  std::string error;
  if (!ReadElements(doc, els, error)) return {error};
  std::vector<std::string> out;
  std::set<std::string> gradients;  // defined so far
  for (size_t i = 0; i < els.size(); ++i) {
    const Element& e = els[i];
    const bool drawn = kDrawn.contains(e.name);
    if (!drawn) out.push_back("<" + e.name + ">");
    for (const auto& [key, value] : e.attrs) {
      if (drawn && kUndrawnAttributes.contains(key)) out.push_back(key + " on <" + e.name + ">");
      if ((key == "fill" || key == "stroke") && value.starts_with("url(#")) {
        std::string id = value.substr(5, value.find(')') - 5);
        if (!gradients.contains(id)) out.push_back(key + " uses #" + id + " before a gradient of that name");
      }
    }
    if (e.name == "linearGradient" || e.name == "radialGradient") {
      if (auto id = e.attrs.find("id"); id != e.attrs.end()) gradients.insert(id->second);
      auto units = e.attrs.find("gradientUnits");
      std::string fractions;
      if (units == e.attrs.end() || units->second == "objectBoundingBox")
        for (const char* c : {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"})
          if (auto it = e.attrs.find(c); it != e.attrs.end() && !it->second.ends_with('%'))
            fractions += std::string(fractions.empty() ? "" : " ") + c + "=\"" + it->second + "\"";
      if (!fractions.empty())
        out.push_back("<" + e.name + " id=\"" + (e.attrs.contains("id") ? e.attrs.at("id") : "") +
                      "\"> has box coordinates not in percent: " + fractions);
    }
    if (kShapes.contains(e.name)) {
      for (const char* paint : {"fill", "stroke"}) {
        const std::string* p = Inherited(els, int(i), paint);
        const std::string* op = Inherited(els, int(i), std::string(paint) + "-opacity");
        if (p && p->starts_with("url(") && op) out.push_back(std::string(paint) + "-opacity on a gradient " + paint);
      }
    }
    if (kShapes.contains(e.name))
      if (const std::string* stroke = Inherited(els, int(i), "stroke"); stroke && *stroke != "none")
        for (int k = int(i); k >= 0; k = els[size_t(k)].parent)
          if (auto t = els[size_t(k)].attrs.find("transform");
              t != els[size_t(k)].attrs.end() && Stretches(t->second)) {
            out.push_back("a stroke on <" + e.name + "> under the stretching transform " + t->second);
            break;
          }
    if (e.attrs.contains("opacity") && e.parent >= 0 && Inherited(els, e.parent, "opacity"))
      out.push_back("opacity on <" + e.name + "> inside an opacity");
  }
  return out;
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : "; ") + x;
  return s;
}

TEST(SvgAssetsTest, TheCheckCatchesWhatTheRasteriserLeavesOut) {
  const std::string head = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)svg";
  struct Case {
    std::string body, problem;
  } cases[] = {
      {R"svg(<clipPath id="c"><rect width="5" height="5"/></clipPath><g clip-path="url(#c)"><rect width="9" height="9"/></g>)svg",
       "<clipPath>"},
      {R"svg(<g clip-path="url(#c)"/>)svg", "clip-path on <g>"},
      {R"svg(<mask id="m"/>)svg", "<mask>"},
      {R"svg(<defs><pattern id="p" width="2" height="2"/></defs><rect width="9" height="9" fill="url(#p)"/>)svg",
       "<pattern>"},
      {R"svg(<use href="#a"/>)svg", "<use>"},
      {R"svg(<text x="1" y="9">Hi</text>)svg", "<text>"},
      {R"svg(<filter id="f"/>)svg", "<filter>"},
      {R"svg(<image href="a.png"/>)svg", "<image>"},
      {R"svg(<style>.a{fill:red}</style><rect class="a" width="9" height="9"/>)svg", "<style>"},
      {R"svg(<linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0"/></linearGradient>)svg",
       "<linearGradient id=\"g\"> has box coordinates not in percent: x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\""},
      {R"svg(<radialGradient id="g" cx="0.5"><stop offset="0"/></radialGradient>)svg",
       "<radialGradient id=\"g\"> has box coordinates not in percent: cx=\"0.5\""},
      {R"svg(<rect width="9" height="9" fill="url(#g)"/><linearGradient id="g"><stop offset="0"/></linearGradient>)svg",
       "fill uses #g before a gradient of that name"},
      {R"svg(<linearGradient id="g"><stop offset="0"/></linearGradient><g fill-opacity="0.5"><rect fill="url(#g)"/></g>)svg",
       "fill-opacity on a gradient fill"},
      {R"svg(<g opacity="0.5"><circle r="3" opacity="0.5"/></g>)svg", "opacity on <circle> inside an opacity"},
      {R"svg(<g transform="scale(2 1)"><path d="M0 0 L9 9" stroke="#000"/></g>)svg",
       "a stroke on <path> under the stretching transform scale(2 1)"},
      {R"svg(<g stroke="#000"><circle r="3" transform="translate(1 1) matrix(1 0 0.5 1 0 0)"/></g>)svg",
       "a stroke on <circle> under the stretching transform translate(1 1) matrix(1 0 0.5 1 0 0)"},
      {R"svg(<g><rect width="9" height="9">)svg", "<rect> is never closed"},
  };
  for (const Case& c : cases) {
    auto problems = Unsupported(head + c.body + "</svg>");
    EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end())
        << c.body << " -> " << Join(problems);
  }
  // What it draws: shapes, groups with one opacity, gradients in percentages or in user space,
  // strokes under moves, turns, mirrors and even scales.
  EXPECT_EQ(
      Join(Unsupported(head + R"svg(<defs><linearGradient id="a" x2="0%" y2="100%"><stop offset="0"/></linearGradient>
    <radialGradient id="b" gradientUnits="userSpaceOnUse" cx="5" cy="5" r="4"><stop offset="1"/></radialGradient></defs>
    <!-- a <clipPath> in a comment is no clip path -->
    <g opacity="0.5" stroke="#000"><rect width="9" height="9" fill="url(#a)"/><circle r="3" fill="url(#b)"/></g>
    <path d="M0 0 L9 9" stroke-dasharray="2 1" stroke-opacity="0.5"/>
    <g transform="translate(10 0) scale(-1 1) rotate(30) scale(2)" stroke="#000"><rect width="2" height="2"/></g>
    <path d="M0 0 L1 1" stroke="#000" transform="matrix(0 1 -1 0 5 5)"/></svg>)svg")),
      "");
}

TEST(SvgAssetsTest, EveryDrawingIsDrawnByTheRasteriser) {
  engine::testing::Harness h;
  const std::filesystem::path root = std::filesystem::path(VELMORA_SOURCE_DIR) / "assets";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    const std::string rel = std::filesystem::relative(file, root).generic_string();
    SCOPED_TRACE(rel);
    auto sprite = engine::Sprite::Load(rel);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(Join(Unsupported(engine::SpriteAssets::SvgSource(*sprite))), "");
    // At most 256 pixels on its longer side: enough to see that something is drawn.
    const float fit = 256 / std::max(sprite->rect().width, sprite->rect().height);
    const int w = std::max(1, int(sprite->rect().width * fit)), hgt = std::max(1, int(sprite->rect().height * fit));
    SDL_Surface* s = engine::SpriteAssets::RasteriseSvg(*sprite, w, hgt);
    ASSERT_NE(s, nullptr);
    int painted = 0;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
      for (int x = 0; x < s->w; ++x) painted += row[x * 4 + 3] > 0;
    }
    EXPECT_GT(painted, 0) << "an empty picture";
    SDL_FreeSurface(s);
  }
}

}  // namespace
