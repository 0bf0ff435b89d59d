// Templates of the duel: the heroine, the five rivals, the stage backgrounds, the swipe trail and
// the small decorative pieces. The fighters' numbers come from assets/battle/fighters.json and
// their motions from the animation states of assets/anim/battle_*.json.
#include "battle/BattleLines.h"
#include "battle/FighterTuning.h"
#include "battle/Fighters.h"
#include "battle/MotionFeel.h"
#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "scenes/BattleScenes.h"
#include "scenes/Figures.h"

using engine::AnimationLibrary;
using engine::Animator;
using engine::Color;
using engine::GameObject;
using engine::Sprite;
using engine::SpriteRenderer;
using engine::Transform;
using engine::Vector3;

namespace scenes {
namespace {

AnimationBase Motion(const std::string& state) { return AnimationBase{AnimationLibrary::Clip(state), {}, {}, {}, {}}; }

AnimationBase Motion(const std::string& state, const std::array<GameObject*, 3>& faces) {
  AnimationBase m = Motion(state);
  m.face2 = faces[0];
  m.face3 = faces[1];
  m.face4 = faces[2];
  return m;
}

// A sprite part of a fighter; the pivot places the part's turning point within the picture.
SpriteRenderer* Part(Transform* parent, const std::string& name, const std::string& art, Vector3 position, int order,
                     engine::Vector2 pivot = {0.5f, 0.5f}, Color tint = Color::white()) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->localPosition = position;
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Load("battle/" + art + ".svg", 1, pivot);
  sr->sortingOrder = order;
  sr->color = tint;
  return sr;
}

// A segment object of the rival: 100 units long at scale 1, turned by its z angle.
GameObject* LineObject(Transform* parent, const std::string& name, Vector3 position, float angle, float length) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->localPosition = position;
  go->transform()->localEulerAngles = {0, 0, angle};
  go->transform()->localScale = {length / 100, 1, 1};
  return go;
}

GameObject* HeroineTemplate() {
  GameObject* root = GameObject::Create("Heroine");
  auto* p = root->AddComponent<PlayerParamator>();
  static_cast<PlayerNumbers&>(*p) = FighterTuning::Get().heroine;
  GameObject* body = GameObject::Create("Body", root->transform());
  auto* animator = body->AddComponent<Animator>();
  animator->controller = AnimationLibrary::Controller("BattleHeroine");
  body->AddComponent<::AnimationEvent>();
  body->AddComponent<MotionFeel>();
  Transform* b = body->transform();
  // Arms hang from the shoulder joint near the top of their picture (160 x 420, joint 40 down).
  const engine::Vector2 shoulder{0.5f, 1 - 40.0f / 420};
  Part(b, "ArmL", "heroine_arm", {100, -680, 0}, 21, shoulder)->flipX = true;
  Part(b, "Torso", "heroine_torso", {250, -800, 0}, 22);
  Part(b, "Head", "heroine_head", {245, -560, 0}, 23);
  Part(b, "ArmR", "heroine_arm", {400, -680, 0}, 24, shoulder);

  p->Start_A_n = Motion("P_Start");
  for (int i = 0; i < 4; ++i) p->Wait_A_n[i] = Motion("P_Wait" + std::to_string(i));
  p->Set_A_n = {Motion("P_Set")};
  p->Attack_A_n = {Motion("P_Attack")};
  p->SetC_A_n = Motion("P_SetC");
  p->Critical_A_n = Motion("P_Critical");
  p->Damage_A_n = Motion("P_Damage");
  p->DamageC_A_n = Motion("P_DamageC");
  p->Guard_A_n = Motion("P_Guard");
  p->Piyo_A_n = Motion("P_Piyo");
  p->Capture_A_n = Motion("P_Capture");
  p->Set2_A_n = Motion("P_Set2");
  for (int i = 0; i < 3; ++i) {
    p->RushL_A_n[i] = Motion("P_RushL" + std::to_string(i));
    p->RushR_A_n[i] = Motion("P_RushR" + std::to_string(i));
  }
  p->Win_A_n = Motion("P_Win");
  p->Dead_A_n = Motion("P_Dead");
  p->RushEnd_A_n = Motion("P_RushEnd");
  p->Miss_A_n = Motion("P_Miss");
  p->SetEnd_A_n = Motion("P_SetEnd");
  p->AttackEnd_A_n = Motion("P_AttackEnd");
  p->WinRush_A_n = Motion("P_WinRush");
  return root;
}

