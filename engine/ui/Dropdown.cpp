/*
 * Keeps a chosen index over a list of options, mirrors it in a caption, and builds a temporary
 * popup to choose from. Changes to the value go through Set, which refreshes the caption before
 * listeners hear of it. Show builds the popup under the root canvas rather than under the control,
 * and list_ refers to it while it is open. The popup's buttons call back into Hide and value(int),
 * so the list exists only between Show and Hide.
 */
#include "engine/ui/Dropdown.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Dropdown::value(int v) { Set(v, true); }

void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::Set(int v, bool notify) {
  if (options.empty() || v == value_) return;
  // With three options, a request for 7 stores 2. The value and caption are updated before the
  // signal, so a listener that reads value() sees the new choice.
  value_ = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (auto& t : texts) options.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

// Resets the index without raising onValueChanged.
void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // An index with no option behind it, as after ClearOptions, gives null, which blanks the
  // caption.
  const OptionData* o =
      value_ >= 0 && value_ < static_cast<int>(options.size()) ? &options[static_cast<size_t>(value_)] : nullptr;
  if (Text* t = captionText.get()) t->text = o ? o->text : "";
  if (Image* i = captionImage.get()) {
    i->sprite = o ? o->image : nullptr;
    // An Image without a sprite serves below as a plain coloured rectangle, so the caption's image
    // is switched off when the option has no picture.
    i->SetEnabled(i->sprite != nullptr);
  }
}

bool Dropdown::expanded() const { return static_cast<bool>(list_); }

void Dropdown::OnPointerClick() {
  if (IsInteractable()) Show();
}

void Dropdown::Start() { RefreshShownValue(); }

// The popup is not a child of this object, so it would stay on screen if it were not closed here.
void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

void Dropdown::Show() {
  if (list_ || options.empty()) return;
  Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
  // Climbs past nested canvases so that the popup is measured against the outermost one. The
  // search resumes from the parent so that it moves on from the canvas just rejected.
  while (canvas && !canvas->isRootCanvas()) {
    Transform* p = canvas->transform()->parent();
    canvas = p ? p->gameObject()->GetComponentInParent<Canvas>() : nullptr;
  }
  if (!canvas) return;
  // The button callbacks hold this reference and check it, since the dropdown may be gone when
  // they run.
  Ref<Dropdown> self(this);
  GameObject* root = GameObject::Create("Dropdown List", canvas->transform());
  root->AddComponent<RectTransform>()->Stretch();
  auto* rootCanvas = root->AddComponent<Canvas>();
  // Without the override this nested canvas would draw at its parent's order and could be covered
  // by other canvases.
  rootCanvas->overrideSorting = true;
  rootCanvas->sortingOrder = 30000;
  list_ = root;

  // A press anywhere outside the list closes it.
  GameObject* blocker = GameObject::Create("Blocker", root->transform());
  // Created before the panel, the blocker is an earlier sibling and lies behind the items. Its
  // image is transparent but still gives the hit test a Graphic to find.
  blocker->AddComponent<RectTransform>()->Stretch();
  blocker->AddComponent<Image>()->color = Color{0, 0, 0, 0};
  blocker->AddComponent<Button>()->onClick.Connect(this, [self] {
    if (Dropdown* d = self.get()) d->Hide();
  });

  // The list below the control (above it when there is no room below).
  Vector3 corners[4];
  gameObject()->GetComponent<RectTransform>()->GetWorldCorners(corners);
  Vector3 local0 = canvas->transform()->InverseTransformPoint(corners[0]);
  Vector3 local1 = canvas->transform()->InverseTransformPoint(corners[1]);
  float width = corners[3].x - corners[0].x;
  float height = itemHeight * static_cast<float>(options.size());
  Rect area = canvas->gameObject()->GetComponent<RectTransform>()->rect();
  // Corner 0 is the control's lower left and corner 1 its upper left. With items 90 high, a
  // control bottom at -600 and an area bottom at -960, three options reach -870 and fit below;
  // five would reach -1050, so they open above.
  bool below = local0.y - height >= area.yMin();
  GameObject* panel = GameObject::Create("Content", root->transform());
  auto* prt = panel->AddComponent<RectTransform>();
  // The pivot sits on the edge touching the control, so the panel grows away from it.
  prt->pivot = {0, below ? 1.0f : 0.0f};
  prt->sizeDelta = {width, height};
  prt->anchoredPosition = {local0.x, below ? local0.y : local1.y};
  panel->AddComponent<Image>()->color = Color{0.96f, 0.96f, 0.96f, 1};

  Text* caption = captionText.get();
  float fontSize = itemFontSize > 0 ? itemFontSize : caption ? caption->fontSize : 40;
  for (size_t i = 0; i < options.size(); ++i) {
    GameObject* item = GameObject::Create("Item " + std::to_string(i) + ": " + options[i].text, panel->transform());
    auto* irt = item->AddComponent<RectTransform>();
    // Anchored along the panel's top edge at full width, so a width delta of 0 matches the panel.
    // Item 2 at height 90 has its top at -180.
    irt->anchorMin = {0, 1}, irt->anchorMax = {1, 1}, irt->pivot = {0.5f, 1};
    irt->sizeDelta = {0, itemHeight};
    irt->anchoredPosition = {0, -itemHeight * static_cast<float>(i)};
    auto* bg = item->AddComponent<Image>();
    bg->color = static_cast<int>(i) == value_ ? Color{0.78f, 0.86f, 1, 1} : Color{1, 1, 1, 1};
    int index = static_cast<int>(i);
    item->AddComponent<Button>()->onClick.Connect(this, [self, index] {
      if (Dropdown* d = self.get()) {
        // Closing comes first, so a listener of onValueChanged finds expanded() false and can open
        // the list again.
        d->Hide();
        d->value(index);
      }
    });
    GameObject* label = GameObject::Create("Item Label", item->transform());
    auto* lrt = label->AddComponent<RectTransform>();
    lrt->Stretch();
    lrt->SetOffsetMin({20, 0});
    auto* t = label->AddComponent<Text>();
    t->text = options[i].text;
    t->fontSize = fontSize;
    t->alignment = TextAlignment::Left;
    t->color = caption ? caption->color : Color::black();
    if (caption) t->font = caption->font;
  }
  // Lays out the new elements now instead of at the event system's next pass.
  RectTransform::ApplyAll();
}

void Dropdown::Hide() {
  if (GameObject* l = list_.get()) {
    // Deactivating takes the list out of the hit test at once, whenever the destruction itself
    // takes place. Calling Hide on a closed list does nothing.
    l->SetActive(false);
    Destroy(l);
  }
  list_ = nullptr;
}

}  // namespace engine
