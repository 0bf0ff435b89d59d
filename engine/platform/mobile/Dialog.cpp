#include "engine/platform/mobile/Dialog.h"

#include <cstdio>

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

DialogSkin& Skin() {
  static DialogSkin skin;
  return skin;
}
}  // namespace

std::string DefaultDialogWord(DialogWord word, const std::string& subject) {
  switch (word) {
    case DialogWord::PurchaseHeading: return "Confirm your purchase";
    case DialogWord::PurchaseConfirm: return "Buy";
    case DialogWord::Cancel: return "Cancel";
    case DialogWord::Close: return "Close";
    case DialogWord::LeaderboardHeading: return subject;
    case DialogWord::LeaderboardEmpty: return "No scores yet";
    case DialogWord::ShareSaved: return "Picture saved";
    case DialogWord::ShareNoPicture: return "Shared without a picture";
    case DialogWord::ShareOpenFolder: return "Open folder";
  }
  return subject;
}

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

void ServiceDialog::SetSkin(DialogSkin skin) { Skin() = std::move(skin); }

GameObject* ServiceDialog::Card(Transform* parent, const DialogCard& card) {
  if (Skin().card)
    if (GameObject* made = Skin().card(parent, card)) return made;
  GameObject* panel = MakePanel(parent, card.name, card.position, card.size);
  MakeLabel(panel->transform(), card.headingName, card.heading, {0, card.size.y / 2 - card.headingBand / 2},
            {card.size.x - 60, 100}, 56, card.font);
  return panel;
}

Text* ServiceDialog::Label(Transform* parent, const std::string& name, const std::string& text, Vector2 position,
                           Vector2 size, float fontSize, DialogLabelRole role, const FontPtr& font) {
  if (Skin().label)
    if (Text* made = Skin().label(parent, name, text, position, size, fontSize, role)) return made;
  return MakeLabel(parent, name, text, position, size, fontSize, font);
}

Button* ServiceDialog::Action(Transform* parent, const std::string& name, const std::string& caption, Vector2 position,
                              Vector2 size, DialogButtonRole role, std::function<void()> onClick, const FontPtr& font) {
  if (Skin().button)
    if (Button* made = Skin().button(parent, name, caption, position, size, role, onClick)) return made;
  return MakeButton(parent, name, caption, position, size, font, std::move(onClick));
}

std::string ServiceDialog::Word(DialogWord word, const std::string& subject) {
  if (Skin().word)
    if (std::string said = Skin().word(word, subject); !said.empty()) return said;
  return DefaultDialogWord(word, subject);
}

std::string ServiceDialog::Date(const DateTime& when) {
  if (Skin().date)
    if (std::string said = Skin().date(when); !said.empty()) return said;
  CalendarDay day = when.LocalDay();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

std::string ServiceDialog::Language() { return Skin().language ? Skin().language() : std::string(); }

}  // namespace engine
