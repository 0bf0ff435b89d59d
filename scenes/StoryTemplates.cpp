// The story's picture templates: per stage the before-battle, final-win and continue pictures,
// the tea-break picture, and the drifting petals. Each picture carries an animator whose states
// are the cues its scripts name ("Scene10" ... "Scene60", "Continue1" ... "Continue3").
#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "scenes/Scenes.h"
#include "scenes/StoryParts.h"
#include "story/Ending.h"

using namespace engine;

namespace scenes {
namespace {

// Plays the petal's animation style once its drift has chosen it.
class PetalStyle : public Component {
 public:
  void Update() override {
    if (played_) return;
    played_ = true;
    if (auto* a = gameObject()->GetComponent<Animator>())
      a->Play("PetalStyle" + std::to_string(a->GetInteger("AnimeStyle")));
  }

 private:
  bool played_ = false;
};

// Lets petals of both kinds drift across a picture from its sides.
class PetalSpawner : public Component {
 public:
  float interval = 0.35f;
  void Update() override {
    wait_ -= Time::deltaTime;
    if (wait_ > 0) return;
    wait_ = interval;
    bool fromLeft = Random::value() < 0.5f;
    Vector3 at{fromLeft ? -560.0f : 560.0f, Random::Range(-200.0f, 900.0f), 0};
    Instantiate(fromLeft ? "Petal_Mirel" : "Petal_Sovani", nullptr, at);
  }

 private:
  float wait_ = 0;
};

template <class Kind>
GameObject* PetalTemplate(const char* name) {
  GameObject* go = GameObject::Create(name);
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Find("story/petal.svg");
  sr->sortingOrder = 20;
  auto* anim = go->AddComponent<Animator>();
  anim->controller = AnimationLibrary::Controller("StoryPetal");
  go->AddComponent<Kind>()->ani = anim;
  go->AddComponent<PetalStyle>();
  return go;
}

GameObject* MakeSprite(Transform* parent, const std::string& name, const std::string& art, Vector3 position,
                       int order) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->localPosition = position;
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Find(art);
  sr->sortingOrder = order;
  return go;
}

// A picture: background, the heroine, the stage's rival (if any), petals, and the animator.
GameObject* Picture(const std::string& name, const std::string& background, const std::string& heroine,
                    const std::string& rival, const std::string& controller, bool petals) {
  GameObject* root = GameObject::Create(name);
  if (!background.empty()) MakeSprite(root->transform(), "Bg", background, {0, 390, 0}, 0);
  MakeSprite(root->transform(), "Heroine", heroine, {-250, 260, 0}, 3);
  if (!rival.empty()) MakeSprite(root->transform(), "Rival", rival, {250, 260, 0}, 2);
  if (petals) root->AddComponent<PetalSpawner>();
  auto* anim = root->AddComponent<Animator>();
  anim->controller = AnimationLibrary::Controller(controller);
  return root;
}

std::string Art(const std::string& file) { return "story/" + file; }

}  // namespace

GameObject* MakeEndingScenery(Transform* parent) {
  GameObject* root = GameObject::Create("EndingScenery", parent);
  GameObject* bg = MakeSprite(root->transform(), "MirelEndBg", Art("ending_bg.svg"), {-500, -200, 0}, -2);
  GameObject* ft = MakeSprite(root->transform(), "MirelEndFt", Art("ending_ft.svg"), {-100, -200, 0}, -1);
  auto* scenery = root->AddComponent<MirelEndDemo>();
  scenery->MirelEndBg = bg;
  scenery->MirelEndFt = ft;
  root->AddComponent<PetalSpawner>();
  return root;
}

void RegisterStoryTemplates() {
  for (int s = 1; s <= 5; ++s) {
    std::string n = std::to_string(s);
    Engine::RegisterTemplate("Demo_Before" + n, [n] {
      return Picture("Demo_Before" + n, Art("bg_stage" + n + ".svg"), Art("heroine.svg"), Art("rival" + n + ".svg"),
                     "StoryStage" + n, true);
    });
    Engine::RegisterTemplate("Demo_Continue" + n, [n] {
      return Picture("Demo_Continue" + n, Art("bg_stage" + n + ".svg"), Art("heroine.svg"), Art("rival" + n + ".svg"),
                     "StoryContinue", false);
    });
    Engine::RegisterTemplate("Demo_Win" + n, [n] {
      GameObject* root = Picture("Demo_Win" + n, "", Art("heroine_win.svg"), "", "StoryEnding", false);
      MakeEndingScenery(root->transform());
      return root;
    });
  }
  Engine::RegisterTemplate("Demo_TeaBreak", [] {
    return Picture("Demo_TeaBreak", Art("teabreak.svg"), Art("heroine.svg"), "", "StoryTeaBreak", true);
  });
  Engine::RegisterTemplate("Petal_Mirel", [] { return PetalTemplate<MirelP_Sc>("Petal_Mirel"); });
  Engine::RegisterTemplate("Petal_Sovani", [] { return PetalTemplate<SovaniP_Sc>("Petal_Sovani"); });
}

}  // namespace scenes
