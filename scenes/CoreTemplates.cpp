// Templates of the persistent objects the start-up scene creates once per run.
#include "core/AudioControllor.h"
#include "core/FadeControllor.h"
#include "core/ParticlControllor.h"
#include "core/PublicValeSc.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/ParticleSystem.h"
#include "scenes/Build.h"
#include "scenes/Scenes.h"
#include "screens/FontAssetArray.h"
#include "story/Scenario.h"

using namespace engine;

namespace scenes {
namespace {

GameObject* PublicValueTemplate() {
  GameObject* go = GameObject::Create("PublicValue");
  go->AddComponent<PublicValeSc>();
  return go;
}

GameObject* FadeScreenTemplate() {
  GameObject* root = MakeCanvas("FadeScreen", 1000);
  // The black starts at alpha 0, so a new fade screen hides nothing. The zero size does not last:
  // Stretch on the next line fits the image to the canvas.
  Image* black = MakeImage(root->transform(), "Black", {0, 0}, {0, 0}, Color{0, 0, 0, 0});
  black->gameObject()->GetComponent<RectTransform>()->Stretch();
  // The image covers the whole screen even while it is clear, so as a raycast target it would take
  // the touches meant for the screens below.
  black->raycastTarget = false;
  auto* anim = root->AddComponent<Animator>();
  anim->controller = AnimationLibrary::Controller("FadeScreen");
  auto* fade = root->AddComponent<FadeControllor>();
  auto none = AnimationLibrary::Clip("FadeNone");
  // The order matters, as the clips are kept by position: 0 is FadeIn, 1 is FadeOut, 2 and 3 share
  // the FadeNone clip, and 4 is FadeArrive. Dropping one of the shared entries would move
  // FadeArrive to another index.
  fade->aclip = {AnimationLibrary::Clip("FadeIn"), AnimationLibrary::Clip("FadeOut"), none, none,
                 AnimationLibrary::Clip("FadeArrive")};
  return root;
}

// A one-shot burst of particles at a place of the rival's head (the fighters' clips play them).
struct SparkLook {
  // The constants below fill these fields by position, so a field that is added or moved here must
  // be added or moved in each of them too.
  const char* sprite;
  int count;
  Vector3 at;  // the head's centre is the world origin in the duel
  MinMaxCurve speed, size, lifetime;
  Color start, end;
  // Positive gravity pulls the sparks down (1400 for the critical) and negative gravity lifts them
  // (-60 for the stun).
  float gravity, direction, arc;
};

GameObject* SparkTemplate(const std::string& name, const SparkLook& look) {
  GameObject* go = GameObject::Create(name);
  go->transform()->localPosition = look.at;
  auto* ps = go->AddComponent<ParticleSystem>();
  // The longest lifetime plus a small margin: 0.45 gives 0.5 for the slap, 0.8 gives 0.85 for the
  // critical, and 1.2 gives 1.25 for the stun. A shorter duration could cut off the last sparks.
  ps->main.duration = look.lifetime.max + 0.05f;  // the copy goes when its last particle has died
  ps->main.startLifetime = look.lifetime;
  ps->main.startSpeed = look.speed;
  ps->main.startSize = look.size;
  // A random first angle keeps the copies of one picture from all facing the same way.
  ps->main.startRotation = {0, 360};
  ps->main.startColor = look.start;
  ps->main.gravity = look.gravity;
  // The whole count leaves at time 0, which is why the duration above need only cover one
  // lifetime.
  ps->emission.bursts = {ParticleBurst{0, look.count}};
  ps->shape.direction = look.direction;
  ps->shape.arc = look.arc;
  ps->shape.radius = 20;
  // The end colours of the three looks have alpha 0, so the sparks fade out while they shrink to
  // 0.4 of their first size; a 64 unit spark ends at about 26.
  ps->overLifetime.endColor = look.end;
  ps->overLifetime.endSizeFactor = 0.4f;
  ps->overLifetime.rotationSpeed = {-360, 360};
  ps->sprite = Sprite::Find(look.sprite);
  ps->sortingOrder = 50;
  return go;
}

// A slap: white and pink twinkles flying off the cheek.
const SparkLook kHitSparks{
    "art/spark.svg",           14, {95, -45, 0}, {300, 700}, {30, 64}, {0.25f, 0.45f}, Color::white(),
    Color{1, 0.45f, 0.65f, 0}, 0,  90,           360};
// A critical: a shower of golden stars that falls away.
const SparkLook kCriticalSparks{
    "art/star.svg",          24,   {95, -45, 0}, {500, 1100}, {40, 84}, {0.5f, 0.8f}, Color::FromBytes(255, 214, 80),
    Color{1, 0.6f, 0.2f, 0}, 1400, 90,           360};
// A stun: little stars floating up from the top of the head.
const SparkLook kStunSparks{
    "art/star.svg",           10,  {0, 300, 0}, {80, 180}, {24, 44}, {0.8f, 1.2f}, Color::FromBytes(255, 240, 140),
    Color{0.7f, 0.85f, 1, 0}, -60, 90,          140};

GameObject* ParticleControllorTemplate() {
  GameObject* go = GameObject::Create("ParticleControllor");
  auto* pc = go->AddComponent<ParticlControllor>();
  // Each name must match a template registered in RegisterCoreTemplates, so rename them in both
  // places.
  pc->Ps = {"Particle_Hit", "Particle_Critical", "Particle_Stun", "Particle_Burst"};
  return go;
}

GameObject* BurstTemplate() {
  GameObject* go = GameObject::Create("Particle_Burst");
  auto* sr = go->AddComponent<SpriteRenderer>();
  // One unit across at scale 1: the burst grows from a point as its scale climbs.
  sr->sprite = Sprite::Load("art/burst.svg", 640);
  sr->sortingOrder = 60;
  go->transform()->localScale = {1, 1, 1};
  go->AddComponent<FadeSc>();
  return go;
}

GameObject* ScenarioTemplate() {
  GameObject* root = GameObject::Create("ScenarioControllor");
  auto* controller = root->AddComponent<ScenarioControllorSc>();
  GameObject* set = GameObject::Create("ScenarioSet0", root->transform());
  auto* base = set->AddComponent<ScenarioBase>();
  // One entry per duel, so this count has to agree with kBattleStages. The index runs from 0 but
  // the names from 1: i = 2 gives "Demo_Before3", "st3_1", "con3" and "GameMainS3".
  for (int i = 0; i < 5; ++i) {
    std::string stage = std::to_string(i + 1);
    ScenarioData& d = base->ScenarioSet[i];
    d.BeforeDemoObject = "Demo_Before" + stage;
    d.BeforeDemoScriptID = "st" + stage + "_1";
    d.WinDemoObject = "Demo_Win" + stage;
    // Only the last duel names a script for its win; the four before it still name their Demo_Win
    // object.
    d.WinDemoScriptID = i == 4 ? "ending" : "";
    d.ContinueDemoObject = "Demo_Continue" + stage;
    d.ContinueDemoScriptID = "con" + stage;
    d.BattleSceneName = "GameMainS" + stage;
  }
  base->TeabreakObject = "Demo_TeaBreak";
  base->TeabreakScriptID = "teabreak";
  controller->Scenario = {set};
  return root;
}

// A number of a JSON object, or the fallback when it has none.
float Number(const nlohmann::json& o, const char* key, float fallback = 0) {
  auto it = o.find(key);
  // The type check comes before get, which throws on a string or null; such a value gives the
  // fallback, just as a missing key does.
  return it != o.end() && it->is_number() ? it->get<float>() : fallback;
}

// The font table: one child per style, each with an entry per language column, read from
// assets/title/fonts.json. Entries the file does not give keep the default font and no spacing.
GameObject* FontDataTemplate() {
  GameObject* root = GameObject::Create("FontData");
  auto* table = root->AddComponent<FontAssetArray>();
  std::string path = Application::assetPath() + "/title/fonts.json";
  // Reads at most 1 MiB (1u << 20 bytes). When there is no text, doc stays null and so does
  // styles, which the checks below turn into default fonts.
  auto text = ReadFileBounded(path, 1u << 20);
  nlohmann::json doc = text ? ParseJson(*text, path) : nlohmann::json();
  nlohmann::json styles = doc.is_object() && doc.contains("styles") ? doc["styles"] : nlohmann::json();
  // The error is logged but does not end the function: the loop below still builds every style, so
  // the table has no empty places.
  if (!styles.is_array()) Log::Error("FontData: cannot read the font styles of " + path);
  for (int s = 0; s < FontAssetArray::kStyles; ++s) {
    GameObject* child = GameObject::Create("Style" + std::to_string(s), root->transform());
    auto* style = child->AddComponent<FontDataArray>();
    // Stored before the checks that may skip to the next style, so a style the file lacks or gives
    // in a wrong form still has its component, with default entries.
    table->FontAssetBase[static_cast<size_t>(s)] = style;
    // A short file leaves the remaining styles at their defaults, and styles beyond kStyles are
    // never read.
    if (!styles.is_array() || s >= static_cast<int>(styles.size())) continue;
    const nlohmann::json& st = styles[static_cast<size_t>(s)];
    if (!st.is_object() || !st.contains("entries") || !st["entries"].is_array()) continue;
    const nlohmann::json& entries = st["entries"];
    // Stops at the shorter of the two, the language columns or the entries given. An entry's place
    // in the array is its language column, so entries cannot be reordered freely.
    for (int l = 0; l < FontDataArray::kLanguages && l < static_cast<int>(entries.size()); ++l) {
      const nlohmann::json& e = entries[static_cast<size_t>(l)];
      if (!e.is_object()) continue;
      FontAssetSet& set = style->FontSet[static_cast<size_t>(l)];
      // The font and the spacings are read separately: an entry without a font name keeps the
      // default font but still takes its spacings, and each missing spacing becomes 0.
      if (e.contains("font") && e["font"].is_string()) set.FontAssetData = Font::Find(e["font"].get<std::string>());
      set.SpacingOpt_Character = Number(e, "character");
      set.SpacingOpt_Word = Number(e, "word");
      set.SpacingOpt_Line = Number(e, "line");
      set.SpacingOpt_Paragraph = Number(e, "paragraph");
    }
  }
  return root;
}

GameObject* SpecialServicesTemplate() {
  GameObject* go = GameObject::Create("SpecialServices");
  // The four sources go on before the controller, so they are already there when its code first
  // runs.
  for (int i = 0; i < 4; ++i) go->AddComponent<AudioSource>();
  auto* audio = go->AddComponent<AudioControllor>();
  AddGameSounds(*audio);
  return go;
}

}  // namespace

// Music and effects are appended, so call this once per controller: a second call would double
// both lists. A clip's place in its list is its number, for example 2 for "bgm_battle" and 3 for
// "se_win", so a name put in the middle would shift all that follow.
void AddGameSounds(AudioControllor& audio) {
  for (const char* m : {"bgm_title", "bgm_story", "bgm_battle", "bgm_ending", "bgm_continue"})
    audio.BGM_Clip.push_back(AudioClip::Load(std::string("sound/") + m + ".wav"));
  for (const char* s :
       {"se_tap", "se_page", "se_ok", "se_win", "se_lose", "se_stun", "se_swing", "se_bloom", "se_bell", "se_rush"})
    audio.SE_Clip.push_back(AudioClip::Load(std::string("sound/") + s + ".wav"));
  // Hit, dodge, critical and rush slap, counter blow, blocked strike, critical blow.
  const char* battle[] = {"se_hit", "se_dodge", "se_slap_rush", "se_counter", "se_block", "se_critical_blow"};
  // Writes slots 0 to 5 by index instead of appending, so BattleSE_Clip must already have six
  // places.
  for (int i = 0; i < 6; ++i) audio.BattleSE_Clip[i] = AudioClip::Load(std::string("sound/") + battle[i] + ".wav");
}

void RegisterCoreTemplates() {
  Engine::RegisterTemplate("PublicValue", PublicValueTemplate);
  Engine::RegisterTemplate("FadeScreen", FadeScreenTemplate);
  Engine::RegisterTemplate("ParticleControllor", ParticleControllorTemplate);
  // SparkTemplate needs a look, so a lambda supplies it. The name is given twice, once for the
  // registry and once for the object that is made; keep the two alike.
  Engine::RegisterTemplate("Particle_Hit", [] { return SparkTemplate("Particle_Hit", kHitSparks); });
  Engine::RegisterTemplate("Particle_Critical", [] { return SparkTemplate("Particle_Critical", kCriticalSparks); });
  Engine::RegisterTemplate("Particle_Stun", [] { return SparkTemplate("Particle_Stun", kStunSparks); });
  Engine::RegisterTemplate("Particle_Burst", BurstTemplate);
  Engine::RegisterTemplate("ScenarioControllor", ScenarioTemplate);
  Engine::RegisterTemplate("FontData", FontDataTemplate);
  Engine::RegisterTemplate("SpecialServices", SpecialServicesTemplate);
  // A bare object with no component added here.
  Engine::RegisterTemplate("AudioC", [] { return GameObject::Create("AudioC"); });
}

}  // namespace scenes
