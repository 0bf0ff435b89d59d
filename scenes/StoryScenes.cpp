// The story scenes ("DemoMain", "DemoMainContinue", "DemoMainTeaBreak") and the staff roll.
#include <vector>

#include "core/AudioControllor.h"
#include "core/FadeControllor.h"
#include "core/StartUp.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "scenes/ArtParts.h"
#include "scenes/Build.h"
#include "scenes/Cards.h"
#include "scenes/Scenes.h"
#include "scenes/StoryParts.h"
#include "story/ContinueRing.h"
#include "story/DemoScript.h"
#include "story/StaffRollSC.h"
#include "story/StringSet.h"

using namespace engine;

namespace scenes {

// A label that shows a system text: converted from its markup (rich) or as it is (plain).
Text* KeyLabel(Transform* parent, const std::string& name, const std::string& key, Vector2 position, Vector2 size,
               float fontSize, TextAlignment alignment, Color color, bool rich) {
  Text* label = MakeLabel(parent, name, "", position, size, fontSize, alignment, color);
  if (rich) {
    label->gameObject()->AddComponent<StringSet>()->ID_Name = key;
  } else {
    label->richText = false;
    label->gameObject()->AddComponent<StringSetText>()->ID_Name = key;
  }
  return label;
}

// A button named like its tag whose caption is a system text.
GameObject* KeyButton(Transform* parent, const std::string& tag, const std::string& key, Vector2 position,
                      Vector2 size) {
  Button* button = MakeButton(parent, tag, tag, "", position, size);
  if (Transform* caption = button->transform()->Find("Text"))
    caption->gameObject()->AddComponent<StringSetText>()->ID_Name = key;
  StyleButton(button, tag == "Continue_BTN" ? ButtonFace::Pink : ButtonFace::Gold);
  return button->gameObject();
}

namespace {

const Color kInk = Color::FromBytes(59, 31, 43);
const Color kPaper = Color::FromBytes(255, 240, 232);

// The game's music pieces the story scenes put in their own order.
enum Music { kTitleMusic = 0, kStoryMusic = 1, kEndingMusic = 3, kContinueMusic = 4 };

// The scene's audio object with the given music pieces in order.
AudioControllor* MakeAudio(const std::vector<int>& music) {
  GameObject* go = GameObject::Create("Audio");
  for (int i = 0; i < 4; ++i) go->AddComponent<AudioSource>();
  auto* audio = go->AddComponent<AudioControllor>();
  AddGameSounds(*audio);
  std::vector<AudioClipPtr> pieces;
  for (int m : music) pieces.push_back(audio->BGM_Clip.at(static_cast<size_t>(m)));
  audio->BGM_Clip = pieces;
  return audio;
}

enum class StoryKind { Main, Continue, TeaBreak };

void BuildStory(StoryKind kind) {
  MakeCamera(kPaper);
  // Piece 1 is the final win's music, or the sad theme of a continue.
  AudioControllor* audio = MakeAudio({kStoryMusic, kind == StoryKind::Continue ? kContinueMusic : kEndingMusic});
  GameObject* canvas = MakeCanvas("Canvas", 10);
  Transform* ui = canvas->transform();
  MakeImage(ui, "TextWindow", {0, -600}, {1020, 600}, Color::white(), "story/text_window.svg")->raycastTarget = false;
  Text* page = MakeLabel(ui, "TextBase", "", {0, -600}, {960, 540}, 46, TextAlignment::TopLeft);
  Text* line = MakeLabel(ui, "TextBase2", "", {0, -600}, {960, 540}, 46, TextAlignment::TopLeft, Color::clear());
  Image* next = MakeImage(ui, "NextBtn", {440, -860}, {80, 80}, Color::white(), "story/next.svg");
  next->raycastTarget = false;
  next->gameObject()->SetActive(false);
  Button* exit = MakeButton(ui, "ExitButton", "Untagged", "", {420, 860}, {180, 110}, Color::white());
  if (auto* img = exit->gameObject()->GetComponent<Image>()) img->sprite = Sprite::Find("story/skip.svg");

  GameObject* driverObject = GameObject::Create("DemoScript");
  auto* driver = driverObject->AddComponent<DemoScript>();
  driver->AudioObj = audio->gameObject();
  driver->NextBtn = next->gameObject();
  driver->TextBase = page;
  driver->TextBase2 = line;

  if (kind == StoryKind::Continue) {
    driver->ContinueBtn = KeyButton(ui, "Continue_BTN", "sys06", {-250, -200}, {460, 150});
    // The offer's timer sits on the button's upper corner and goes with it.
    Transform* button = driver->ContinueBtn->transform();
    Image* disc = MakeImage(button, "Timer", {226, 74}, {120, 120}, Color::white(), "ui/timer_disc.svg");
    disc->raycastTarget = false;
    Image* ring = MakeImage(disc->transform(), "Ring", {0, 0}, {120, 120}, Color::white(), "ui/timer_ring.svg");
    ring->raycastTarget = false;
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    ring->fillOrigin = 2;
    auto* countdown = disc->gameObject()->AddComponent<ContinueRing>();
    countdown->Driver = driver;
    countdown->Ring = ring;
    KeyButton(ui, "End_BTN", "sys05", {250, -200}, {460, 150});
    GameObject* caution = MakeStretched(ui, "CautionContinue");
    caution->AddComponent<Image>()->color = Color{0, 0, 0, 0.75f};
    Image* box = MakeCard(caution->transform(), "CautionBox", {0, 0}, {940, 560}, "card_caution");
    box->raycastTarget = false;
    KeyLabel(box->transform(), "CautionText", "sys27", {-6, 6}, {820, 460}, 44, TextAlignment::Center, kInk)
        ->gameObject()
        ->AddComponent<FitWidth>();
    driver->CautionContinue = caution;
  } else if (kind == StoryKind::TeaBreak) {
    KeyButton(ui, "End_BTN", "sys07", {0, -200}, {520, 150});
    driver->MovieQuad = MakeRect(ui, "MovieQuad", {0, 420}, {800, 450});
  }
}

// The roll: the caption, then each job heading with its name, and the end marker below.
void BuildStaffRoll() {
  MakeCamera(kPaper);
  AudioControllor* audio = MakeAudio({kEndingMusic});
  MakeEndingScenery(nullptr);
  GameObject* canvas = MakeCanvas("RollCanvas", 10);
  GameObject* plane = MakeRect(canvas->transform(), "BasePlane", {0, StaffRollSC::kLowestY}, {1000, 100});
  Transform* roll = plane->transform();
  Text* caption = KeyLabel(roll, "roll00", "roll00", {0, 0}, {1000, 120}, 72, TextAlignment::Center, kInk);
  constexpr float kTop = -170, kStep = 120;
  for (int i = 1; i <= 12; ++i) {
    std::string two = (i < 10 ? "0" : "") + std::to_string(i);
    float y = kTop - static_cast<float>(i - 1) * kStep;
    KeyLabel(roll, "roll" + two, "roll" + two, {0, y}, {1000, 56}, 36, TextAlignment::Center, kInk);
    if (i <= 11)
      KeyLabel(roll, "name" + two, "name" + two, {0, y - 58}, {1000, 64}, 50, TextAlignment::Center, kInk, false);
  }
  // The roll rests at half the marker's depth: the caption then sits just under the bunting and
  // the last line above the bottom edge.
  GameObject* end = MakeRect(roll, "EndObject", {0, -1480}, {10, 10});

  auto* sc = GameObject::Create("StaffRoll")->AddComponent<StaffRollSC>();
  sc->TextBase = caption;
  sc->BasePlane = plane;
  sc->AudioObj = audio;
  sc->EndObject = end;
}

}  // namespace

void RegisterStoryScenes() {
  SceneManager::Register("DemoMain", [] { BuildStory(StoryKind::Main); });
  SceneManager::Register("DemoMainContinue", [] { BuildStory(StoryKind::Continue); });
  SceneManager::Register("DemoMainTeaBreak", [] { BuildStory(StoryKind::TeaBreak); });
  SceneManager::Register("StaffRoll", BuildStaffRoll);
}

}  // namespace scenes
