// The title scene and the logo scene with its hidden tuning panel.
#include <nlohmann/json.hpp>

#include "battle/Fighters.h"
#include "battle/HelpSc.h"
#include "core/AudioControllor.h"
#include "core/StartUp.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/mobile/Review.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/BackKey.h"
#include "scenes/ArtParts.h"
#include "scenes/Build.h"
#include "scenes/Cards.h"
#include "scenes/Figures.h"
#include "scenes/Scenes.h"
#include "screens/FontAssetArray.h"
#include "screens/LogoSc.h"
#include "screens/SceneComponents.h"
#include "screens/TitleSc.h"
#include "story/ScriptData.h"
#include "story/StringSet.h"
#include "ui/FlipAnimation.h"
#include "ui/UIMeshEffects.h"

using namespace engine;

namespace scenes {
namespace {

const Color kInk = Color::FromBytes(59, 31, 43);
const Color kPaper = Color::FromBytes(255, 240, 232);
const Color kRose = Color::FromBytes(255, 122, 162);
const Color kGold = Color::FromBytes(255, 210, 90);
const Color kDeepRose = Color::FromBytes(212, 64, 108);
const Color kRuleGold = Color::FromBytes(242, 193, 78);

// The how-to-play card's rows: their height and the width of their texts.
constexpr float kHelpRowHeight = 340;
constexpr float kHelpTextWidth = 580;

// Font styles of the font table.
enum Style { kBody = 0, kButton = 1, kHeading = 2, kNote = 3 };

// A label that takes the font and spacings of its style in the current language. Labels do not
// wrap: a text longer than its box in some language is set smaller until it fits (the fitting
// starts after the font chooser of the same object: components start in creation order).
Text* Localized(Text* label, Style style) {
  label->gameObject()->AddComponent<AutoFontSetting>()->Font_no = style;
  label->gameObject()->AddComponent<FitWidth>();
  return label;
}

// A label showing the system text of a key.
Text* ShowText(Text* label, const std::string& key, Style style) {
  label->gameObject()->AddComponent<StringSet>()->ID_Name = key;
  return Localized(label, style);
}

// A label showing a system text.
Text* TextLabel(Transform* parent, const std::string& name, const std::string& key, Vector2 position, Vector2 size,
                float fontSize, Style style, Color color = kInk) {
  return ShowText(MakeLabel(parent, name, "", position, size, fontSize, TextAlignment::Center, color), key, style);
}

// A button whose caption is a system text.
Button* TextButton(Transform* parent, const std::string& name, const std::string& tag, const std::string& key,
                   Vector2 position, Vector2 size, Color color, float fontSize = 48) {
  Button* button = MakeButton(parent, name, tag, "", position, size, color, fontSize);
  if (Transform* caption = button->transform()->Find("Text"))
    ShowText(caption->gameObject()->GetComponent<Text>(), key, kButton);
  StyleButton(button, color == kRose ? ButtonFace::Pink : ButtonFace::Gold);
  return button;
}

// A button that is a picture.
Button* IconButton(Transform* parent, const std::string& name, const std::string& tag, const std::string& sprite,
                   Vector2 position, Vector2 size) {
  Image* icon = MakeImage(parent, name, position, size, Color::white(), sprite);
  icon->gameObject()->tag = tag;
  auto* button = icon->gameObject()->AddComponent<Button>();
  button->targetGraphic = icon;
  return button;
}

// A hidden full-screen panel: a dimmed backdrop that takes presses and a card.
GameObject* MakePanel(Transform* parent, const std::string& name, Vector2 cardSize, const std::string& art,
                      Transform*& card) {
  GameObject* panel = MakeStretched(parent, name);
  panel->AddComponent<Image>()->color = Color{0.1f, 0.05f, 0.08f, 0.6f};
  card = MakeCard(panel->transform(), "Card", {0, 0}, cardSize, art)->transform();
  // The back key closes it as a press beside the card does.
  panel->AddComponent<BackKey>()->tapAt = {0, 900};
  panel->SetActive(false);
  return panel;
}

struct Links {
  std::string mail, social, store;
};

// The addresses the title opens, from assets/title/links.json.
Links ReadLinks() {
  Links links;
  std::string path = Application::assetPath() + "/title/links.json";
  auto text = ReadFileBounded(path, 64 * 1024);
  auto j = text ? ParseJson(*text, path) : nlohmann::json();
  if (!j.is_object()) {
    Log::Error("TitleScene: cannot read " + path);
    return links;
  }
  auto get = [&j](const char* key) { return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : ""; };
  links.mail = get("mail");
  links.social = get("social");
  links.store = get("store");
  return links;
}

// A label of several lines showing a system text, broken to its box's width in each language
// (the breaking follows the language's font, and the fitting follows the breaking).
Text* WrappedText(Transform* parent, const std::string& name, const std::string& key, Vector2 position, Vector2 size,
                  float fontSize, Style style, Color color) {
  Text* label = MakeLabel(parent, name, "", position, size, fontSize, TextAlignment::TopLeft, color);
  label->gameObject()->AddComponent<StringSet>()->ID_Name = key;
  label->gameObject()->AddComponent<AutoFontSetting>()->Font_no = style;
  label->gameObject()->AddComponent<WrapToWidth>();
  label->gameObject()->AddComponent<FitWidth>();
  return label;
}

// How to play: one row per move (the slap, the guard, the stun and the rush), each with its
// picture, what to do and a tip under it, and the note about continues at the foot.
GameObject* BuildHelpPanel(Transform* parent) {
  Transform* card = nullptr;
  GameObject* panel = MakePanel(parent, "HelpPanel", {960, 1500}, "card_help", card);
  TextLabel(card, "HelpTitle", "sys11", {-6, 670}, {820, 110}, 72, kHeading, Color::white());
  const struct {
    const char* art;
    const char* line;
    const char* tip;
  } moves[] = {{"title/help_slap.svg", "sys15", "sys30"},
               {"title/help_guard.svg", "sys16", "sys33"},
               {"title/help_rush.svg", "sys31", "sys19"}};
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    const float top = 560.0f - static_cast<float>(i) * kHelpRowHeight;
    MakeImage(card, "HelpArt" + n, {-298, top - 150}, {300, 240}, Color::white(), moves[i].art)->raycastTarget = false;
    Text* line = WrappedText(card, "HelpLine" + n, moves[i].line, {150, top - 70}, {kHelpTextWidth, 140}, 38, kButton,
                             kDeepRose);
    Text* tip =
        WrappedText(card, "HelpTip" + n, moves[i].tip, {150, top - 230}, {kHelpTextWidth, 160}, 32, kBody, kInk);
    tip->gameObject()->AddComponent<FollowBelow>()->above = line;
    if (i < 2)
      MakeImage(card, "HelpRule" + n, {0, top - kHelpRowHeight + 8}, {820, 4}, kRuleGold)->raycastTarget = false;
  }
  TextLabel(card, "HelpCaution", "sys27", {0, -600}, {900, 160}, 28, kNote);
  return panel;
}

GameObject* BuildSubMenu(Transform* parent) {
  Transform* card = nullptr;
  GameObject* panel = MakePanel(parent, "SubMenuPanel", {760, 640}, "card_submenu", card);
  TextButton(card, "Language_BTN", "Language_BTN", "sys29", {0, 170}, {600, 130}, kGold);
  TextButton(card, "Qes_BTN", "Qes_BTN", "sys36", {0, 0}, {600, 130}, kGold);
  TextButton(card, "Tweet_BTN", "Tweet_BTN", "sys37", {0, -170}, {600, 130}, kGold);
  return panel;
}

// A language's name as that language writes it, in that language's font: the system text of the
// key in the language's own column, so that each choice reads to the one who speaks it whatever
// language is shown now.
class OwnLanguageName : public Component {
 public:
  std::string key;
  int language = 1;
  int style = kButton;
  void Start() override {
    Text* label = gameObject()->GetComponent<Text>();
    if (!label) return;
    ScriptDataSystemCV::Init();
    if (int row = FindSystemRow(key); row >= 0)
      label->text = ScriptDataSystemCV::ScData[static_cast<size_t>(row)].ScriptBody[static_cast<size_t>(language)];
    auto* fonts = StartUp::FtC ? StartUp::FtC->GetComponent<FontAssetArray>() : nullptr;
    if (const FontAssetSet* set = fonts ? fonts->Entry(style, language) : nullptr) {
      label->font = set->FontAssetData;
      label->characterSpacing = set->SpacingOpt_Character;
      label->wordSpacing = set->SpacingOpt_Word;
    }
  }
};

GameObject* BuildLanguageMenu(Transform* parent) {
  Transform* card = nullptr;
  GameObject* panel = MakePanel(parent, "LanguagePanel", {760, 1180}, "card_language", card);
  TextLabel(card, "LanguageTitle", "sys29", {-6, 512}, {660, 110}, 64, kHeading, Color::white());
  // Button n chooses language n: Japanese, English, traditional and simplified Chinese, Korean, French.
  const char* keys[] = {"sys21", "sys22", "sys24", "sys23", "sys25", "sys26"};
  // The language shown now is the rose one.
  PublicValeSc* state = GlobalState();
  const int current = state ? state->LanguageColumn() : -1;
  for (int n = 0; n < 6; ++n) {
    Button* button =
        MakeButton(card, "Lang_" + std::to_string(n), "Untagged", "", {0, 320.0f - n * 150}, {600, 124}, kGold, 44);
    if (Transform* caption = button->transform()->Find("Text")) {
      auto* name = caption->gameObject()->AddComponent<OwnLanguageName>();
      name->key = keys[n];
      name->language = n;
      caption->gameObject()->AddComponent<FitWidth>();
    }
    StyleButton(button, n == current ? ButtonFace::Pink : ButtonFace::Gold);
  }
  return panel;
}

// The title's living picture, drawn in the world under the menus: Velmora at golden hour, the
// five rivals peeking up behind the heroine (the Queen looming at the back). The title's clips
// move them as "Stage/...".
void BuildTitleStage(Transform* canvas) {
  GameObject* stage = GameObject::Create("Stage", canvas);
  GameObject* sky = GameObject::Create("Sky", stage->transform());
  auto* sr = sky->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Find("title/background.svg");
  sr->sortingOrder = -100;
  const struct {
    int who;
    float x, y, scale;
    int order;
  } people[] = {{kMagda, 0, 80, 0.4f, 0},      {kBruna, -250, -70, 0.36f, 10},  {kSabine, 250, -70, 0.36f, 20},
                {kDot, -440, -140, 0.36f, 30}, {kOdette, 440, -140, 0.36f, 40}, {kHeroine, 0, -90, 0.56f, 60}};
  for (const auto& p : people) {
    GameObject* go =
        GameObject::Create(p.who == kHeroine ? "Heroine" : "Rival" + std::to_string(p.who), stage->transform());
    go->transform()->localPosition = {p.x, p.y, 0};
    go->transform()->localScale = {p.scale, p.scale, 1};
    BuildFigure(go->transform(), p.who, p.order);
  }
}

// The title scene's own audio object (music piece 0 is the title's theme).
GameObject* MakeTitleAudio() {
  GameObject* go = GameObject::Create("TitleAudio");
  for (int i = 0; i < 4; ++i) go->AddComponent<AudioSource>();
  AddGameSounds(*go->AddComponent<AudioControllor>());
  return go;
}

void BuildTitle() {
  MakeCamera(kPaper);
  GameObject::Create("FrameRate")->AddComponent<FrameRateSetting>()->FrameRateCount = 60;

  GameObject* title = MakeCanvas("TitleCanvas", 0);
  Transform* root = title->transform();
  BuildTitleStage(root);
  GameObject* logo = MakeRect(root, "Logo", {0, 600}, {960, 420});
  logo->AddComponent<Image>()->sprite = Sprite::Find("title/logo.svg");
  logo->GetComponent<Image>()->raycastTarget = false;
  Text* name = TextLabel(logo->transform(), "TitleText", "title", {0, -5}, {760, 160}, 92, kHeading, Color::white());
  // The name shades from white into gold downwards; a star twinkles on the banner's corner.
  auto* shade = name->gameObject()->AddComponent<DirectionalGradation>();
  shade->color = {255, 200, 70, 255}, shade->angle = -90;
  Image* twinkle = MakeImage(logo->transform(), "Twinkle", {395, 115}, {120, 120}, Color::white());
  twinkle->raycastTarget = false;
  auto* flip = twinkle->gameObject()->AddComponent<FlipAnimImage>();
  flip->image = twinkle;
  for (int i = 0; i < 4; ++i) flip->sprites.push_back(Sprite::Find("ui/twinkle_" + std::to_string(i) + ".svg"));
  flip->secPerSpr = 0.15f;
  TextLabel(logo->transform(), "SubtitleText", "subtitle", {0, -250}, {900, 80}, 48, kHeading);

  GameObject* menu = MakeRect(root, "Menu", {0, -700}, {1080, 1920});
  Transform* m = menu->transform();
  TextButton(m, "Start_BTN", "Start_BTN", "start", {0, -420}, {640, 150}, kRose, 64);
  TextButton(m, "Buy_BTN", "Buy_BTN", "sys01", {-215, -600}, {410, 120}, kGold, 40);
  TextButton(m, "Help_BTN", "Help_BTN", "sys11", {215, -600}, {410, 120}, kGold, 40);
  IconButton(m, "Trophy_BTN", "Trophy_BTN", "title/trophy.svg", {-110, -780}, {130, 130});
  IconButton(m, "SubMenu", "SubMenu", "title/menu.svg", {110, -780}, {130, 130});
  MakeLabel(root, "Version", "v" + Application::version(), {430, -920}, {200, 50}, 28, TextAlignment::Right, kInk);

  GameObject* overlay = MakeCanvas("MenuCanvas", 5);
  GameObject* help = BuildHelpPanel(overlay->transform());
  GameObject* subMenu = BuildSubMenu(overlay->transform());
  GameObject* languages = BuildLanguageMenu(overlay->transform());

  auto* animator = title->AddComponent<Animator>();
  animator->controller = AnimationLibrary::Controller("Title");
  // The intro starts the title's music on the scene's own audio object, so that it ends with
  // the scene.
  title->AddComponent<::AnimationEvent>()->AdcObj = MakeTitleAudio();
  auto* sc = title->AddComponent<TitleSc>();
  sc->TitleDemo = AnimationLibrary::Clip("TitleDemo");
  sc->TitleFix = AnimationLibrary::Clip("TitleFix");
  sc->HelpObj = help;
  sc->LanguageObj = languages;
  sc->SubMenuObj = subMenu;
  Links links = ReadLinks();
  sc->MailAdress = links.mail;
  sc->SocialPageUrl = links.social;
  Review::SetStorePage(links.store);
  title->AddComponent<TitleDebug>();
}

// The tuning panel's rows: label index, caption and the tag of its buttons.
struct PanelRow {
  int label;
  const char* caption;
  const char* tag;
};
const PanelRow kPanelRows[] = {
    {0, "PlayerHP", "PlayeHp"},
    {1, "PlayerIconValue", "PlayerIconValue"},
    {2, "PlayerAttackPower", "PlayerAttack"},
    {3, "PlayerCriticalAdd", "PlayerCriticalAdd"},
    {4, "PlayerTurnSpeed", "PlayerTurnSpeed"},
    {5, "EnemyHP", "EnemyHp"},
    {6, "EnemyIconValue", "EnemyIconValue"},
    {7, "EnemyAttackPower", "EnemyAttack"},
    {8, "EnemyCriticalAdd", "EnemyCriticalAdd"},
    {9, "EnemyAttackValue", "EnemyAttackValue"},
    {10, "EnemyEscape", "EnemyEscape"},
    {12, "EnemyMissReverse", "EnemyMissRev"},
    {13, "EnemyFake", "EnemyFake"},
    {14, "EnemyCritical", "EnemyCritical"},
    {15, "EnemyTurnSpeed", "EnemyTurnSpeed"},
    {16, "DebugOn", "DebugMode"},
    {17, "limitAttackPow", "LimitAttackPower"},
    {18, "PiyoDamage", "PiyoDamage"},
};

GameObject* BuildTuningPanel(HelpSc& panel) {
  GameObject* canvas = MakeCanvas("TuningPanel", 20);
  Transform* root = canvas->transform();
  MakeStretched(root, "Backdrop")->AddComponent<Image>()->color = Color{1, 1, 1, 0.94f};
  panel.P_HP_Text.assign(HelpSc::kLabels, nullptr);
  float y = 820;
  for (const PanelRow& row : kPanelRows) {
    MakeLabel(root, std::string("Caption") + row.caption, row.caption, {-290, y}, {440, 80}, 34, TextAlignment::Left,
              kInk);
    panel.P_HP_Text[static_cast<size_t>(row.label)] =
        MakeLabel(root, "Value" + std::to_string(row.label), "", {90, y}, {220, 80}, 38, TextAlignment::Center, kInk);
    MakeButton(root, "PanelDown", row.tag, "-", {270, y}, {130, 76}, kGold, 44);
    MakeButton(root, "PanelUp", row.tag, "+", {420, y}, {130, 76}, kRose, 44);
    y -= 88;
  }
  // Label 11 belongs to no row.
  Text* unused = MakeLabel(root, "Value11", "", {90, y}, {220, 80}, 38);
  unused->gameObject()->SetActive(false);
  panel.P_HP_Text[11] = unused;
  MakeButton(root, "Exit", "Untagged", "EXIT", {0, -860}, {400, 110}, kGold, 48);
  return canvas;
}

void BuildLogo() {
  MakeCamera(kPaper);
  GameObject* canvas = MakeCanvas("LogoCanvas", 0);
  GameObject* logo = MakeStretched(canvas->transform(), "Logo");
  logo->AddComponent<FrameRateSetting>()->FrameRateCount = 60;
  GameObject* art = MakeRect(logo->transform(), "LogoArt", {0, 80}, {1080, 1080});
  MakeImage(art->transform(), "Mark", {0, 60}, {420, 420}, Color{1, 1, 1, 0}, "art/logo_mark.svg");
  MakeLabel(art->transform(), "Name", "Velmora", {0, -300}, {1000, 200}, 130, TextAlignment::Center,
            Color{kInk.r, kInk.g, kInk.b, 0});
  art->AddComponent<Animator>()->controller = AnimationLibrary::Controller("LogoScene");
  logo->AddComponent<LogoSc>();
  auto* panel = logo->AddComponent<HelpSc>();
  panel->Can = BuildTuningPanel(*panel);
  panel->Pl_O = "Heroine";
  panel->En_O = {"Rival1", "Rival2", "Rival3", "Rival4", "Rival5"};
}

}  // namespace

void RegisterTitleScenes() {
  SceneManager::Register("TitleScene", BuildTitle);
  SceneManager::Register("LogoScene", BuildLogo);
}

}  // namespace scenes
