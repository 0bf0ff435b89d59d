#pragma once
// A headless engine with a camera and a screen-space canvas, plain-colour sprites made in code
// and pixel reads of the drawn frame in world units.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Camera.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

/// A named sprite of one colour, made in code (size x size units).
inline engine::SpritePtr SolidSprite(engine::Color32 c, const std::string& name, int size = 8) {
  auto tex = std::make_shared<engine::Texture2D>(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) tex->SetPixel(x, y, c);
  tex->Apply();
  auto s = engine::Sprite::Create(tex, engine::Rect{0, 0, float(size), float(size)});
  s->name = name;
  return s;
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<engine::testing::Harness>();
    cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform()->localPosition = {0, 0, -10};
    camera = cameraObject->AddComponent<engine::Camera>();
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
  }
  void TearDown() override {
    h.reset();
    engine::Screen::Reset();
    engine::Time::Reset();
  }
  /// A UI element of a size centred at a world position.
  engine::GameObject* Element(const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                              engine::Transform* parent = nullptr) {
    engine::GameObject* go = engine::GameObject::Create(name, parent ? parent : canvas->transform());
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
  }
  /// A plain-colour image element.
  engine::Image* MakeImage(const std::string& name, engine::Vector2 pos, engine::Vector2 size, engine::Color color,
                           engine::Transform* parent = nullptr) {
    auto* image = Element(name, pos, size, parent)->AddComponent<engine::Image>();
    image->color = color;
    return image;
  }
  /// The drawn frame.
  std::shared_ptr<engine::Texture2D> Frame() { return h->renderer().ReadPixels(); }
  /// The pixel of a world position in a 1080 x 1920 frame.
  static engine::Color32 At(const engine::Texture2D& t, float x, float y) {
    return t.GetPixel(int(540 + x), int(960 + y));
  }

  std::unique_ptr<engine::testing::Harness> h;
  engine::GameObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;
  engine::GameObject* canvas = nullptr;
};
