// The fighter gallery (velmora --scene FighterGallery --gallery STAGE:RIVAL:HEROINE[:FACES]): a
// stage's place with its rival and the heroine holding the motions named, for looking at every
// pose of every fighter one by one (tools/contact_sheet.sh). FACES names face overlays to show,
// joined by '+' ("face3_n", "face4_p+face4_c").
#include <sstream>

#include "battle/Fighters.h"
#include "battle/MotionFeel.h"
#include "core/AudioControllor.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/CommandLine.h"
#include "scenes/BattleScenes.h"
#include "scenes/Build.h"
#include "scenes/Scenes.h"

using namespace engine;

namespace scenes {
namespace {

struct GalleryChoice {
  int stage = 1;
  std::string rival = "R_Wait0", heroine = "P_Wait0", faces;
};
GalleryChoice& Choice() {
  static GalleryChoice c;
  return c;
}

// Plays the chosen motions once the fighters are awake.
class GalleryDirector : public Component {
 public:
  Ref<Animator> rival, heroine;
  void Start() override {
    if (rival) rival->Play(Choice().rival, 0, 0);
    if (heroine) heroine->Play(Choice().heroine, 0, 0);
  }
};

bool ParseChoice(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string p; std::getline(in, p, ':');) parts.push_back(p);
  if (parts.size() < 3 || parts[0].size() != 1 || parts[0][0] < '1' || parts[0][0] > '5') return false;
  Choice() = {parts[0][0] - '0', parts[1], parts[2], parts.size() > 3 ? parts[3] : ""};
  return true;
}

void BuildGallery() {
  const GalleryChoice& c = Choice();
  const std::string n = std::to_string(c.stage);
  MakeCamera()->gameObject()->AddComponent<CameraShake>();
  GameObject* audio = GameObject::Create("AudioControl");
  for (int i = 0; i < 4; ++i) audio->AddComponent<AudioSource>();
  AddGameSounds(*audio->AddComponent<AudioControllor>());
  Instantiate("ParticleControllor");
  Instantiate("StageBackGround" + n);
  GameObject* rival = Instantiate("Rival" + n, nullptr, Vector3{-400, -240, 0});
  GameObject* heroine = Instantiate("Heroine");
  auto* director = GameObject::Create("Gallery")->AddComponent<GalleryDirector>();
  for (GameObject* f : {rival, heroine}) {
    if (!f) continue;
    if (auto* ev = f->GetComponentInChildren<::AnimationEvent>()) ev->AdcObj = audio;
  }
  if (rival) {
    director->rival = rival->GetComponentInChildren<Animator>();
    std::stringstream faces(c.faces);
    for (std::string face; std::getline(faces, face, '+');)
      if (Transform* t = rival->transform()->Find("Anime/Head/" + face)) t->gameObject()->SetActive(true);
  }
  if (heroine) director->heroine = heroine->GetComponentInChildren<Animator>();
}

}  // namespace

void RegisterFighterGallery() {
  SceneManager::Register("FighterGallery", BuildGallery);
  CommandLine::AddOption("--gallery", "STAGE:RIVAL:HEROINE[:FACES]",
                         "what the FighterGallery scene shows (e.g. 3:R_Piyo:P_Set:face3_p)", ParseChoice);
}

}  // namespace scenes
