// bench_text: a story page laid out and rasterised once, cold, in each language; then the same
// page drawn again (a steady frame, which must rasterise no glyph). The cold figure is the whole
// frame; the label's layout and rasterisation alone are printed with it.
//
// The page is the longest page of the story script in that language, its markup taken out and
// its breaks kept, on a label as the story scene builds it (960 x 540, 46 units, top left).
// Each language runs in a fresh process of its own so that no glyph is cached before it.
//
//   bench_text             every language, one process each
//   bench_text LANG        one language (ja, en, zh-Hant, zh-Hans, ko, fr)
#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphCache.h"
#include "engine/ui/GlyphWorker.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
using namespace engine;
const char* const kLanguages[] = {"ja", "en", "zh-Hant", "zh-Hans", "ko", "fr"};

double Now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// The longest page of the script in the column of that language, as the reader sees it.
std::string LongestPage(int column) {
  std::ifstream in(VELMORA_STORY_SCRIPT);
  std::string row, best;
  const std::regex command("@[A-Z]{2}(\\[[^\\]]*\\])?");
  std::getline(in, row);  // the header
  while (std::getline(in, row)) {
    std::vector<std::string> cells;
    std::stringstream ss(row);
    for (std::string cell; std::getline(ss, cell, '\t');) cells.push_back(cell);
    if (cells.size() <= size_t(column + 2)) continue;
    std::string page = cells[size_t(column + 2)];
    for (size_t at; (at = page.find("@/")) != std::string::npos;) page.replace(at, 2, "\n");
    page = std::regex_replace(page, command, "");
    if (page.size() > best.size()) best = page;
  }
  return best;
}

int Measure(int language) {
  engine::testing::Harness h;
  RenderSystem& renderer = h.renderer();
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  GameObject* go = GameObject::Create("TextBase", canvas->transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->sizeDelta = {960, 540};
  rt->anchoredPosition = {0, -600};
  auto* label = go->AddComponent<Text>();
  // The font opened and its glyph worker's face too, as the title's labels leave them before the
  // first story page.
  label->font = Font::ForLanguage(language);
  label->font->StartWorkerLane();
  std::promise<void> workerReady;
  GlyphWorker::Post([&] { workerReady.set_value(); });
  workerReady.get_future().wait();
  label->fontSize = 46;
  h.Step();
  renderer.DrawFrame();  // the empty frame: the renderer's own first-frame work

  const std::string page = LongestPage(language);
  long long glyphs = GlyphCache::rasterisations();
  // The whole frame (layout, rasterisation, the atlas upload, the frame's clear and drawing),
  // and the label's layout and rasterisation on their own (its mesh built before the frame).
  double t = Now();
  label->text = page;
  label->ForceMeshUpdate();
  double own = Now() - t;
  renderer.DrawFrame();
  double once = Now() - t;
  long long cold = GlyphCache::rasterisations() - glyphs;

  glyphs = GlyphCache::rasterisations();
  t = Now();
  renderer.DrawFrame();
  double steady = Now() - t;
  long long again = GlyphCache::rasterisations() - glyphs;
  std::printf(
      "%-8s page of %zu bytes, %zu lines: laid out and rasterised once in %.2f ms, the whole frame (%lld glyphs "
      "rasterised; layout and rasterisation alone %.2f ms); drawn again in %.2f ms (%lld glyphs rasterised)\n",
      kLanguages[language], page.size(), size_t(std::count(page.begin(), page.end(), '\n') + 1), once * 1000, cold,
      own * 1000, steady * 1000, again);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    for (int i = 0; i < 6; ++i)
      if (std::string(argv[1]) == kLanguages[i]) return Measure(i);
    std::fprintf(stderr, "bench_text: unknown language %s\n", argv[1]);
    return 2;
  }
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  int failed = 0;
  for (const char* lang : kLanguages) failed |= std::system((std::string(self) + " " + lang).c_str());
  return failed ? 1 : 0;
}
