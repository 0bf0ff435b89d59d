/*
 * Puts a person together from layered sprites and sends petals in from the sides of the screen.
 * BuildFigure takes the person's row from kLooks, joins its prefix to the part names to choose the
 * pictures, and has Layer create each part with a sorting order counted from the caller's base.
 * Neck, face, eyes and mouth are pictures shared by everyone, which is why the row's skin tint
 * goes on the neck and face.
 */
#include "scenes/Figures.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace scenes {
namespace {

// The row number is the Who value, so rows must stay in the order of that enum.
const FigureLook kLooks[kPeople] = {
    {"heroine_front_", 205, Color::white(), 300, false},    // Lettie: bun, frilled band, apron
    {"r1_", 205, Color::white(), 350, true},                // Dot: cap
    {"r2_", 240, Color{0.89f, 0.72f, 0.6f, 1}, 345, true},  // Bruna: bandana, broad, tanned
    {"r3_", 205, Color::white(), 335, true},                // Odette: bow
    {"r4_", 205, Color::white(), 410, true},                // Sabine: shako and plume
    {"r5_", 215, Color::white(), 425, true},                // Magda: crown
    {"gran_", 205, Color::white(), 300, false},             // Gran: bun and glasses
};

// The pivot is the point of the picture that lands on `at` and about which the part turns.
SpriteRenderer* Layer(Transform* parent, const std::string& name, const std::string& art, Vector3 at, int order,
                      Vector2 pivot = {0.5f, 0.5f}, Color tint = Color::white()) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->localPosition = at;
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Load("battle/" + art + ".svg", 1, pivot);
  sr->sortingOrder = order;
  sr->color = tint;
  return sr;
}

}  // namespace

// Out-of-range numbers give the nearest end: -1 the heroine, 9 Gran.
const FigureLook& LookOf(int who) { return kLooks[std::clamp(who, 0, kPeople - 1)]; }

Transform* BuildFigure(Transform* root, int who, int order) {
  const FigureLook& look = LookOf(who);
  const std::string p = look.prefix;
  // Arms hang from the shoulder joint near the top of their picture (160 x 420, joint 40 down).
  const Vector2 shoulder{0.5f, 1 - 40.0f / 420};
  Layer(root, "Neck", "rival_neck", {0, -190, 0}, order + kNeckLayer, {0.5f, 0.5f}, look.skin);
  Layer(root, "Body", p + "body", {0, -420, 0}, order + kBodyLayer);
  // The pivot's height is 1 - 40/420, about 0.905 from the bottom, so a rotation swings the hand
  // and leaves the shoulder in place.
  Layer(root, "ArmR", p + "arm", {-look.shoulderX, -250, 0}, order + kArmLayer, shoulder);
  // Both arms use one picture; this one is mirrored.
  Layer(root, "ArmL", p + "arm", {look.shoulderX, -250, 0}, order + kArmLayer, shoulder)->flipX = true;
  // Neck and body stay outside the head, so moving it carries only the face, hair and hat.
  GameObject* head = GameObject::Create("Head", root);
  Transform* h = head->transform();
  // The head's layers share one 640 x 760 frame whose head centre is 40 below the middle.
  const Vector3 frame{0, 40, 0};
  Layer(h, "HairBack", p + "hair_back", frame, order + kHairBackLayer);
  Layer(h, "Face", "rival_face", {0, 0, 0}, order + kFaceLayer, {0.5f, 0.5f}, look.skin);
  Layer(h, "Eyes", "rival_eyes_normal", {0, 10, 0}, order + kFeatureLayer)->transform()->localScale = {1.15f, 1.15f, 1};
  Layer(h, "Mouth", "rival_mouth_normal", {0, -120, 0}, order + kFeatureLayer);
  Layer(h, "HairFront", p + "hair_front", frame, order + kHairFrontLayer);
  // Figures without a hat have no "Hat" object at all.
  if (look.hat) Layer(h, "Hat", p + "hat", frame, order + kHatLayer);
  return h;
}

// The wait starts at 0, so the first Update already releases a petal; after that at most one comes
// per frame.
void PetalSpawner::Update() {
  wait_ -= Time::deltaTime;
  if (wait_ > 0) return;
  wait_ = interval;
  bool fromLeft = Random::value() < 0.5f;
  Vector3 at{fromLeft ? -560.0f : 560.0f, Random::Range(-200.0f, 900.0f), 0};
  Instantiate(fromLeft ? "Petal_Mirel" : "Petal_Sovani", nullptr, at);
}

}  // namespace scenes
