// Swipe capture: the pointer history in world units, the movement measure, the trail pieces and
// the segment tests of the heroine's and the rival's turns.
#include "battle/BattleMain.h"
#include "core/PublicValeSc.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"

using engine::Input;
using engine::Vector3;

namespace {
Vector3 PointerWorld() {
  Vector3 p = Input::mousePosition();
  // The pointer's own z is replaced by a fixed depth of 10. The capture tap in PlayerTurnFrame
  // converts with the same depth, so both work in the same world units.
  return engine::Camera::MainScreenToWorld({p.x, p.y, 10});
}
// The platform's vector equality: the points are closer than 1e-5.
bool SamePoint(Vector3 a, Vector3 b) {
  Vector3 d = a - b;
  // Compares squared lengths to avoid a root: 1e-5 squared is 1e-10. A step of 0.00002 gives 4e-10
  // and counts as movement.
  return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
}
}  // namespace

void BattleMain::EraseTrail() {
  for (auto& piece : llsc)
    if (piece) engine::Destroy(piece->gameObject());
}

void BattleMain::TouchDownSample() {
  Dpos = PointerWorld();
  // With all four samples equal, the first step starts at the press. Otherwise the jump from the
  // end of the previous swipe would be measured as a fast stroke.
  TouchList.fill(Dpos);
}

void BattleMain::RefreshLines() {
  if (!Lsc) return;
  // Must run before the copies below, which read the end points it leaves in Lsc. Without Lsc the
  // hit lines keep their last values.
  Lsc->CariculateVector(Critical_length);
  HitLine_Hit = {Lsc->Hit_Start_Position, Lsc->Hit_End_Position};
  HitLine_Out = {Lsc->Out_Start_Position, Lsc->Out_End_Position};
  HitLine_Critical = {Lsc->Critical_Start_Position, Lsc->Critical_End_Position};
}

void BattleMain::ShiftSample() {
  Dpos = PointerWorld();
  // Shifts from the oldest end; the opposite order would copy the newest sample into every slot.
  TouchList[3] = TouchList[2];
  TouchList[2] = TouchList[1];
  TouchList[1] = TouchList[0];
  TouchList[0] = Dpos;
}

void BattleMain::MeasureStep() {
  const Vector3 &T0 = TouchList[0], &T1 = TouchList[1];
  float d = std::sqrt((T0.y - T1.y) * (T0.y - T1.y) + (T0.x - T1.x) * (T0.x - T1.x));
  Res = static_cast<float>(engine::Screen::width);
  // Scales the step to a screen 600 wide, so the speed limit does not depend on resolution. At
  // width 1200, a step of 80 becomes 40 and passes the default HitSpeed of 30.
  lg = d * (600 / Res);
  SpeedCheck = HitSpeed <= lg;
  AddTrailPiece();
}

void BattleMain::AddTrailPiece() {
  // A cubic Hermite curve between the two previous samples, drawn one frame late.
  const Vector3 &P0 = TouchList[2], &P1 = TouchList[1];
  // Tangents are half of the step into P0 and half of the step out of P1, so four samples are
  // needed.
  Vector3 m0 = (TouchList[2] - TouchList[3]) / 2, m1 = (TouchList[0] - TouchList[1]) / 2;
  float ax = 2 * P0.x - 2 * P1.x + m0.x + m1.x, ay = 2 * P0.y - 2 * P1.y + m0.y + m1.y;
  float bx = 3 * P1.x - 3 * P0.x - 2 * m0.x - m1.x, by = 3 * P1.y - 3 * P0.y - 2 * m0.y - m1.y;
  float t = 0;
  for (auto& p : TrailPos) {
    // At t = 0 this gives P0 and at t = 1 it gives P1, so successive pieces join. For x with P0 =
    // 0, P1 = 10 and both tangents 5, ax is -10, bx is 15, and the midpoint is 5. The 21 points
    // advance t by 0.05.
    p = {ax * t * t * t + bx * t * t + m0.x * t + P0.x, ay * t * t * t + by * t * t + m0.y * t + P0.y, -100};
    t += 0.05f;
  }
  engine::GameObject* piece = engine::Instantiate(TrailNew, transform()->parent());
  // The index advances before the store and wraps from 49 to 0. A reused slot forgets its old
  // piece, so EraseTrail reaches at most the latest 50.
  llscCount = llscCount + 1 >= 50 ? 0 : llscCount + 1;
  llsc[llscCount] = piece ? piece->GetComponent<LineTrailSc>() : nullptr;
  if (llsc[llscCount]) llsc[llscCount]->SetTrail(TrailPos);
}

