/*
 * Runs a hidden panel that edits the per-stage fighter tables held in PublicValeSc. Start fills
 * those tables once from the fighter templates; Update then counts held frames until the panel
 * opens, and from there turns a held button into repeated calls of Act. Act finds the selected
 * button by name and passes its tag to Step, which looks up the row in kRows, changes the value
 * and bounds it. DrawScreen walks the same table, so a row added there becomes both editable and
 * visible.
 */
#include "battle/HelpSc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "battle/Fighters.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// An infinite bound never triggers the comparison in Step, so such a row needs no special case.
constexpr float kNoBound = std::numeric_limits<float>::infinity();
using Field = PublicValeSc::Stages PublicValeSc::*;

// One editable row: the label it shows in, the tag of its buttons, the table it edits, the step
// and the bounds applied after a step (an upper bound may be another table of the same stage).
struct Row {
  // Index into P_HP_Text, not the position in kRows; the numbers skip 11 and 16, and 16 belongs to
  // the debug switch.
  int label;
  const char* tag;
  Field field;
  float step;
  float upMax;
  // When set, it replaces upMax, and the limit is read at the moment of the step. This keeps an
  // icon's worth from being raised above the current hit points.
  Field upMaxField;
  float downMin;
  bool fraction;
};

const Row kRows[] = {
    {0, "PlayeHp", &PublicValeSc::PlayerHP, 1, kNoBound, nullptr, 1, false},
    {1, "PlayerIconValue", &PublicValeSc::PlayerIconValue, 1, kNoBound, &PublicValeSc::PlayerHP, 1, false},
    {2, "PlayerAttack", &PublicValeSc::PlayerAttackPower, 1, kNoBound, nullptr, -kNoBound, false},
    {3, "PlayerCriticalAdd", &PublicValeSc::PlayerCriticalAdd, 1, kNoBound, nullptr, -kNoBound, false},
    {4, "PlayerTurnSpeed", &PublicValeSc::PlayerTurnSpeed, 0.1f, 2, nullptr, 0.5f, true},
    {5, "EnemyHp", &PublicValeSc::EnemyHP, 1, kNoBound, nullptr, 1, false},
    {6, "EnemyIconValue", &PublicValeSc::EnemyIconValue, 1, kNoBound, &PublicValeSc::EnemyHP, 1, false},
    {7, "EnemyAttack", &PublicValeSc::EnemyAttackPower, 1, kNoBound, nullptr, -kNoBound, false},
    {8, "EnemyCriticalAdd", &PublicValeSc::EnemyCriticalAdd, 1, kNoBound, nullptr, 0, false},
    {9, "EnemyAttackValue", &PublicValeSc::EnemyAttackValue, 1, kNoBound, nullptr, -kNoBound, false},
    {10, "EnemyEscape", &PublicValeSc::EnemyEscape, 1, 100, nullptr, 0, false},
    {12, "EnemyMissRev", &PublicValeSc::EnemyMissReverse, 1, 100, nullptr, 0, false},
    {13, "EnemyFake", &PublicValeSc::EnemyFake, 1, 100, nullptr, 0, false},
    {14, "EnemyCritical", &PublicValeSc::EnemyCritical, 1, 100, nullptr, 0, false},
    {15, "EnemyTurnSpeed", &PublicValeSc::EnemyTurnSpeed, 0.1f, 2, nullptr, 0.5f, true},
    {17, "LimitAttackPower", &PublicValeSc::limitAttackPow, 1, 300, nullptr, 1, false},
    {18, "PiyoDamage", &PublicValeSc::PiyoDamage, 1, 300, nullptr, 1, false},
};
constexpr int kDebugLabel = 16;
constexpr const char* kDebugTag = "DebugMode";

// The value truncated to an integer, in decimal.
std::string IntegerText(float v) {
  // Converting a NaN or an out-of-range double to long long is undefined, so NaN becomes 0 and the
  // rest is held within 9.0e18, just inside the 64-bit limit.
  double t = std::isnan(v) ? 0.0 : std::clamp(std::trunc(static_cast<double>(v)), -9.0e18, 9.0e18);
  return std::to_string(static_cast<long long>(t));
}

// The float with at most 6 significant digits (0.5, 1.5, 2): a value that gathered rounding
// error over its steps of 0.1 shows as 1.5 or 0.7, not 1.5000001 or 0.6999999.
std::string FloatText(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

}  // namespace

void HelpSc::Start() {
  ls = gameObject()->GetComponent<LogoSc>();
  if (Can) Can->SetActive(false);
  status = count = LR_Check = TapCount = StageNo = EditStage = 0;
  ev = EventSystem::current();
  GameObject* pv = GameObject::Find("PublicValue");
  Pvc = pv ? pv->GetComponent<PublicValeSc>() : nullptr;
  if (!Pvc) {
    Log::Error("HelpSc: no PublicValue object");
    return;
  }
  // FirstTime lives in the shared object, so a later Start with the same object keeps the values
  // edited in the panel instead of loading the templates again.
  if (Pvc->FirstTime == 0) {
    FillTables();
    Pvc->FirstTime = 1;
  }
  DrawScreen();
}

