/*
 * Places the rival's hit, out and critical segments from the current pose of its animated body,
 * and tests single swipe steps against a segment. Calculate derives the positions without storing
 * them, CariculateVector stores its result, and the getters return what was last stored, so those
 * values follow the body only when CariculateVector is called again. SwipeCrosses keeps no state
 * and works on the points its caller passes. The remaining components are short-lived or
 * decorative pieces that set themselves up when they start.
 */
#include "battle/BattleLines.h"

#include <cmath>

#include "engine/core/Engine.h"

using namespace engine;

bool SwipeCrosses(Vector3 T1, Vector3 T0, Vector3 L0, Vector3 L1) {
  Vector3 s = T0 - T1;
  Vector3 l = L0 - L1;
  // The cross product of swipe and segment, whose sign is the rotational sense. T1 (-1,0), T0
  // (1,0), L1 (0,-1), L0 (0,1) give 4, and both fractions below become 0.5, a crossing; swapping
  // T1 and T0 gives -4. Rejecting 0 here also keeps the divisions valid.
  float den = s.x * l.y - s.y * l.x;
  if (!(den > 0)) return false;
  Vector3 w = T1 - L1;
  // u is the fraction of the way along the swipe from T1; t is the fraction along the segment from
  // L1.
  float u = (l.x * w.y - l.y * w.x) / den;
  Vector3 o = L1 - T1;
  float t = (s.x * o.y - s.y * o.x) / -den;
  return 0 < t && t < 1 && 0 < u && u < 1;
}

namespace {
struct Segment {
  Vector3 start, end;
};

// The segment a line object places on the animated body A, scaled by k times its own scale.
Segment PlaceSegment(const Transform& A, const GameObject* line, float k) {
  // Without a line object both ends are the origin, and SwipeCrosses finds no crossing with a
  // segment of zero length.
  if (!line) return {};
  const Transform& L = *line->transform();
  float theta = L.localEulerAngles.z / 180.0f * 3.1415927f;
  float scale = L.localScale.x * k;
  Vector3 a = A.position();
  float cx = a.x + L.localPosition.x * A.localScale.x;
  float cy = a.y + L.localPosition.y * A.localScale.y;
  // 50 is half the length. A line with scale 2 turned by 90 degrees, with k 1, gets dx near 0 and
  // dy 100, so it is 200 units long. The body's scale moves the centre but does not enter the
  // length.
  float dx = 50 * scale * std::cos(theta), dy = 50 * scale * std::sin(theta);
  return {{cx - dx, cy - dy, 0}, {cx + dx, cy + dy, 0}};
}
}  // namespace

LineCalculateSc::Positions LineCalculateSc::Calculate(float C_length) const {
  Positions p{Hit_Start_Position,      Hit_End_Position,      Out_Start_Position, Out_End_Position,
              Critical_Start_Position, Critical_End_Position, CaputurePosition};
  if (!AnimeObject) return p;
  const Transform& A = *AnimeObject->transform();
  Segment hit = PlaceSegment(A, Line_Hit_Object.get(), 1);
  Segment out = PlaceSegment(A, Line_Out_Object.get(), 1);
  Segment critical = PlaceSegment(A, Line_Critical_Object.get(), C_length);
  p.Critical_Start_Position = critical.start;
  p.Critical_End_Position = critical.end;
  if (Caputure_Object) {
    Vector3 a = A.position();
    const Vector3& c = Caputure_Object->transform()->localPosition;
    p.CaputurePosition = {a.x + c.x * A.localScale.x, a.y + c.y * A.localScale.y, 0};
  }
  // The results are exchanged: "hit" is the segment of the out object and the other way round.
  p.Hit_Start_Position = out.start;
  p.Hit_End_Position = out.end;
  p.Out_Start_Position = hit.start;
  p.Out_End_Position = hit.end;
  return p;
}

void LineCalculateSc::CariculateVector(float C_length) {
  Positions p = Calculate(C_length);
  Hit_Start_Position = p.Hit_Start_Position;
  Hit_End_Position = p.Hit_End_Position;
  Out_Start_Position = p.Out_Start_Position;
  Out_End_Position = p.Out_End_Position;
  Critical_Start_Position = p.Critical_Start_Position;
  Critical_End_Position = p.Critical_End_Position;
  CaputurePosition = p.CaputurePosition;
}

void LineTrailSc::Awake() { Destroy(gameObject(), 0.5f); }

void LineTrailSc::SetTrail(const std::array<Vector3, 21>& TrailPos) {
  Lr = gameObject()->GetComponent<LineRenderer>();
  if (!Lr) return;
  Lr->SetPositionCount(21);
  for (int i = 0; i < 21; ++i) Lr->SetPosition(i, TrailPos[i]);
}

void AttackLine::Start() {
  HitCirclePosition = {Vector3{-500, 0, -20}, Vector3{0, -100, -20}, Vector3{500, -300, -20}};
  for (int i = 0; i < 3; ++i) HitCircleInstance[i] = Instantiate(HitCircleObj, nullptr, HitCirclePosition[i]);
}

void ArrowLineSc::Start() {
  if (auto* sr = gameObject()->GetComponent<SpriteRenderer>()) sr->color = Color{1, 1, 1, 0};
}

void ArroeTrail::Start() {
  Destroy(gameObject(), 3.5f);
  spr = gameObject()->GetComponent<SpriteRenderer>();
}

void ArroeTrail::Update() {
  // The colour is set before al drops, so the first update still draws at full alpha and the
  // second at 0.9.
  if (spr) spr->color = Color{1, 1, 1, al};
  al -= 0.1f;
}
