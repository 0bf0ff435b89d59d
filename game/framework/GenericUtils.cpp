/*
 * Stateless number, text and canvas helpers. The random vectors depend on the engine's random
 * source and ToCanvasPosition on the current screen size; the others depend only on their
 * arguments.
 */
#include "framework/GenericUtils.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Random.h"
#include "engine/core/Screen.h"

engine::Vector3 GenericUtils::RandomVector3(float min, float max) {
  float x = engine::Random::Range(min, max);
  float y = engine::Random::Range(min, max);
  float z = engine::Random::Range(min, max);
  return {x, y, z};
}

engine::Vector2 GenericUtils::RandomVector2(float min, float max) {
  float x = engine::Random::Range(min, max);
  float y = engine::Random::Range(min, max);
  return {x, y};
}

int GenericUtils::MidRound(float fVal) { return static_cast<int>(std::lround(static_cast<double>(fVal))); }

std::string GenericUtils::ToSnakeCase(const std::string& str) {
  // Matching has to precede the lowering below, which erases the case boundaries. A run of
  // capitals is not split: "myHTTPServer" gives "my_httpserver".
  std::string out = SnakeCaseRegex.Replace(str, [](const engine::Regex::Match& m) {
    std::string pair(m.groups[0].value_or(""));
    return pair.substr(0, 1) + "_" + pair.substr(1);
  });
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int GenericUtils::mod(int x, int m) {
  if (m == 0) return 0;
  // The first remainder takes the sign of x; adding m and reducing again makes it non-negative for
  // positive m: -7 mod 3 goes -1, 2, 2.
  int64_t r = (static_cast<int64_t>(x) % m + m) % m;  // 64-bit: no overflow for any x and m
  return static_cast<int>(r);
}

float GenericUtils::fmod(float a, float b) {
  float r = a - std::trunc(a / b) * b;
  return r < 0 ? r + b : r;
}

engine::Vector2 GenericUtils::ToCanvasPosition(engine::Vector3 worldPos, const engine::Camera* camera,
                                               engine::Vector2 canvasSize) {
  engine::Vector3 screen =
      camera ? camera->WorldToScreenPoint(worldPos) : engine::Camera::DefaultWorldToScreen(worldPos);
  float vx = screen.x / static_cast<float>(engine::Screen::width);
  float vy = screen.y / static_cast<float>(engine::Screen::height);
  // Subtracting half the canvas moves the origin to its centre: on an 800-wide canvas, vx 0.75
  // gives 600 - 400 = 200.
  return {vx * canvasSize.x - canvasSize.x * 0.5f, vy * canvasSize.y - canvasSize.y * 0.5f};
}
