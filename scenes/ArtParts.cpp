/*
 * Fits caption fonts to a width and dresses buttons in a coloured face. StyleButton attaches a
 * FitWidth to the caption, which then checks its text in each late update and resizes only when
 * that has changed.
 */
#include "scenes/ArtParts.h"

#include <algorithm>

#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace scenes {

void FitWidth::Start() {
  label_ = gameObject()->GetComponent<Text>();
  Fit();
}

void FitWidth::LateUpdate() { Fit(); }

void FitWidth::Fit() {
  Text* label = label_.get();
  if (!label) return;
  // Kept once, before any shrinking, so later fits do not compound.
  if (!haveBase_) {
    baseSize_ = label->fontSize;
    haveBase_ = true;
  }
  if (label->text == fitted_) return;
  fitted_ = label->text;
  // Measuring starts from the full size, so a shorter text can grow back.
  label->fontSize = baseSize_;
  float box = width > 0 ? width : label->rectTransform()->rect().width;
  float need = label->preferredWidth();
  // Base size 50, box 344 and need 430 give 40.
  if (need > box && need > 0) label->fontSize = std::max(1.0f, baseSize_ * box / need);
}

void StyleButton(Button* button, ButtonFace face) {
  if (!button) return;
  // Indexed by ButtonFace, like captions below, so both must follow the enum's order.
  static const char* kFiles[] = {"art/button_gold.svg", "art/button_pink.svg", "art/button_blue.svg",
                                 "art/button_plum.svg"};
  static const Color kInk = Color::FromBytes(59, 31, 43);
  const Color captions[] = {kInk, Color::white(), Color::white(), Color::FromBytes(255, 226, 150)};
  int k = static_cast<int>(face);
  if (auto* image = button->gameObject()->GetComponent<Image>()) {
    image->sprite = Sprite::Find(kFiles[k]);
    image->color = Color::white();
  }
  if (Transform* caption = button->transform()->Find("Text")) {
    if (auto* text = caption->gameObject()->GetComponent<Text>()) text->color = captions[k];
    // A caption that already has a FitWidth keeps its own width.
    if (!caption->gameObject()->GetComponent<FitWidth>()) {
      auto* fit = caption->gameObject()->AddComponent<FitWidth>();
      fit->width = button->gameObject()->GetComponent<RectTransform>()->rect().width * 0.86f;
    }
  }
}

}  // namespace scenes