// A face overlay on the rival's head, hidden until the battle shows it; the swollen cheek takes
// her skin's tint, as it is her face's own flesh.
GameObject* Overlay(Transform* head, const std::string& name, const std::string& art, Vector3 at,
                    const std::string& extra = "", Vector3 extraAt = {}, Color tint = Color::white()) {
  SpriteRenderer* sr = Part(head, name, art, at, 8 + kOverlayLayer, {0.5f, 0.5f}, tint);
  if (!extra.empty()) Part(sr->transform(), "Extra", extra, extraAt, 8 + kOverlayLayer + 1);
  sr->gameObject()->SetActive(false);
  return sr->gameObject();
}

GameObject* RivalTemplate(int stage) {
  const FighterTuning& tuning = FighterTuning::Get();
  const RivalLook& look = tuning.looks[static_cast<size_t>(stage)];
  GameObject* root = GameObject::Create("Rival" + std::to_string(stage + 1));
  auto* e = root->AddComponent<EnemyParamator>();
  static_cast<EnemyNumbers&>(*e) = tuning.rivals[static_cast<size_t>(stage)];
  auto* lines = root->AddComponent<LineCalculateSc>();

  // The body stands at the world origin once the rival is placed at (-400, -240).
  GameObject* anime = GameObject::Create("Anime", root->transform());
  anime->transform()->localPosition = {400, 240, 0};
  auto* animator = anime->AddComponent<Animator>();
  animator->controller = AnimationLibrary::Controller("BattleRival");
  animator->speed = look.motionSpeed;
  anime->AddComponent<::AnimationEvent>();
  anime->AddComponent<MotionFeel>();
  Transform* a = anime->transform();
  Transform* h = BuildFigure(a, stage + 1, 8);
  const Vector3 cheek{90, -60, 0};
  const Color skin = LookOf(stage + 1).skin;
  std::array<GameObject*, 3> normal = {Overlay(h, "face2_n", "face2", cheek), Overlay(h, "face3_n", "face3", cheek),
                                       Overlay(h, "face4_n", "face4", cheek, "", {}, skin)};
  const Vector3 stars{-cheek.x, LookOf(stage + 1).starsY - cheek.y, 0};
  GameObject* face2p = Overlay(h, "face2_p", "face2", cheek, "face_stun0", stars);
  GameObject* face3p = Overlay(h, "face3_p", "face3", cheek, "face_stun0", stars);
  GameObject* face4p = Overlay(h, "face4_p", "face4", cheek, "face_stun0", stars, skin);
  GameObject* face4c = Overlay(h, "face4_c", "face4", cheek, "face_cry", {-90, -40, 0}, skin);
  std::array<GameObject*, 3> stun = {face2p, face3p, face4p};
  std::array<GameObject*, 3> caught = {face2p, face3p, face4c};

  // The segments: the slap lands across the cheek the heroine's right hand reaches; a slap low
  // across the neck goes into the out zone. The battle takes the hit segment from the out
  // object's place and the out segment from the hit object's place.
  lines->AnimeObject = anime;
  lines->Line_Out_Object = LineObject(a, "HitLine_Cheek", {80, -20, 0}, 90, 240);
  lines->Line_Critical_Object = LineObject(a, "CriticalLine_Cheek", {80, -30, 0}, 90, 80);
  lines->Line_Hit_Object = LineObject(a, "OutLine_Neck", {40, -320, 0}, 90, 180);
  lines->Caputure_Object = LineObject(a, "CaptureAnchor", {0, 0, 0}, 0, 100);

  e->Start_A_n = Motion("R_Start");
  for (int i = 0; i < 4; ++i) e->Wait_A_n[i] = Motion("R_Wait" + std::to_string(i));
  e->Set_A_n = {Motion("R_Set0", normal), Motion("R_Set1", normal)};
  e->Attack_A_n = {Motion("R_Attack0", normal), Motion("R_Attack1", normal)};
  e->SetC_A_n = Motion("R_SetC", normal);
  e->Critical_A_n = Motion("R_Critical", normal);
  e->Damage_A_n = Motion("R_Damage", normal);
  e->DamageC_A_n = Motion("R_DamageC", normal);
  e->Guard_A_n = Motion("R_Guard", normal);
  e->Piyo_A_n = Motion("R_Piyo", stun);
  e->Capture_A_n = Motion("R_Capture", caught);
  e->Set2_A_n = Motion("R_Set2", normal);
  for (int i = 0; i < 3; ++i) {
    e->RushL_A_n.push_back(Motion("R_RushL" + std::to_string(i), caught));
    e->RushR_A_n.push_back(Motion("R_RushR" + std::to_string(i), caught));
  }
  e->PreSet_A_n = Motion("R_PreSet", normal);
  e->Win_A_n = Motion("R_Win", normal);
  e->Dead_A_n = Motion("R_Dead", normal);
  e->RushEnd_A_n = Motion("R_RushEnd", caught);
  e->Fake_A_n = Motion("R_Fake", normal);
  e->Attack_Double1_n = {Motion("R_Double1", normal)};
  e->Attack_Double2_n = {Motion("R_Double2", normal)};
  e->Miss_A_n = Motion("R_Miss", normal);
  e->SetEnd_A_n = Motion("R_SetEnd", normal);
  e->AttackEnd_A_n = Motion("R_AttackEnd", normal);
  e->TodomeLose_A_n = Motion("R_TodomeLose", normal);
  return root;
}

