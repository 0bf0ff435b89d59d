// The story's picture templates: per stage the before-battle, final-win and continue pictures,
// the tea-break picture, and the drifting petals. Each picture is a stage's place with its
// people built as rigs (scenes/Figures.h), props and small effects, and an animator whose
// states are the cues its scripts name ("Scene10" ... "Scene60", "Continue1" ... "Continue3");
// the clips are assets/anim/story.json (tools/clips/make_story_clips.py).
#include "battle/Fighters.h"
#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "scenes/Figures.h"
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

template <class Kind>
GameObject* PetalTemplate(const char* name) {
  GameObject* go = GameObject::Create(name);
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Find("story/petal.svg");
  sr->sortingOrder = 90;
  auto* anim = go->AddComponent<Animator>();
  anim->controller = AnimationLibrary::Controller("StoryPetal");
  go->AddComponent<Kind>()->ani = anim;
  go->AddComponent<PetalStyle>();
  return go;
}

SpriteRenderer* MakeSprite(Transform* parent, const std::string& name, const std::string& art, Vector3 position,
                           int order, bool shown = true) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->localPosition = position;
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Find(art);
  sr->sortingOrder = order;
  go->SetActive(shown);
  return sr;
}

// The props and effects every picture carries, hidden until a cue shows them.
void AddProps(Transform* root, int propOrder = 50, int fxOrder = 60) {
  Transform* props = GameObject::Create("Props", root)->transform();
  for (const char* p : {"Decree", "Notepad", "Newspaper", "Teacup", "Boxes", "Cream", "Cake"}) {
    std::string file = p;
    for (char& ch : file) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    MakeSprite(props, p, "story/prop_" + file + ".svg", {}, propOrder, false);
  }
  MakeSprite(props, "Table", "story/prop_teatable.svg", {}, propOrder - 5, false);
  Transform* fx = GameObject::Create("Fx", root)->transform();
  for (const char* f : {"Vs", "Sweat", "Sparkle", "Heart", "Thought"}) {
    std::string file = f;
    for (char& ch : file) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    MakeSprite(fx, f, "story/fx_" + file + ".svg", {}, fxOrder, false);
  }
}

// A person of a picture: her rig at the picture's scale, with marks the cues may show on her
// face (tears, a swollen cheek, stun stars).
GameObject* Person(Transform* root, const std::string& name, int who, Vector3 at, int order) {
  GameObject* go = GameObject::Create(name, root);
  go->transform()->localPosition = at;
  go->transform()->localScale = {0.72f, 0.72f, 1};
  Transform* head = BuildFigure(go->transform(), who, order);
  MakeSprite(head, "Tears", "battle/face_cry.svg", {0, -100, 0}, order + kOverlayLayer, false);
  MakeSprite(head, "Cheek", "battle/face4.svg", {90, -60, 0}, order + kOverlayLayer, false);
  MakeSprite(head, "Stars", "battle/face_stun0.svg", {0, LookOf(who).starsY, 0}, order + kOverlayLayer, false);
  return go;
}

// A picture: the stage's place, the heroine, the stage's rival and a guest, props, the animator
// and the receiver of its sound cues.
GameObject* Picture(const std::string& name, int stage, int rival, int guest, const std::string& controller,
                    bool petals) {
  GameObject* root = GameObject::Create(name);
  MakeSprite(root->transform(), "Bg", "battle/bg_stage" + std::to_string(stage) + ".svg", {0, 0, 0}, 0);
  Person(root->transform(), "Heroine", kHeroine, {-270, 170, 0}, 10);
  Person(root->transform(), "Rival", rival, {270, 170, 0}, 20);
  Person(root->transform(), "Guest", guest, {900, 170, 0}, 30)->SetActive(false);
  AddProps(root->transform());
  if (petals) root->AddComponent<PetalSpawner>();
  auto* anim = root->AddComponent<Animator>();
  anim->controller = AnimationLibrary::Controller(controller);
  root->AddComponent<::AnimationEvent>();
  return root;
}

// The final win: the ending scenery with everyone from the story in front of it.
GameObject* WinPicture(const std::string& name) {
  GameObject* root = GameObject::Create(name);
  MakeEndingScenery(root->transform());
  // The former rivals at the back, then Bruna, the ex-queen and the heroine in front.
  const struct {
    int who;
    float x, y;
  } crowd[] = {{kDot, -400, 330}, {kOdette, -140, 360}, {kSabine, 140, 360}, {kGran, 400, 330}};
  int order = 2;
  for (const auto& c : crowd) {
    GameObject* p = Person(root->transform(), "Crowd" + std::to_string(c.who), c.who, {c.x, c.y, 0}, order);
    p->transform()->localScale = {0.5f, 0.5f, 1};
    order += 10;
  }
  Person(root->transform(), "Guest", kBruna, {-300, 170, 0}, 42);
  Person(root->transform(), "Rival", kMagda, {300, 170, 0}, 52);
  Person(root->transform(), "Heroine", kHeroine, {0, 210, 0}, 62);
  AddProps(root->transform(), 80, 85);
  auto* anim = root->AddComponent<Animator>();
  anim->controller = AnimationLibrary::Controller("StoryEnding");
  root->AddComponent<::AnimationEvent>();
  return root;
}

}  // namespace

GameObject* MakeEndingScenery(Transform* parent) {
  GameObject* root = GameObject::Create("EndingScenery", parent);
  GameObject* bg =
      MakeSprite(root->transform(), "MirelEndBg", "story/ending_bg.svg", {-500, -200, 0}, -2)->gameObject();
  GameObject* ft = MakeSprite(root->transform(), "MirelEndFt", "story/ending_ft.svg", {-100, -200, 0}, 1)->gameObject();
  auto* scenery = root->AddComponent<MirelEndDemo>();
  scenery->MirelEndBg = bg;
  scenery->MirelEndFt = ft;
  root->AddComponent<PetalSpawner>();
  return root;
}

void RegisterStoryTemplates() {
  // The guests: Gran in the tea house, and Dot again at the market the morning after.
  const int guests[] = {kGran, kDot, kGran, kGran, kGran};
  for (int s = 1; s <= 5; ++s) {
    std::string n = std::to_string(s);
    int guest = guests[s - 1];
    Engine::RegisterTemplate("Demo_Before" + n,
                             [n, s, guest] { return Picture("Demo_Before" + n, s, s, guest, "StoryStage" + n, true); });
    Engine::RegisterTemplate("Demo_Continue" + n,
                             [n, s] { return Picture("Demo_Continue" + n, s, s, kGran, "StoryContinue", false); });
    Engine::RegisterTemplate("Demo_Win" + n, [n] { return WinPicture("Demo_Win" + n); });
  }
  Engine::RegisterTemplate("Demo_TeaBreak",
                           [] { return Picture("Demo_TeaBreak", 2, kBruna, kGran, "StoryTeaBreak", true); });
  Engine::RegisterTemplate("Petal_Mirel", [] { return PetalTemplate<MirelP_Sc>("Petal_Mirel"); });
  Engine::RegisterTemplate("Petal_Sovani", [] { return PetalTemplate<SovaniP_Sc>("Petal_Sovani"); });
}

}  // namespace scenes