void BattleMain::PlayerTurnSample() {
  if (Pvc && Pvc->DebugTextOn)
    for (const Vector3& end : HitLine_Hit) engine::Instantiate(TrailBase, transform()->parent(), end);
  RefreshLines();
  ShiftSample();
  // Releasing does not end the sampling: the last step below still counts, and PlayerAttackCheck
  // judges the swipe in the next frame.
  if (!Input::GetMouseButton(0)) PlayerStatus = P_TURN::PLAYER_ATTACKCHECK;
  if (SamePoint(TouchList[0], TouchList[1])) return;
  MeasureStep();
  // Slow steps add to the length too, since the speed test comes afterwards.
  PlayerLength += lg;
  if (!SpeedCheck) return;
  const Vector3 &T0 = TouchList[0], &T1 = TouchList[1];
  // The result latches, so the first fast crossing fixes the damage for the whole swipe. With
  // power 50, speed 120 and length 400 it is 50 + 12 + 10 = 72.
  if (ResultHit != 1 && SwipeCrosses(T1, T0, HitLine_Hit[0], HitLine_Hit[1])) {
    ResultHit = 1;
    PlayerHitSpeed = lg;
    PlayerAttackDamage = PlayerAttackPower;
    if (lg > 100) PlayerAttackDamage += lg * 0.1f;
    if (PlayerLength > 200) PlayerAttackDamage += PlayerLength / 40;
  }
  if (ResultCritical != 1 && SwipeCrosses(T1, T0, HitLine_Critical[0], HitLine_Critical[1])) ResultCritical = 1;
  if (ResultOut != 1 && SwipeCrosses(T1, T0, HitLine_Out[0], HitLine_Out[1])) ResultOut = 1;
}

void BattleMain::EnemyTurnSample() {
  ShiftSample();
  if (!Input::GetMouseButton(0)) PlayerStatus_E = E_TURN_P::PLAYER_NOTOUCH_E;
  MeasureStep();
  if (!SpeedCheck) return;
  const Vector3 &T0 = TouchList[0], &T1 = TouchList[1];
  // A fast stroke to the right is the guard gesture: with HitSpeed 30, at least 90 world units in
  // one step. It returns before the segment tests, so it cannot also count as a slap. Once
  // gurd_flg is 1, such strokes are tested as slaps until a new touch clears it.
  if (T0.x - T1.x >= 3 * HitSpeed && gurd_flg == 0) {
    if (PlayerMoveStatus == PlayerMove_Status::PLAYER_INPUT) Player_Gurd_OK = true;
    return;
  }
  if (ResultHit != 1 && SwipeCrosses(T1, T0, HitLine_Hit[0], HitLine_Hit[1])) {
    ResultHit = 1;
    PlayerHitSpeed = lg;
    // Flat power, without the speed and length bonuses of the heroine's own turn.
    PlayerAttackDamage = PlayerAttackPower;
  }
  if (ResultCritical != 1 && SwipeCrosses(T1, T0, HitLine_Critical[0], HitLine_Critical[1])) ResultCritical = 1;
  if (ResultOut != 1 && SwipeCrosses(T1, T0, HitLine_Out[0], HitLine_Out[1])) ResultOut = 1;
}

bool BattleMain::RushSample() {
  RefreshLines();
  ShiftSample();
  if (SamePoint(TouchList[0], TouchList[1])) return false;
  MeasureStep();
  return true;
}
