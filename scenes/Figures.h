#pragma once
// The game's people as rigs of drawn parts: the heroine (seen from the front), the five rivals
// and Gran. The duel, the story pictures and the title all build them here, so that a person
// looks the same wherever she appears and every clip finds the same part names:
//   <root> / Neck, Body, ArmR, ArmL, Head / HairBack, Face, Eyes, Mouth, HairFront, Hat
// The head's centre is the root's origin; arms hang from shoulder joints and turn their hand
// (0 = down, positive = counter-clockwise).
#include "engine/core/GameObject.h"

namespace scenes {

/// Who a figure is: 0 the heroine, 1 to 5 the rivals of the stages, 6 Gran.
enum Who { kHeroine = 0, kDot = 1, kBruna = 2, kOdette = 3, kSabine = 4, kMagda = 5, kGran = 6 };
inline constexpr int kPeople = 7;

/// How one person is drawn beyond her own pictures (assets/battle/<prefix>*.svg).
struct FigureLook {
  const char* prefix;
  /// Shoulder joints at (±shoulderX, -250) of the head's centre.
  float shoulderX;
  /// Tint of the shared face and neck.
  engine::Color skin;
  /// Height of the stun stars' ring above the head's centre.
  float starsY;
  /// Whether she wears something on her head (a <prefix>hat picture).
  bool hat;
};

/// The look of a person (clamped to the known ones).
[[nodiscard]] const FigureLook& LookOf(int who);

/// Sorting order offsets of a figure's layers from its base order.
enum FigureLayer {
  kHairBackLayer = 0,
  kNeckLayer = 1,
  kBodyLayer = 2,
  kFaceLayer = 4,
  kFeatureLayer = 5,
  kHairFrontLayer = 6,
  kHatLayer = 7,
  kArmLayer = 8,
  kOverlayLayer = 9
};

/// Builds a person's parts under `root` (her animated object) from sorting order `order` up.
/// Returns her head.
engine::Transform* BuildFigure(engine::Transform* root, int who, int order);

/// Lets petals of both kinds drift across the screen from its sides, one every `interval` s.
class PetalSpawner : public engine::Component {
 public:
  float interval = 0.35f;
  void Update() override;

 private:
  float wait_ = 0;
};

}  // namespace scenes
