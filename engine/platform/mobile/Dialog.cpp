#include "engine/platform/mobile/Dialog.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
const Color kInk = Color::FromBytes(40, 36, 48);

GameObject* MakeRect(Transform* parent, const std::string& name, Vector2 position, Vector2 size) {
  GameObject* go = GameObject::Create(name, parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return go;
}
}  // namespace

GameObject* ServiceDialog::MakeOverlay(const std::string& name, int sortingOrder) {
  GameObject* root = GameObject::Create(name);
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  GameObject* backdrop = GameObject::Create("Backdrop", root->transform());
  backdrop->AddComponent<RectTransform>()->Stretch();
  backdrop->AddComponent<Image>()->color = Color{0, 0, 0, 0.55f};
  return root;
}

GameObject* ServiceDialog::MakePanel(Transform* parent, const std::string& name, Vector2 position, Vector2 size) {
  GameObject* panel = MakeRect(parent, name, position, size);
  panel->AddComponent<Image>()->color = Color::FromBytes(250, 248, 244);
  return panel;
}

Text* ServiceDialog::MakeLabel(Transform* parent, const std::string& name, const std::string& text, Vector2 position,
                               Vector2 size, float fontSize, const FontPtr& font) {
  auto* label = MakeRect(parent, name, position, size)->AddComponent<Text>();
  label->text = text;
  label->font = font;
  label->fontSize = fontSize;
  label->alignment = TextAlignment::Center;
  label->color = kInk;
  label->raycastTarget = false;
  return label;
}

Button* ServiceDialog::MakeButton(Transform* parent, const std::string& name, const std::string& caption,
                                  Vector2 position, Vector2 size, const FontPtr& font, std::function<void()> onClick) {
  GameObject* go = MakeRect(parent, name, position, size);
  auto* bg = go->AddComponent<Image>();
  bg->color = Color::FromBytes(214, 226, 242);
  auto* button = go->AddComponent<Button>();
  button->targetGraphic = bg;
  button->onClick.Connect(button, std::move(onClick));
  MakeLabel(go->transform(), "Text", caption, {0, 0}, size, 40, font);
  return button;
}

}  // namespace engine
