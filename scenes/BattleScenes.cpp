// The battle scenes: camera, audio, HUD, the battle object and, when a battle is opened on its
// own, the persistent objects the start-up scene would have made.
#include "scenes/BattleScenes.h"

#include "battle/BattleCues.h"
#include "battle/BattleMain.h"
#include "battle/FighterTuning.h"
#include "battle/MotionFeel.h"
#include "battle/ShareButtons.h"
#include "core/AudioControllor.h"
#include "core/PublicValeSc.h"
#include "core/StartUp.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/ui/Font.h"
#include "scenes/ArtParts.h"
#include "scenes/Build.h"
#include "scenes/Scenes.h"
#include "story/ScriptData.h"

using engine::AnimationLibrary;
using engine::Animator;
using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::TextAlignment;
using engine::Transform;
using engine::Vector2;

namespace scenes {
namespace {

// Where the battle messages burst, and the box of their word: it lies within the light heart of
// every burst (a language's longer word is set smaller to fit its width).
const Vector2 kMessageAt{0, 470};
const Vector2 kMessageText{560, 160};

// A label whose text is a system text (or one of the scenes' marks), looked up again in the
// language of the run when the scene starts.
class BattleLabel : public engine::Component {
 public:
  std::string key;
  bool mark = false;
  void Start() override {
    auto* label = gameObject()->GetComponent<Text>();
    if (!label) return;
    if (mark) {
      SceneTextCV::Init();
      label->text = SceneTextCV::Get(key);
    } else {
      ScriptDataSystemCV::Init();
      label->text = ScriptDataSystemCV::Get(key);
    }
    label->font = engine::Font::ForLanguage(CurrentLanguageColumn(), true);
  }
};

// Puts the stage of a battle opened on its own into the global state.
class DirectStageSc : public engine::Component {
 public:
  int stage = 0;
  void Start() override {
    if (auto* pv = StartUp::PV ? StartUp::PV->GetComponent<PublicValeSc>() : nullptr) pv->StageCount = stage;
  }
};

Text* SystemLabel(Transform* parent, const std::string& name, const std::string& key, Vector2 at, Vector2 size,
                  float fontSize, Color color = Color::white(), TextAlignment align = TextAlignment::Center) {
  Text* label = MakeLabel(parent, name, "", at, size, fontSize, align, color);
  label->gameObject()->AddComponent<BattleLabel>()->key = key;
  label->gameObject()->AddComponent<FitWidth>();
  return label;
}

Animator* Animate(GameObject* go, const std::string& controller) {
  auto* a = go->AddComponent<Animator>();
  a->controller = AnimationLibrary::Controller(controller);
  return a;
}

// The persistent objects, made by a start-up component in this scene (without its logo).
void DirectStart(int stage) {
  GameObject* go = GameObject::Create("StartUp");
  auto* s = go->AddComponent<StartUp>();
  s->PublicV = "PublicValue";
  s->Fade = "FadeScreen";
  s->AudioC = "AudioC";
  s->PartC = "ParticleControllor";
  s->ScenarioC = "ScenarioControllor";
  s->FontData = "FontData";
  s->SpecialS = "SpecialServices";
  GameObject::Create("DirectStage")->AddComponent<DirectStageSc>()->stage = stage;
}

GameObject* MakeAudio() {
  GameObject* go = GameObject::Create("AudioControl");
  for (int i = 0; i < 4; ++i) go->AddComponent<engine::AudioSource>();
  auto* audio = go->AddComponent<AudioControllor>();
  AddGameSounds(*audio);
  // The battle plays its own music as piece 0.
  audio->BGM_Clip = {engine::AudioClip::Load("sound/bgm_battle.wav")};
  return go;
}

// A panel image (a picture drawn at the panel's size) that lets touches through.
Image* Panel(Transform* parent, const std::string& name, Vector2 at, Vector2 size, const std::string& art) {
  Image* image = MakeImage(parent, name, at, size, Color::white(), art);
  image->raycastTarget = false;
  return image;
}

// Lets a HUD object's clips play sounds on the battle's audio object.
void HearClips(GameObject* go, GameObject* audio) { go->AddComponent<::AnimationEvent>()->AdcObj = audio; }

ConsoleSc* MakeConsole(Transform* canvas, const std::string& name, float y, const std::string& controller,
                       const std::string& nameKey, const std::string& titleKey, GameObject* audio) {
  GameObject* console = MakeRect(canvas, name, {0, y}, {1040, 120});
  Animate(console, controller);
  Panel(console->transform(), "Panel", {0, 0}, {1040, 120}, "battle/hud_panel.svg");
  SystemLabel(console->transform(), "Title", titleKey, {-367, 24}, {250, 40}, 26, Color::FromBytes(255, 200, 222));
  SystemLabel(console->transform(), "Name", nameKey, {-367, -16}, {250, 60}, 44, Color::FromBytes(255, 244, 236));
  auto* c = console->AddComponent<ConsoleSc>();
  for (int i = 0; i < 10; ++i) {
    Image* icon = MakeImage(console->transform(), "Icon" + std::to_string(i), {-210.0f + i * 74, 0}, {68, 68},
                            Color::white(), "battle/flower.svg");
    icon->raycastTarget = false;
    Animate(icon->gameObject(), "HudFlower");
    HearClips(icon->gameObject(), audio);
    c->HpIcon.emplace_back(icon->gameObject());
  }
  c->FlowerStart = AnimationLibrary::Clip("flower_start");
  c->FlowerEnd = AnimationLibrary::Clip("flower_end");
  return c;
}

ScoreControllor* MakeScore(Transform* canvas) {
  GameObject* console = MakeRect(canvas, "ScoreConsole", {0, 880}, {720, 110});
  Animate(console, "HudScoreConsole");
  Panel(console->transform(), "Panel", {0, 0}, {720, 110}, "battle/hud_score.svg");
  SystemLabel(console->transform(), "Label", "score", {-244, 0}, {200, 80}, 42, Color::FromBytes(255, 214, 120));
  auto* score = console->AddComponent<ScoreControllor>();
  // Each column is a strip of the ten digits, 3 font sizes apart, seen through a window; the
  // columns work in units of 16 and are shown four times larger.
  // (Placed so that a resting digit sits in the middle of the plate's dark window.)
  GameObject* digits = MakeRect(console->transform(), "Digits", {90, -16}, {120, 28});
  digits->transform()->localScale = {4, 4, 1};
  constexpr float F = 16;
  engine::FontPtr font = engine::Font::Default();
  float lineSpacing = font ? (3 * F - font->LineHeight(F)) / F * 100 : 180;
  for (int i = 0; i < 8; ++i) {
    GameObject* window = MakeRect(digits->transform(), "Digit" + std::to_string(i), {(i - 3.5f) * 12, 0}, {13, 26});
    Text* strip = MakeLabel(window->transform(), "Strip", "", {0, 0}, {16, 480}, F, TextAlignment::Top,
                            Color::FromBytes(255, 236, 170));
    auto* rt = strip->rectTransform();
    rt->pivot = {0.5f, 1};
    strip->lineSpacing = lineSpacing;
    strip->transform()->localPosition = {0, F * 10 * 3 + F - 0.55f * F, 0};
    strip->gameObject()->AddComponent<ScoreStringSet>();
    auto* draw = strip->gameObject()->AddComponent<ScoreDraw>();
    draw->FontSize = {F};
    // What shows of the rolling strip: the height of the plate's dark window, centred on where
    // a resting digit stands (a third of a font size above the column's middle).
    GameObject* view =
        MakeRect(digits->transform(), "DigitView" + std::to_string(i), {(i - 3.5f) * 12, F / 4}, {13, 17});
    strip->gameObject()->AddComponent<ScoreWindowMask>()->Window = view->GetComponent<engine::RectTransform>();
    score->ScoreD[static_cast<size_t>(i)] = draw;
  }
  return score;
}

engine::Button* EndButton(Transform* canvas, const std::string& name, const std::string& tag, const std::string& key,
                          Vector2 at, ButtonFace face) {
  engine::Button* b = MakeButton(canvas, name, tag, "", at, {400, 130}, Color::white(), 50);
  if (auto* caption = b->transform()->Find("Text")) caption->gameObject()->AddComponent<BattleLabel>()->key = key;
  StyleButton(b, face);
  return b;
}

GameObject* MakeHint(Transform* canvas, const std::string& name, const std::string& controller,
                     const std::string& key) {
  GameObject* hint = MakeRect(canvas, name, {0, 0}, {1080, 800});
  Animate(hint, controller);
  MakeImage(hint->transform(), "Hand", {260, -40}, {140, 180}, Color::white(), "battle/hint_hand.svg")->raycastTarget =
      false;
  // The pill spans nearly the screen: a hint is a whole instruction, longer in some languages.
  Panel(hint->transform(), "Pill", {0, -300}, {1000, 110}, "battle/hint_pill.svg");
  SystemLabel(hint->transform(), "Text", key, {0, -300}, {920, 92}, 52, Color::FromBytes(255, 236, 110));
  hint->SetActive(false);
  return hint;
}

// The heroine's side of a blow, under the HUD: the red edge flash over the whole screen, the
// smack over her head, and the "blocked" plate between the fighters (its height is the one
// the marks' clips rise from).
BlowMarks* MakeBlowMarks(Transform* canvas) {
  GameObject* marks = MakeStretched(canvas, "BlowMarks");
  Animate(marks, "HudBlowMarks");
  Image* flash = Panel(marks->transform(), "Flash", {0, 0}, {1080, 1920}, "battle/hit_flash.svg");
  flash->color = Color{1, 1, 1, 0};
  Panel(marks->transform(), "Impact", {200, -500}, {300, 300}, "battle/hit_mark.svg")->gameObject()->SetActive(false);
  GameObject* blocked = MakeRect(marks->transform(), "Blocked", {40, -360}, {480, 164});
  Panel(blocked->transform(), "Plate", {0, 0}, {480, 164}, "battle/block_mark.svg");
  Text* word =
      MakeLabel(blocked->transform(), "Text", "", {44, 4}, {330, 100}, 64, TextAlignment::Center, Color::white());
  auto* label = word->gameObject()->AddComponent<BattleLabel>();
  label->key = "blocked";
  label->mark = true;
  word->gameObject()->AddComponent<FitWidth>();
  blocked->SetActive(false);
  auto* cues = marks->AddComponent<BlowMarks>();
  cues->Marks = marks->GetComponent<Animator>();
  return cues;
}

}  // namespace

void BuildBattleScene(int stage, const BattleMaker& makeBattle) {
  const FighterTuning& tuning = FighterTuning::Get();
  const std::string n = std::to_string(stage + 1);
  MakeCamera(tuning.looks[static_cast<size_t>(stage)].background)->gameObject()->AddComponent<CameraShake>();
  if (!StartUp::PV) DirectStart(stage);
  GameObject* audio = MakeAudio();

  GameObject* canvasGo = MakeCanvas("BattleCanvas", 10);
  Transform* canvas = canvasGo->transform();
  BlowMarks* blowMarks = MakeBlowMarks(canvas);
  ScoreControllor* score = MakeScore(canvas);
  ConsoleSc* enemyConsole =
      MakeConsole(canvas, "EnemyConsole", 770, "HudEnemyConsole", tuning.looks[static_cast<size_t>(stage)].nameKey,
                  tuning.looks[static_cast<size_t>(stage)].titleKey, audio);
  ConsoleSc* playerConsole =
      MakeConsole(canvas, "PlayerConsole", -880, "HudPlayerConsole", "player1n", "player1h", audio);

  GameObject* meter = MakeRect(canvas, "MatorBase", {0, 686}, {980, 44});
  Animate(meter, "HudMeter");
  Panel(meter->transform(), "Frame", {0, 0}, {980, 44}, "battle/gauge_frame.svg");
  Image* gauge = MakeImage(meter->transform(), "Gage", {0, 0}, {960, 28}, Color::FromBytes(255, 107, 156));
  gauge->type = Image::Type::Filled;
  gauge->fillMethod = Image::FillMethod::Horizontal;
  gauge->raycastTarget = false;
  Animator* gaugeAnime = Animate(gauge->gameObject(), "HudGauge");
  Image* shine = MakeImage(meter->transform(), "Shine", {-270, 5}, {60, 28}, Color{1, 1, 1, 0.35f});
  shine->raycastTarget = false;
  Image* mirror = MakeImage(meter->transform(), "Mirror", {-120, 5}, {30, 28}, Color{1, 1, 1, 0.2f});
  mirror->raycastTarget = false;
  auto* mask = meter->AddComponent<MatorMaskSc>();
  mask->MaskObj = shine->gameObject();
  mask->MirelObj = mirror->gameObject();

  // The turn banners: a ribbon with the turn's word, pink for the heroine and blue for the rival.
  GameObject* guide = MakeRect(canvas, "GuideConsole", {0, 470}, {900, 150});
  Animate(guide, "HudGuide");
  const struct {
    const char* name;
    const char* key;
    const char* ribbon;
    Color ink;
  } banners[] = {{"Slap", "pturn", "battle/ribbon_pink.svg", Color::FromBytes(214, 48, 104)},
                 {"Dodge", "eturn", "battle/ribbon_blue.svg", Color::FromBytes(44, 92, 178)}};
  for (const auto& b : banners) {
    GameObject* banner = MakeRect(guide->transform(), b.name, {0, 0}, {900, 150});
    Panel(banner->transform(), "Ribbon", {0, 0}, {900, 150}, b.ribbon);
    SystemLabel(banner->transform(), "Text", b.key, {0, 6}, {620, 100}, 80, b.ink);
    banner->SetActive(false);
  }

  GameObject* hint1 = MakeHint(canvas, "Guide1", "HudHint1", "sys17");
  GameObject* hint2 = MakeHint(canvas, "Guide2", "HudHint2", "sys18");

  // The battle messages: each word in the deep shade of its burst, on the burst's light heart.
  // They burst over the turn banner, above the rival's face, which stays clear to be slapped.
  GameObject* message = MakeRect(canvas, "Message", kMessageAt, {1080, 380});
  Animate(message, "HudMessage");
  HearClips(message, audio);
  const struct {
    const char* name;
    const char* key;
    const char* burst;
    Color ink;
  } words[] = {{"Battle", "battle", "battle/msg_start.svg", Color::FromBytes(176, 24, 84)},
               {"Win", "win", "battle/msg_win.svg", Color::FromBytes(150, 78, 0)},
               {"Lose", "lose", "battle/msg_lose.svg", Color::FromBytes(36, 52, 110)},
               {"Rush", "rush", "battle/msg_rush.svg", Color::FromBytes(170, 56, 0)},
               {"Finish", "r_end", "battle/msg_finish.svg", Color::FromBytes(150, 12, 40)}};
  for (const auto& w : words) {
    GameObject* word = MakeRect(message->transform(), w.name, {0, 0}, {1040, 380});
    Panel(word->transform(), "Burst", {0, 0}, {1040, 380}, w.burst);
    SystemLabel(word->transform(), "Text", w.key, {0, 4}, kMessageText, 124, w.ink);
    word->SetActive(false);
  }
  auto* messages = message->AddComponent<MessageContollor>();

  // The rush tap target: its layer doubles what the HUD places at half the anchor's position.
  GameObject* tapLayer = MakeRect(canvas, "TapLayer", {0, 0}, {540, 960});
  tapLayer->transform()->localScale = {2, 2, 1};
  GameObject* tap = MakeRect(tapLayer->transform(), "TapButton", {5000, 0}, {240, 240});
  Animate(tap, "HudTapTarget");
  MakeImage(tap->transform(), "Ring", {0, 0}, {240, 240}, Color::white(), "battle/tap_ring.svg")->raycastTarget = false;

  engine::Button* share = EndButton(canvas, "TweetButton", "Share_BTN", "sys02", {-230, -470}, ButtonFace::Blue);
  engine::Button* leave = EndButton(canvas, "LoadSceneButton", "Next_BTN", "sys08", {230, -470}, ButtonFace::Gold);
  auto* tweet = share->gameObject()->AddComponent<TweetButton>();
  share->onClick.Connect(tweet, [tweet] { tweet->OnButtonPressed(); });
  auto* next = leave->gameObject()->AddComponent<LoadSceneButton>();
  leave->onClick.Connect(next, [next] { next->OnButtonPressed(); });

  GameObject* debugP = MakeRect(canvas, "DebugListP", {-300, -330}, {460, 200});
  GameObject* debugE = MakeRect(canvas, "DebugListE", {300, 360}, {460, 200});
  auto debugLine = [](GameObject* list, const std::string& name, float y) {
    return MakeLabel(list->transform(), name, "", {0, y}, {460, 40}, 28, TextAlignment::Left,
                     Color::FromBytes(20, 20, 20));
  };

  GameObject* ui = GameObject::Create("UI_Contollor", canvas);
  auto* uic = ui->AddComponent<UI_Contollor>();
  uic->PlayerConsole = playerConsole->gameObject();
  uic->EnemyConsole = enemyConsole->gameObject();
  uic->ScoreConsole = score->gameObject();
  uic->MatorBase = meter;
  uic->GuideConsole = guide;
  uic->MS_controllor = messages;
  uic->TweetButton = tweet;
  uic->LoadSceneButton = next;
  uic->TapButton = tap->GetComponent<engine::RectTransform>();
  uic->P_Anime = debugLine(debugP, "P_Anime", 75);
  uic->P_HP = debugLine(debugP, "P_HP", 35);
  uic->P_Pow = debugLine(debugP, "P_Pow", -5);
  uic->P_str = debugLine(debugP, "P_str", -45);
  uic->tObj = debugLine(debugP, "TurnCount", -85);
  uic->E_Anime = debugLine(debugE, "E_Anime", 75);
  uic->E_HP = debugLine(debugE, "E_HP", 35);
  uic->E_Pow = debugLine(debugE, "E_Pow", -5);
  uic->E_str = debugLine(debugE, "E_str", -45);
  uic->DebugListP = debugP;
  uic->DebugListE = debugE;

  GameObject* battleGo = GameObject::Create("BattleMain");
  BattleMain* battle = makeBattle(battleGo);
  battleGo->AddComponent<ShareControllor>();
  battle->AudioControl = audio;
  battle->PlayerGo = "Heroine";
  battle->StageCharacter = "Rival" + n;
  battle->StageBackGround = "StageBackGround" + n;
  battle->GageAnime = gaugeAnime;
  battle->UIc = uic;
  battle->UI_ContollorSC = uic;
  battle->PCon = playerConsole;
  battle->ECon = enemyConsole;
  battle->scr = score;
  battle->Guide1Animator = hint1->GetComponent<Animator>();
  battle->Guide2Animator = hint2->GetComponent<Animator>();
  battle->TrailNew = "BattleTrail";
  battle->TrailBase = "BattleTrailMarker";
  blowMarks->Battle = battle;
  battleGo->AddComponent<DuelEndHud>()->Battle = battle;
}

void RegisterBattleScenes() {
  RegisterBattleTemplates();
  RegisterFighterGallery();
  for (int stage = 0; stage < kBattleStages; ++stage)
    engine::SceneManager::Register("GameMainS" + std::to_string(stage + 1), [stage] {
      BuildBattleScene(stage, [](GameObject* go) { return go->AddComponent<BattleMain>(); });
    });
}

}  // namespace scenes
