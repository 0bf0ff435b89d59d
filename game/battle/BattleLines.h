#pragma once
// The three segments on the rival's body that swipes are tested against, the swipe trail and a
// few decorative pieces of the battle screen.
#include <array>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"

/// Whether the swipe step T1 -> T0 crosses the segment L0 -> L1. Only one rotational sense
/// counts (a step crossing the other way, or running parallel, does not) and every bound is
/// strict, so a step that starts or ends on the segment does not cross it.
[[nodiscard]] bool SwipeCrosses(engine::Vector3 T1, engine::Vector3 T0, engine::Vector3 L0, engine::Vector3 L1);

/// The rival's hit, critical and out segments and the rush tap target's anchor, in world units.
class LineCalculateSc : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Line_Hit_Object, Line_Out_Object, Line_Critical_Object;
  engine::Ref<engine::GameObject> Caputure_Object;
  /// The animated body that carries the line objects.
  engine::Ref<engine::GameObject> AnimeObject;

  engine::Vector3 Hit_Start_Position, Hit_End_Position;
  engine::Vector3 Out_Start_Position, Out_End_Position;
  engine::Vector3 Critical_Start_Position, Critical_End_Position;
  engine::Vector3 CaputurePosition;

  /// Every position CariculateVector stores.
  struct Positions {
    engine::Vector3 Hit_Start_Position, Hit_End_Position;
    engine::Vector3 Out_Start_Position, Out_End_Position;
    engine::Vector3 Critical_Start_Position, Critical_End_Position;
    engine::Vector3 CaputurePosition;
  };
  /// Recomputes every position; C_length scales the critical segment. Each line object is a
  /// segment 100 units long at scale 1 centred on its place. The hit results take the segment
  /// placed by Line_Out_Object and the out results the one placed by Line_Hit_Object.
  void CariculateVector(float C_length);
  /// The positions CariculateVector would store now, without storing them (for onlookers); the
  /// stored ones while there is no animated body, the stored anchor while there is no anchor.
  [[nodiscard]] Positions Calculate(float C_length) const;
  [[nodiscard]] engine::Vector3 GetHitStartPosition() const { return Hit_Start_Position; }
  [[nodiscard]] engine::Vector3 GetHitEndPosition() const { return Hit_End_Position; }
  [[nodiscard]] engine::Vector3 GetOutStartPosition() const { return Out_Start_Position; }
  [[nodiscard]] engine::Vector3 GetOutEndPosition() const { return Out_End_Position; }
  [[nodiscard]] engine::Vector3 GetCriticalStartPosition() const { return Critical_Start_Position; }
  [[nodiscard]] engine::Vector3 GetCriticalEndPosition() const { return Critical_End_Position; }
  [[nodiscard]] engine::Vector3 GetCaputurePosition() const { return CaputurePosition; }
};

/// One piece of the swipe trail; removes itself half a second after it was made.
class LineTrailSc : public engine::Component {
 public:
  engine::Ref<engine::LineRenderer> Lr;
  void Awake() override;
  /// Shows the 21 points as a polyline.
  void SetTrail(const std::array<engine::Vector3, 21>& TrailPos);
};

/// Three hit circles placed across the screen when it is created.
class AttackLine : public engine::Component {
 public:
  /// Template of one circle.
  std::string HitCircleObj;
  std::array<engine::Vector3, 3> HitCirclePosition;
  std::array<engine::Ref<engine::GameObject>, 3> HitCircleInstance;
  void Start() override;
};

/// Holds the pictures of a hit circle; no behaviour.
class HitCircle : public engine::Component {
 public:
  std::vector<engine::SpritePtr> HitCircleObj;
};

/// An arrow that starts invisible.
class ArrowLineSc : public engine::Component {
 public:
  void Start() override;
};

/// An arrow piece that fades out within ten frames and removes itself after 3.5 seconds.
class ArroeTrail : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> spr;
  float al = 1;
  void Start() override;
  void Update() override;
};