// The numbers can only be read from a live object, so each template is instantiated, copied from
// and destroyed again. A template that yields no object or lacks the component leaves its entries
// untouched.
void HelpSc::FillTables() {
  PublicValeSc& v = *Pvc;
  if (GameObject* copy = Instantiate(Pl_O)) {
    // One heroine template serves all five stages. Turn speed, attack limit and PiyoDamage are set
    // to constants here rather than taken from the template.
    if (const auto* p = copy->GetComponent<PlayerParamator>())
      for (size_t i = 0; i < 5; ++i) {
        v.PlayerHP[i] = p->Player_HP;
        v.PlayerIconValue[i] = p->HpIconAv;
        v.PlayerAttackPower[i] = p->Player_Power;
        v.PlayerCriticalAdd[i] = p->Player_CriticalAdd;
        v.PlayerTurnSpeed[i] = 1;
        v.limitAttackPow[i] = 10;
        v.PiyoDamage[i] = 200;
      }
    Destroy(copy);
  }
  for (size_t i = 0; i < 5; ++i) {
    GameObject* copy = Instantiate(En_O[i]);
    if (!copy) continue;
    if (const auto* e = copy->GetComponent<EnemyParamator>()) {
      v.EnemyHP[i] = e->Enemy_MAX_HP;
      v.EnemyIconValue[i] = e->HpIconAv;
      v.EnemyAttackPower[i] = e->Enemy_Power;
      v.EnemyCriticalAdd[i] = e->Enemy_CriticalAdd;
      v.EnemyAttackValue[i] = e->Enemy_AttackValue;
      v.EnemyEscape[i] = e->Enemy_Escape;
      v.EnemyReverse[i] = e->Enemy_ReverseValue;
      v.EnemyMissReverse[i] = e->Enemy_MissReverseValue;
      v.EnemyFake[i] = e->Enemy_Fake;
      v.EnemyCritical[i] = e->Enemy_Critical;
      v.EnemyDubble[i] = e->Enemy_Double;
      v.EnemyTurnSpeed[i] = 1;
    }
    Destroy(copy);
  }
}

void HelpSc::Update() {
  bool held = Input::GetMouseButton(0);
  if (status == 0) {
    if (!held) return;
    // Releasing the finger does not reset TapCount, so several short presses add up: 150 frames
    // and later 51 more open the panel.
    if (++TapCount == kOpenFrames) {
      if (ls) ls->status = 1;
      status = 1;
      if (Can) Can->SetActive(true);
      count = 0;
    }
    return;
  }
  if (!held) {
    // Clearing rep on release makes the next press act at once.
    rep = 0;
    return;
  }
  // A held button acts at once, pauses 28 frames, then acts every frame.
  bool act = true;
  // rep 0 acts, 1 to 28 wait and 29 acts again; it then rests at 30, which skips this block, so
  // each further held frame acts without the counter growing.
  if (rep <= 29) {
    act = rep == 0 || rep == 29;
    ++rep;
  }
  if (act) Act();
}

void HelpSc::Act() {
  GameObject* selected = ev ? ev->currentSelectedGameObject() : nullptr;
  if (!selected || !Pvc) return;
  // Exit returns before Step, and setting status to 0 sends Update back to its closed branch.
  if (selected->name == "Exit") {
    if (Can) Can->SetActive(false);
    if (ls) ls->status = 0;
    status = 0;
    DrawScreen();
    return;
  }
  if (selected->name == "PanelUp")
    Step(selected->tag, true);
  else if (selected->name == "PanelDown")
    Step(selected->tag, false);
  DrawScreen();
}

// StageNo picks the table entry and must stay within 0 to 4, the entries FillTables writes. A tag
// that matches no row changes nothing.
void HelpSc::Step(const std::string& tag, bool up) {
  size_t i = static_cast<size_t>(StageNo);
  // The debug switch is a flag without a row in kRows, so it is handled first: up turns it on and
  // down turns it off.
  if (tag == kDebugTag) {
    Pvc->DebugOn = up;
    return;
  }
  for (const Row& row : kRows) {
    if (tag != row.tag) continue;
    float& value = ((*Pvc).*row.field)[i];
    if (up) {
      // The step is applied first and then cut back, and only against the bound in its own
      // direction: a speed of 1.95 goes to 2.05 and ends at 2.
      value += row.step;
      float max = row.upMaxField ? ((*Pvc).*row.upMaxField)[i] : row.upMax;
      if (value > max) value = max;
    } else {
      value -= row.step;
      if (value < row.downMin) value = row.downMin;
    }
    return;
  }
}

void HelpSc::DrawScreen() {
  if (!Pvc) return;
  auto write = [this](int label, const std::string& text) {
    // Labels past the end of the list or left unassigned are skipped, so a panel with fewer texts
    // still draws the rest.
    if (label < static_cast<int>(P_HP_Text.size()) && P_HP_Text[static_cast<size_t>(label)])
      P_HP_Text[static_cast<size_t>(label)]->text = text;
  };
  size_t i = static_cast<size_t>(StageNo);
  for (const Row& row : kRows) {
    float v = ((*Pvc).*row.field)[i];
    write(row.label, row.fraction ? FloatText(v) : IntegerText(v));
  }
  write(kDebugLabel, Pvc->DebugOn ? "ON" : "OFF");
}
