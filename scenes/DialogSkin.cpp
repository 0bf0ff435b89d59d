// The phone's own screens as the game draws them (the purchase sheet, the leaderboard, the review
// prompt and the share notice of the mobile services): the game's banded cards, button faces and
// fonts, and their words in the player's language (the scenes' own text table and the system texts).
#include <sstream>

#include "core/StartUp.h"
#include "engine/platform/mobile/Dialog.h"
#include "engine/render/Sprite.h"
#include "scenes/ArtParts.h"
#include "scenes/Build.h"
#include "scenes/Cards.h"
#include "scenes/Scenes.h"
#include "screens/FontAssetArray.h"
#include "story/ScriptData.h"

using namespace engine;

namespace scenes {
namespace {

const Color kInk = Color::FromBytes(59, 31, 43);
const Color kDeepRose = Color::FromBytes(212, 64, 108);
const Color kSoftInk = Color::FromBytes(120, 82, 96);
const Color kGold = Color::FromBytes(255, 200, 60);

// Font styles of the font table.
enum Style { kBody = 0, kButton = 1, kHeading = 2 };

const char* const kColumns[] = {"ja", "en", "zh-Hant", "zh-Hans", "ko", "fr"};

const char* Column() { return kColumns[CurrentLanguageColumn()]; }

// A word of the scenes' own table in the player's language.
std::string Said(const char* key) {
  static const bool filled = (SceneTextCV::Init(), true);
  (void)filled;
  return SceneTextCV::Get(key);
}

// The card of each dialog and the height of its rose band (in the card's units).
struct CardArt {
  const char* art;
  float band;
};
CardArt ArtOf(DialogKind kind) {
  switch (kind) {
    case DialogKind::Purchase: return {"card_dialog", 134};
    case DialogKind::Leaderboard: return {"card_leaderboard", 154};
    case DialogKind::Review: return {"card_review", 134};
    case DialogKind::ShareNotice: return {"card_notice", 100};
  }
  return {"card_dialog", 134};
}

// A label in the font of its style and the player's language.
Text* Styled(Text* label, Style style) {
  if (StartUp::FtC)
    label->gameObject()->AddComponent<AutoFontSetting>()->Font_no = style;
  else
    label->font = Font::ForLanguage(CurrentLanguageColumn(), style != kBody);
  return label;
}

GameObject* Card(Transform* parent, const DialogCard& c) {
  CardArt art = ArtOf(c.kind);
  Image* card = MakeCard(parent, c.name, c.position, c.size, art.art);
  // The art's rose band runs from 4 units below the card's top edge.
  Text* heading =
      MakeLabel(card->transform(), c.headingName, c.heading, {-6, c.size.y / 2 - 4 - art.band / 2},
                {c.size.x - 140, art.band - 36}, art.band > 120 ? 60 : 40, TextAlignment::Center, Color::white());
  heading->raycastTarget = false;
  Styled(heading, kHeading)->gameObject()->AddComponent<FitWidth>();
  return card->gameObject();
}

Text* Label(Transform* parent, const std::string& name, const std::string& text, Vector2 position, Vector2 size,
            float fontSize, DialogLabelRole role) {
  Color color = role == DialogLabelRole::Figure ? kDeepRose : role == DialogLabelRole::Detail ? kSoftInk : kInk;
  Text* label = MakeLabel(parent, name, text, position, size, fontSize, TextAlignment::Center, color);
  label->raycastTarget = false;
  Styled(label, role == DialogLabelRole::Figure ? kButton : kBody);
  // A message may run to several lines; figures and details stay on one.
  if (role == DialogLabelRole::Body)
    label->gameObject()->AddComponent<WrapToWidth>();
  else
    label->gameObject()->AddComponent<FitWidth>();
  return label;
}

Button* Action(Transform* parent, const std::string& name, const std::string& caption, Vector2 position, Vector2 size,
               DialogButtonRole role, std::function<void()> onClick) {
  Button* button =
      MakeButton(parent, name, "Untagged", caption, position, size, Color::white(), size.y > 110 ? 46 : 40);
  Transform* text = button->transform()->Find("Text");
  if (role == DialogButtonRole::Choice) {
    // A choice among equals (a rating's star) is its picture, drawn in gold.
    if (auto* face = button->gameObject()->GetComponent<Image>()) {
      face->sprite = Sprite::Find("art/star.svg");
      face->color = kGold;
    }
    if (text) text->gameObject()->SetActive(false);
  } else {
    if (text) Styled(text->gameObject()->GetComponent<Text>(), kButton);
    StyleButton(button, role == DialogButtonRole::Confirm ? ButtonFace::Pink : ButtonFace::Gold);
  }
  button->onClick.Connect(button, std::move(onClick));
  return button;
}

std::string Word(DialogWord word, const std::string& /*subject*/) {
  switch (word) {
    case DialogWord::PurchaseHeading: return Said("purchaseHeading");
    case DialogWord::PurchaseConfirm: return ScriptDataSystemCV::Get("sys01");
    case DialogWord::Cancel: return ScriptDataSystemCV::Get("sys46");
    case DialogWord::Close: return Said("close");
    case DialogWord::LeaderboardHeading: return Said("leaderboardHeading");
    case DialogWord::LeaderboardEmpty: return Said("leaderboardEmpty");
    case DialogWord::ShareSaved: return Said("shareSaved");
    case DialogWord::ShareNoPicture: return Said("shareNoPicture");
    case DialogWord::ShareOpenFolder: return Said("shareOpenFolder");
  }
  return "";
}

// The day in the pattern of the player's language.
std::string Date(const DateTime& when) {
  std::string pattern = Said("date");
  if (pattern.empty()) return "";
  CalendarDay day = when.LocalDay();
  auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  // The month's short name, for the patterns that write it (the table's words, space-separated).
  std::string month;
  std::istringstream months(Said("months"));
  for (int m = 1; m <= day.month && months >> month;) ++m;
  const std::pair<const char*, std::string> fields[] = {{"{Y}", std::to_string(day.year)},  {"{MM}", two(day.month)},
                                                        {"{M}", std::to_string(day.month)}, {"{DD}", two(day.day)},
                                                        {"{D}", std::to_string(day.day)},   {"{Mon}", month}};
  for (const auto& [field, value] : fields)
    for (size_t at = pattern.find(field); at != std::string::npos; at = pattern.find(field, at + value.size()))
      pattern.replace(at, std::string(field).size(), value);
  return pattern;
}

}  // namespace

void RegisterDialogSkin() {
  DialogSkin skin;
  skin.card = Card;
  skin.label = Label;
  skin.button = Action;
  skin.word = Word;
  skin.date = Date;
  skin.language = [] { return std::string(Column()); };
  ServiceDialog::SetSkin(std::move(skin));
}

}  // namespace scenes
