/*
 * Creates the basic scene and UI objects in code: each function makes a game object, adds its
 * components and returns the part the caller goes on setting up. The UI builders stack on one
 * another: an image or label starts as a MakeRect rectangle, and a button is an image with a label
 * as its child. Nothing is kept between calls, so any number of objects may be built in any order.
 */
#include "scenes/Build.h"

using namespace engine;

namespace scenes {

Camera* MakeCamera(Color background) {
  GameObject* go = GameObject::Create("Main Camera");
  go->tag = "MainCamera";
  go->transform()->localPosition = {0, 0, -10};
  auto* cam = go->AddComponent<Camera>();
  cam->backgroundColor = background;
  return cam;
}

GameObject* MakeCanvas(const std::string& name, int sortingOrder, Transform* parent) {
  GameObject* go = GameObject::Create(name, parent);
  go->AddComponent<RectTransform>();
  auto* canvas = go->AddComponent<Canvas>();
  canvas->sortingOrder = sortingOrder;
  // Set just for a canvas under a parent, so that its own sortingOrder counts there; one made
  // without a parent keeps the default.
  if (parent) canvas->overrideSorting = true;
  return go;
}

GameObject* MakeRect(Transform* parent, const std::string& name, Vector2 position, Vector2 size) {
  GameObject* go = GameObject::Create(name, parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return go;
}

GameObject* MakeStretched(Transform* parent, const std::string& name) {
  GameObject* go = GameObject::Create(name, parent);
  go->AddComponent<RectTransform>()->Stretch();
  return go;
}

Image* MakeImage(Transform* parent, const std::string& name, Vector2 position, Vector2 size, Color color,
                 const std::string& sprite) {
  GameObject* go = MakeRect(parent, name, position, size);
  auto* img = go->AddComponent<Image>();
  img->color = color;
  // Without a sprite name the image stays a plain rectangle of its colour.
  if (!sprite.empty()) img->sprite = Sprite::Find(sprite);
  return img;
}

Text* MakeLabel(Transform* parent, const std::string& name, const std::string& text, Vector2 position, Vector2 size,
                float fontSize, TextAlignment alignment, Color color) {
  GameObject* go = MakeRect(parent, name, position, size);
  auto* label = go->AddComponent<Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->alignment = alignment;
  label->color = color;
  // A label takes no touches, so a tap on a button's caption reaches the button behind it.
  label->raycastTarget = false;
  return label;
}

Button* MakeButton(Transform* parent, const std::string& name, const std::string& tag, const std::string& caption,
                   Vector2 position, Vector2 size, Color color, float fontSize) {
  Image* bg = MakeImage(parent, name, position, size, color);
  bg->gameObject()->tag = tag;
  auto* button = bg->gameObject()->AddComponent<Button>();
  button->targetGraphic = bg;
  MakeLabel(bg->transform(), "Text", caption, {0, 0}, size, fontSize, TextAlignment::Center,
            Color::FromBytes(60, 30, 40));
  return button;
}

}  // namespace scenes
