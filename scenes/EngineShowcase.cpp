/*
 * Builds one scene in code that puts sprites, a line, a particle burst, text in six languages, a
 * button and a dropdown on screen together. RegisterEngineShowcase hands Build to the scene
 * manager; Build makes the camera, then the world objects, then the canvas and its children. Ui
 * makes a placed object and Label puts text on it, so nearly every widget is a pair of those
 * calls. The click and dropdown handlers share two counters on the heap, which outlive Build
 * because the handlers' closures own them.
 */
#include "scenes/EngineShowcase.h"

#include <string>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace scenes {
namespace {
using namespace engine;

// One language's sample: the object's name, the index given to Font::ForLanguage, and the pieces
// that Build joins into one rich-text string.
struct Sample {
  const char* object;
  int language;  // 0 Japanese, 1 English, 2 traditional Chinese, 3 simplified Chinese, 4 Korean, 5 French
  // Includes the opening quote or the colon and space, because the width of this whole string
  // becomes the second line's indent.
  const char* speaker;
  const char* lines[3];
};

// Speaker, then two lines of speech hanging under the speech's first character, then a
// narration line from the left edge.
const Sample kSamples[] = {
    {"Label_ja", 0, "アカネ「", {"今日こそ負けないわよ！", "覚悟しなさい。」", "――決闘が始まる。"}},
    {"Label_en", 1, "Akane: ", {"I won't lose today!", "Get ready.", "— The duel begins."}},
    {"Label_zh_Hant", 2, "茜：「", {"今天我絕對不會輸！", "做好覺悟吧。」", "——決鬥開始了。"}},
    {"Label_zh_Hans", 3, "茜：「", {"今天我绝对不会输！", "做好觉悟吧。」", "——决斗开始了。"}},
    {"Label_ko", 4, "아카네: ", {"오늘은 절대 안 져!", "각오해.", "— 결투가 시작된다."}},
    {"Label_fr", 5, "Akane : ", {"Je ne perdrai pas aujourd'hui !", "Prépare-toi.", "— Le duel commence."}},
};

// The RectTransform goes on here, so callers only add what is drawn or clicked. Position and size
// are in the parent's units; the anchors keep their defaults.
GameObject* Ui(const std::string& name, Transform* parent, Vector2 anchored, Vector2 size) {
  GameObject* go = GameObject::Create(name, parent);
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchoredPosition = anchored;
  rt->sizeDelta = size;
  return go;
}

// Expects an object that Ui has already placed. The Text is returned so that the caller can still
// set its font and spacing or keep it for later changes.
Text* Label(GameObject* go, const std::string& text, float size, Color color, TextAlignment align) {
  auto* t = go->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = align;
  return t;
}

void Build() {
  GameObject* camera = GameObject::Create("Main Camera");
  camera->tag = "MainCamera";
  camera->transform()->localPosition = {0, 0, -10};
  // The camera stands at z = -10, in front of the world objects, which all lie at z = 0.
  camera->AddComponent<Camera>()->backgroundColor = Color::FromBytes(24, 28, 48);

  // World: a sprite from vector art, a line and a particle burst.
  GameObject* flower = GameObject::Create("Flower");
  flower->transform()->localPosition = {-300, 700, 0};
  flower->AddComponent<SpriteRenderer>()->sprite = Sprite::Load("engine/flower.svg");

  // The same picture again with rotation, scale, tint, transparency and mirroring all applied, to
  // compare with the plain flower on the other side.
  GameObject* tilted = GameObject::Create("FlowerTilted");
  tilted->transform()->localPosition = {330, 720, 0};
  tilted->transform()->localEulerAngles = {0, 0, 20};
  tilted->transform()->localScale = {0.6f, 0.6f, 1};
  auto* tiltedSprite = tilted->AddComponent<SpriteRenderer>();
  tiltedSprite->sprite = Sprite::Load("engine/flower.svg");
  tiltedSprite->color = Color{0.6f, 0.9f, 1.0f, 0.85f};
  tiltedSprite->flipX = true;

  GameObject* line = GameObject::Create("Line");
  auto* lr = line->AddComponent<LineRenderer>();
  lr->positions = {{-480, -760, 0}, {-300, -660, 0}, {-120, -820, 0}, {60, -680, 0}, {240, -800, 0}, {480, -700, 0}};
  // The line narrows from 18 to 6 while its colour runs from opaque yellow to a slightly
  // transparent pink.
  lr->startWidth = 18, lr->endWidth = 6;
  lr->startColor = Color::FromBytes(255, 210, 64);
  lr->endColor = Color::FromBytes(255, 64, 128, 200);
  lr->sortingOrder = 1;

  GameObject* burst = GameObject::Create("Burst");
  burst->transform()->localPosition = {0, -860, 0};
  auto* ps = burst->AddComponent<ParticleSystem>();
  ps->sprite = Sprite::Load("engine/spark.svg");
  ps->main.duration = 1.5f;
  ps->main.loop = true;
  // The longest life, 1.4 s, is shorter than the 1.5 s cycle, so the sparks of one burst are gone
  // before the loop starts the next.
  ps->main.startLifetime = {0.8f, 1.4f};
  ps->main.startSpeed = {150, 420};
  ps->main.startSize = {24, 56};
  ps->main.startColor = Color::FromBytes(255, 236, 140);
  ps->main.gravity = 260;
  ps->emission.bursts = {{0, 48}};
  ps->shape.direction = 90, ps->shape.arc = 160;
  // An end alpha of 0 makes the sparks fade out instead of vanishing at full strength.
  ps->overLifetime.endColor = Color{1, 0.4f, 0.6f, 0};
  ps->overLifetime.rotationSpeed = {-180, 180};
  // One above the line's order of 1, so the sparks are drawn over it.
  ps->sortingOrder = 2;

  // UI.
  GameObject* canvasObject = GameObject::Create("Canvas");
  canvasObject->AddComponent<RectTransform>();
  canvasObject->AddComponent<Canvas>();
  Transform* canvas = canvasObject->transform();

  Label(Ui("Title", canvas, {0, 900}, {1000, 80}), "Velmora engine showcase", 52, Color::white(),
        TextAlignment::Center);

  // The six rows sit at 470, 320, 170, 20, -130 and -280. The boxes are 190 high and so overlap by
  // 40; the text starts at the top of each.
  float y = 470;
  for (const Sample& s : kSamples) {
    GameObject* go = Ui(s.object, canvas, {20, y}, {940, 190});
    // Holds only the speaker's name at first, so that it can be measured alone.
    Text* t = Label(go, s.speaker, 36, Color::white(), TextAlignment::TopLeft);
    // Font and character spacing are set before the measurement because both change the width; set
    // later, the second line would miss the speech's first character.
    t->font = Font::ForLanguage(s.language);
    t->characterSpacing = 2;
    t->lineSpacing = -8;
    // Measured like the story text does: the width of the speaker's name is the indent.
    float indent = t->preferredWidth();
    std::string indentTag = "<line-indent=" + std::to_string(indent) + ">";
    // The indent opens after the first line's words and closes before the third line, so only the
    // second is indented. The colour tags are added after measuring and do not count in the width.
    t->text = std::string("<color=#ffb347>") + s.speaker + "</color>" + s.lines[0] + indentTag + "\n" + s.lines[1] +
              "</line-indent>\n<color=#9ec9ff>" + s.lines[2] + "</color>";
    y -= 150;
  }

  // A faint strip at the same height as the button and the dropdown; its 170 units reach beyond
  // their 120 and 110.
  GameObject* panel = Ui("ControlsPanel", canvas, {0, -490}, {1000, 170});
  panel->AddComponent<Image>()->color = Color{1, 1, 1, 0.12f};

  GameObject* buttonObject = Ui("ShowcaseButton", canvas, {-250, -490}, {400, 120});
  buttonObject->tag = "Showcase_BTN";
  auto* buttonImage = buttonObject->AddComponent<Image>();
  buttonImage->sprite = Sprite::Load("engine/button.svg");
  auto* button = buttonObject->AddComponent<Button>();
  GameObject* buttonLabel = Ui("ButtonLabel", buttonObject->transform(), {0, 0}, {400, 120});
  Text* buttonText = Label(buttonLabel, "Press me", 44, Color::white(), TextAlignment::Center);

  GameObject* dropObject = Ui("LanguageDropdown", canvas, {250, -490}, {400, 110});
  dropObject->AddComponent<Image>()->color = Color::FromBytes(240, 240, 245);
  auto* drop = dropObject->AddComponent<Dropdown>();
  GameObject* caption = Ui("Label", dropObject->transform(), {-20, 0}, {340, 110});
  Text* captionText = Label(caption, "", 40, Color::FromBytes(30, 30, 40), TextAlignment::Left);
  drop->captionText = captionText;
  // The options follow the numbering of Sample::language, so the number in the status line means
  // the same language as in the samples.
  drop->AddOptions(std::vector<std::string>{"日本語", "English", "繁體中文", "简体中文", "한국어", "Français"});
  GameObject* arrow = Ui("Arrow", dropObject->transform(), {160, 0}, {40, 40});
  Label(arrow, "▼", 32, Color::FromBytes(30, 30, 40), TextAlignment::Center);

  GameObject* status = Ui("Status", canvas, {0, -610}, {1000, 60});
  Text* statusText =
      Label(status, "clicks: 0 — language: 0", 34, Color::FromBytes(200, 210, 230), TextAlignment::Center);

  // The handlers keep Refs and test them on each use, since the texts may be destroyed before the
  // handlers are.
  Ref<Text> statusRef(statusText), buttonTextRef(buttonText);
  // Captured by value, the shared pointers still lead to the same two numbers, so refresh sees
  // what either handler changed.
  auto clicks = std::make_shared<int>(0);
  auto language = std::make_shared<int>(0);
  // Rewrites the whole line from both counters, so either handler can call it without knowing the
  // other's value.
  auto refresh = [statusRef, clicks, language] {
    if (Text* st = statusRef.get())
      st->text = "clicks: " + std::to_string(*clicks) + " — language: " + std::to_string(*language);
  };
  button->onClick.Connect(button, [clicks, refresh, buttonTextRef] {
    // The count goes up before the texts are written: the third click shows "Pressed 3" and
    // "clicks: 3".
    ++*clicks;
    if (Text* bt = buttonTextRef.get()) bt->text = "Pressed " + std::to_string(*clicks);
    refresh();
  });
  drop->onValueChanged.Connect(drop, [language, refresh](int v) {
    *language = v;
    refresh();
  });
}
}  // namespace

void RegisterEngineShowcase() { SceneManager::Register("EngineShowcase", Build); }

}  // namespace scenes
