#pragma once
// A headless engine with one screen-space canvas, and helpers that build UI elements on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/testing/Harness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<engine::testing::Harness>();
    canvasObject = engine::GameObject::Create("Canvas");
    canvasObject->AddComponent<engine::RectTransform>();
    canvasObject->AddComponent<engine::Canvas>();
  }
  void TearDown() override { h.reset(); }

  /// An element of a size at a position (units from the canvas centre).
  engine::GameObject* Element(const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                              engine::Transform* parent = nullptr) {
    engine::GameObject* go = engine::GameObject::Create(name, parent ? parent : canvasObject->transform());
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
  }
  /// A button (image plus Button) of a size at a position.
  template <class B = engine::Button>
  B* MakeButton(const std::string& name, engine::Vector2 pos, engine::Vector2 size = {200, 100}) {
    engine::GameObject* go = Element(name, pos, size);
    go->AddComponent<engine::Image>();
    return go->AddComponent<B>();
  }
  /// A label with a text in the default font.
  engine::Text* MakeLabel(const std::string& text, float size = 40) {
    engine::GameObject* go = Element("Label" + std::to_string(labels++), {0, 0}, {1000, 400});
    auto* t = go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    return t;
  }
  engine::GameObject* selected() const {
    engine::EventSystem* es = engine::EventSystem::current();
    return es ? es->currentSelectedGameObject() : nullptr;
  }

  std::unique_ptr<engine::testing::Harness> h;
  engine::GameObject* canvasObject = nullptr;
  int labels = 0;
};