// The stage's place (battle/bg_stage<stage>.svg) and the rush rays that turn over it.
GameObject* BackgroundTemplate(int stage) {
  GameObject* root = GameObject::Create("StageBackGround");
  auto* animator = root->AddComponent<Animator>();
  animator->controller = AnimationLibrary::Controller("BattleBackground");
  // A little larger than the screen so that the critical's camera shake (up to 40 units) never
  // shows past the place's edges.
  Part(root->transform(), "BG", "bg_stage" + std::to_string(stage + 1), {0, 0, 0}, -100)->transform()->localScale = {
      1.08f, 1.08f, 1};
  SpriteRenderer* rush = Part(root->transform(), "Rush", "bg_rush", {0, 60, 0}, -90);
  rush->color = Color{1, 1, 1, 0};
  rush->transform()->localScale = {1.3f, 1.3f, 1};
  return root;
}

GameObject* TrailTemplate() {
  GameObject* go = GameObject::Create("Trail");
  auto* lr = go->AddComponent<engine::LineRenderer>();
  lr->SetWidth(34, 6);
  lr->SetColors(Color{1, 1, 1, 0.95f}, Color::FromBytes(255, 120, 170, 150));
  lr->sortingOrder = 40;
  go->AddComponent<LineTrailSc>();
  return go;
}

// The debug marker at the ends of the hit segment; it fades and removes itself.
GameObject* TrailMarkerTemplate() {
  GameObject* go = GameObject::Create("TrailMarker");
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Load("battle/hit_circle.svg");
  sr->sortingOrder = 41;
  go->transform()->localScale = {0.25f, 0.25f, 1};
  go->AddComponent<ArroeTrail>();
  return go;
}

GameObject* HitCircleTemplate() {
  GameObject* go = GameObject::Create("HitCircle");
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Load("battle/hit_circle.svg");
  sr->sortingOrder = 30;
  go->AddComponent<HitCircle>()->HitCircleObj = {sr->sprite};
  return go;
}

}  // namespace

void RegisterBattleTemplates() {
  engine::Engine::RegisterTemplate("Heroine", HeroineTemplate);
  for (int stage = 0; stage < kBattleStages; ++stage) {
    std::string n = std::to_string(stage + 1);
    engine::Engine::RegisterTemplate("Rival" + n, [stage] { return RivalTemplate(stage); });
    engine::Engine::RegisterTemplate("StageBackGround" + n, [stage] { return BackgroundTemplate(stage); });
  }
  engine::Engine::RegisterTemplate("BattleTrail", TrailTemplate);
  engine::Engine::RegisterTemplate("BattleTrailMarker", TrailMarkerTemplate);
  engine::Engine::RegisterTemplate("BattleHitCircle", HitCircleTemplate);
}

}  // namespace scenes
