/*
 * Shows the state of a duel: messages, consoles, hit-point icons, the score and a short-lived bar
 * mesh. Callers set a text, a number or a status, and the components carry the motion on in their
 * own Update calls. UI_Contollor hands messages to MessageContollor, while ScoreControllor splits
 * a score into digits for eight ScoreDraw columns, which roll and then settle. ScoreWindowMask
 * cuts a label's glyphs to a window whenever its mesh is rebuilt. References to labels, animators
 * and buttons may be empty, and the setters check for that before using them.
 */
#include "battle/BattleHud.h"

#include <algorithm>
#include <cmath>

#include "battle/Fighters.h"
#include "battle/ShareButtons.h"
#include "core/PublicValeSc.h"
#include "core/StartUp.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "story/ScriptData.h"

using namespace engine;

namespace {
// Takes the object kept by StartUp, or else looks it up by name; null when neither exists, so
// callers must check.
PublicValeSc* GlobalState() {
  GameObject* pv = StartUp::PV ? StartUp::PV.get() : GameObject::Find("PublicValue");
  return pv ? pv->GetComponent<PublicValeSc>() : nullptr;
}

// Counts in plays of the motion, so above 1 means it has run through once. A missing animator
// gives 0 and thus reads as not finished.
float StateTime(const Ref<Animator>& a) { return a ? a->GetCurrentAnimatorStateInfo(0).normalizedTime : 0; }

void SetLabel(const Ref<Text>& label, const std::string& s) {
  if (label) label->text = s;
}

// Cuts towards zero instead of rounding: 99.7 shows as 99, and 0.9 as 0.
std::string Truncated(float n) { return std::to_string(static_cast<long long>(n)); }
}  // namespace

// ---- battle message ----

void MessageContollor::Start() { anim = gameObject()->GetComponent<Animator>(); }

void MessageContollor::Play(const char* state) {
  if (anim) anim->Play(state);
}

void MessageContollor::SetMesStart() { Play("Start"); }
void MessageContollor::SetMesWin() { Play("Win"); }
void MessageContollor::SetMesLose() { Play("Lose"); }
void MessageContollor::SetMesRushStart() { Play("RashStart"); }
void MessageContollor::SetMesRushFinish() { Play("RashFinish"); }

void MessageContollor::SetMesSpeed(float s) {
  // Fetched again so that this works before Start has run. UI_Contollor sets the speed before each
  // message, so the Play that follows finds the animator too.
  anim = gameObject()->GetComponent<Animator>();
  if (anim) anim->speed = s;
}

// ---- HUD controller ----

void UI_Contollor::Start() {
  status = UI_STATUS::STAY;
  auto take = [](const Ref<GameObject>& console) -> Ref<Animator> {
    return console ? console->GetComponent<Animator>() : nullptr;
  };
  PlayerConsoleAnime = take(PlayerConsole);
  EnemyConsoleAnime = take(EnemyConsole);
  ScoreConsoleAnime = take(ScoreConsole);
  MatorBaseAnime = take(MatorBase);
  GuideConsoleAnime = take(GuideConsole);
  Pvc = GlobalState();
  // Holds the guide still until SetGuideMessage sets it going.
  if (GuideConsoleAnime) GuideConsoleAnime->speed = 0;
  // The debug lists stay visible only when the global state exists and asks for them.
  if (!Pvc || !Pvc->DebugTextOn) {
    if (DebugListP) DebugListP->SetActive(false);
    if (DebugListE) DebugListE->SetActive(false);
  }
}

// A small state machine: STAGE_IN starts the four consoles and STAGE_START the opening message,
// each for one frame, then WAIT leads to END. STAY and END do nothing until the status is set from
// outside.
void UI_Contollor::Update() {
  switch (status) {
    case UI_STATUS::INITIALIZE: status = UI_STATUS::STAY; break;
    case UI_STATUS::STAGE_IN:
      if (PlayerConsoleAnime) PlayerConsoleAnime->Play("PCstart");
      if (EnemyConsoleAnime) EnemyConsoleAnime->Play("ECstart");
      if (ScoreConsoleAnime) ScoreConsoleAnime->Play("scoreStart");
      if (MatorBaseAnime) MatorBaseAnime->Play("meterStart");
      status = UI_STATUS::WAIT;
      break;
    case UI_STATUS::STAGE_START:
      if (MS_controllor) {
        MS_controllor->SetMesSpeed(1);
        MS_controllor->SetMesStart();
      }
      status = UI_STATUS::WAIT;
      break;
    case UI_STATUS::WAIT:
      // All four motions must have played through. This looks at the consoles and not at the
      // message, and if one of the animators is missing, its time of 0 keeps the status at WAIT.
      if (StateTime(PlayerConsoleAnime) > 1 && StateTime(EnemyConsoleAnime) > 1 && StateTime(ScoreConsoleAnime) > 1 &&
          StateTime(MatorBaseAnime) > 1)
        status = UI_STATUS::END;
      break;
    case UI_STATUS::STAY:
    case UI_STATUS::END: break;
  }
}

// NO_TEXT leaves the banner as it is. Start stopped the animator, so the speed has to be restored
// for the new state to move.
void UI_Contollor::SetGuideMessage(GUID_MESSAGE st) {
  if (st == GUID_MESSAGE::NO_TEXT || !GuideConsoleAnime) return;
  GuideConsoleAnime->speed = 1;
  GuideConsoleAnime->Play(st == GUID_MESSAGE::HIPPATAKE ? "playerStart" : "enemyStart");
}

void UI_Contollor::SetTextP(const std::string& s) { SetLabel(P_Anime, s); }
void UI_Contollor::SetTextE(const std::string& s) { SetLabel(E_Anime, s); }
void UI_Contollor::SetTextPowP(float n) { SetLabel(P_Pow, Truncated(n)); }
void UI_Contollor::SetTextPowE(float n) { SetLabel(E_Pow, Truncated(n)); }
void UI_Contollor::SetTextHpP(float n) { SetLabel(P_HP, Truncated(n)); }
void UI_Contollor::SetTextHpE(float n) { SetLabel(E_HP, Truncated(n)); }
void UI_Contollor::SetTextAttackP(const std::string& s) { SetLabel(P_str, s); }
void UI_Contollor::SetTextAttackE(const std::string& s) { SetLabel(E_str, s); }
void UI_Contollor::DebugTextSet(const std::string& s) { SetLabel(tObj, s); }

void UI_Contollor::SetMesStart() {
  if (!MS_controllor) return;
  MS_controllor->SetMesSpeed(1);
  MS_controllor->SetMesStart();
}
void UI_Contollor::SetMesWin() {
  if (!MS_controllor) return;
  MS_controllor->SetMesSpeed(1);
  MS_controllor->SetMesWin();
}
void UI_Contollor::SetMesLose() {
  if (!MS_controllor) return;
  MS_controllor->SetMesSpeed(1);
  MS_controllor->SetMesLose();
}
void UI_Contollor::SetMesRushStart() {
  if (!MS_controllor) return;
  MS_controllor->SetMesSpeed(1);
  MS_controllor->SetMesRushStart();
}
void UI_Contollor::SetMesRushFinish() {
  if (!MS_controllor) return;
  MS_controllor->SetMesSpeed(1);
  MS_controllor->SetMesRushFinish();
}
void UI_Contollor::SetMesSpeed(float s) {
  if (MS_controllor) MS_controllor->SetMesSpeed(s);
}

bool UI_Contollor::MS_AnimeLastCheck() const { return MS_controllor && StateTime(MS_controllor->anim) > 1; }
// True already after a quarter of the message's motion, for callers that need not wait for its
// end.
bool UI_Contollor::MS_AnimeLastCheck2() const { return MS_controllor && StateTime(MS_controllor->anim) > 0.25f; }

void UI_Contollor::TweetButtonSet(bool t) {
  if (TweetButton) TweetButton->gameObject()->SetActive(t);
}

void UI_Contollor::LoadSceneButtonSet(bool t) {
  if (LoadSceneButton) LoadSceneButton->gameObject()->SetActive(t);
}

// Halves both the position and the size, then returns where the button ended up in world space,
// since Pos is taken in its parent's space. Without a button the result is a default vector.
Vector3 UI_Contollor::TapButtonSet(Vector3 Pos) {
  if (!TapButton) return {};
  Transform* t = TapButton->transform();
  t->localPosition = Pos * 0.5f;
  t->localScale = {0.5f, 0.5f, 1};
  return t->position();
}

// Moves the button far aside and leaves it active, so TapButtonSet only has to place it again.
void UI_Contollor::TapButtonESet() {
  if (TapButton) TapButton->transform()->localPosition = {10000, 0, 0};
}

// ---- hit-point icons ----

void ConsoleSc::Start() {
  IconLength = static_cast<int>(HpIcon.size());
  for (auto& icon : HpIcon)
    if (icon) icon->SetActive(false);
  status = 0;
}

// An index outside the row, an empty slot or a missing clip is ignored, so callers may count past
// the icons that exist. The clip's name doubles as the state to play.
void ConsoleSc::PlayOn(int i, const std::shared_ptr<const AnimationClip>& clip) {
  if (i < 0 || i >= static_cast<int>(HpIcon.size()) || !HpIcon[i] || !clip) return;
  if (auto* a = HpIcon[i]->GetComponent<Animator>()) a->Play(clip->name);
}

// a is the hit points one icon stands for, n the total. A total of 0 starts nothing and leaves the
// earlier count and share in place.
void ConsoleSc::Icon_Init(float a, float n) {
  Log::Info("111111111111" + FormatFloat(a) + " fenge " + FormatFloat(n));
  if (n == 0) {
    status = 0;
    return;
  }
  av = a;
  // Rounds up for whole numbers: with 10 points an icon, 95 gives 9 + 1 = 10 icons and 90 gives 8
  // + 1 = 9.
  IconCount = static_cast<int>((n - 1) / a) + 1;
  // The row has room for as many delays as it has slots; a count beyond them stands no icon.
  for (int i = 0; i < IconCount && i < static_cast<int>(Wait.size()); ++i) Wait[i] = 4 * i + 1;
  status = 1;
}

void ConsoleSc::Update() {
  if (status != 1 || IconCount <= 0) return;
  int shown = std::min(IconCount, static_cast<int>(Wait.size()));
  for (int i = 0; i < shown; ++i) {
    if (Wait[i] > 0) --Wait[i];
    if (Wait[i] == 0) {
      if (i < static_cast<int>(HpIcon.size()) && HpIcon[i]) HpIcon[i]->SetActive(true);
      PlayOn(i, FlowerStart);
      // The last icon ends the sequence.
      if (i + 1 == IconCount) status = 0;
    }
  }
  // With more icons than delays the last index is never reached in the loop, so the sequence is
  // ended here.
  if (shown < IconCount) status = 0;
}

// Needs an earlier Icon_Init with a total other than 0, as av is the divisor. With 10 points an
// icon, a fall from 95 to 41 gives k = 5, and icons 5 to 9 play their end motion.
void ConsoleSc::Icon_Change(float n) {
  if (n != 0) {
    int k = static_cast<int>((n - 1) / av) + 1;
    if (k == IconCount) return;
    for (int i = k; i < IconCount; ++i) PlayOn(i, FlowerEnd);
    IconCount = k;
    return;
  }
  for (int i = 0; i < IconCount; ++i) PlayOn(i, FlowerEnd);
}

// ---- score ----

void ScoreDraw::Start() {
  RectT = gameObject()->GetComponent<RectTransform>();
  pos = transform()->localPosition;
  // 10 stands for a blank column, the same value SetScore sends for leading places, so columns
  // that begin blank do not roll.
  x = 10;
  status = 0;
  count = 1;
  flg = 0;
  if (auto* label = gameObject()->GetComponent<Text>(); label && !FontSize.empty()) label->fontSize = FontSize[0];
}

void ScoreDraw::Apply() { transform()->localPosition = pos; }

// Each digit has its own height on the strip, three font sizes apart: at size 16, digit 3 lies at
// 16 * 3 * 3 + 16 = 160. An unchanged digit is placed at once; a new one goes to py after a roll.
void ScoreDraw::SetNumPosition(int digit, int n) {
  float F = FontSize.empty() ? 16 : FontSize[0];
  // The last column shows 0 from the beginning, so on its first call it counts as 0 instead of
  // blank and an opening score of 0 does not roll.
  if (digit == 7 && flg == 0) {
    x = 0;
    flg = 1;
  }
  if (n == x) {
    pos.y = F * static_cast<float>(n) * 3 + F;
    Apply();
  } else {
    status = 1;
    // Gives a count of 20 to 30 frames, drawn per column, so columns that change together settle
    // at different times.
    count = static_cast<int>(Random::Range(10.0f, 20.0f)) + 10;
    py = F * static_cast<float>(n) * 3 + F;
  }
  x = n;
}

void ScoreDraw::Update() {
  if (status != 1) return;
  --count;
  // Until the count runs out the column jumps to a random height each frame, which looks like
  // spinning.
  if (count > 0) {
    pos.y = Random::Range(30.0f, 480.0f);
    Apply();
    return;
  }
  pos.y = py;
  pos.z = 0;
  Apply();
  status = 0;
}

// Takes digits from the left, starting at ten millions. A score of 1005 sends 10 to the first four
// columns and then 1, 0, 0, 5: zeros after the first digit are real ones.
void ScoreControllor::SetScore(int sc) {
  bool leading = true;
  int power = 10000000;
  for (int column = 0; column < 8; ++column, power /= 10) {
    int d = sc / power;
    if (d != 0) {
      sc -= d * power;
      leading = false;
    }
    // The last column is exempt, so a score of 0 still shows one 0.
    int shown = leading && column < 7 ? 10 : d;
    if (ScoreD[column]) ScoreD[column]->SetNumPosition(column, shown);
  }
}

void ScoreStringSet::Awake() {
  Pvc = GlobalState();
  tm = gameObject()->GetComponent<Text>();
  ScriptDataSystemCV::Init();
  // Character 10 is a line feed; it goes between the texts and not after the last.
  rt[0] = 10;
  tt.clear();
  for (size_t i = 0; i < stt.size(); ++i) {
    if (i) tt += static_cast<char>(rt[0]);
    tt += ScriptNum(stt[i]);
  }
  if (tm) tm->text = tt;
}

// Returns the text of the first row with that name, in the current language or in column 1 without
// global state. An unknown name gives an empty text, which leaves a blank line in the label.
std::string ScoreStringSet::ScriptNum(const std::string& ID_Name) const {
  int column = Pvc ? Pvc->LanguageColumn() : 1;
  for (auto& row : ScriptDataSystemCV::ScData)
    if (row.ScriptID_Name == ID_Name) return row.ScriptBody[column];
  return "";
}

void ScoreWindowMask::ModifyMesh(VertexHelper& vh) {
  if (!Window) return;
  // The window in the label's own space (neither turns, so its corners stay a rectangle).
  Vector3 corners[4];
  Window->GetWorldCorners(corners);
  const Transform* t = transform();
  // Two opposite corners are enough for a rectangle, and taking the minimum and maximum below
  // makes their order unimportant.
  Vector3 a = t->InverseTransformPoint(corners[0]), b = t->InverseTransformPoint(corners[2]);
  float left = std::min(a.x, b.x), right = std::max(a.x, b.x), bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  std::vector<UIVertex> kept;
  kept.reserve(stream.size());
  // Glyphs are upright quads of two triangles whose texture coordinates follow x and y; a glyph
  // that crosses the window's edge is cut there (its corners pulled onto the edge, the texture
  // with them), so that a rolling digit slides through the window instead of blinking.
  for (size_t i = 0; i + 2 < stream.size(); i += 3) {
    const UIVertex* v = &stream[i];
    float x0 = std::min({v[0].position.x, v[1].position.x, v[2].position.x});
    float x1 = std::max({v[0].position.x, v[1].position.x, v[2].position.x});
    float y0 = std::min({v[0].position.y, v[1].position.y, v[2].position.y});
    float y1 = std::max({v[0].position.y, v[1].position.y, v[2].position.y});
    // Triangles wholly outside the window, or just touching its edge, are dropped.
    if (x1 <= left || x0 >= right || y1 <= bottom || y0 >= top) continue;
    // Texture coordinates as an affine function of the position, from the triangle's corners.
    Vector2 e1{v[1].position.x - v[0].position.x, v[1].position.y - v[0].position.y};
    Vector2 e2{v[2].position.x - v[0].position.x, v[2].position.y - v[0].position.y};
    float det = e1.x * e2.y - e2.x * e1.y;
    // A triangle without area has no usable inverse, and the division by det below would fail.
    if (std::abs(det) < 1e-9f) continue;
    for (int k = 0; k < 3; ++k) {
      UIVertex out = v[k];
      out.position.x = std::clamp(v[k].position.x, left, right);
      out.position.y = std::clamp(v[k].position.y, bottom, top);
      float dx = out.position.x - v[0].position.x, dy = out.position.y - v[0].position.y;
      // Solves point = v0 + s * e1 + r * e2. With e1 = (10, 0), e2 = (0, 20) and an offset of (5,
      // 10), det is 200 and both s and r are 0.5. A corner that was not moved gets its own texture
      // coordinates back.
      float s = (dx * e2.y - e2.x * dy) / det, r = (e1.x * dy - dx * e1.y) / det;
      out.uv0 = {v[0].uv0.x + s * (v[1].uv0.x - v[0].uv0.x) + r * (v[2].uv0.x - v[0].uv0.x),
                 v[0].uv0.y + s * (v[1].uv0.y - v[0].uv0.y) + r * (v[2].uv0.y - v[0].uv0.y)};
      kept.push_back(out);
    }
  }
  vh.Clear();
  vh.AddUIVertexTriangleStream(kept);
}

void ScoreWindowMask::LateUpdate() {
  // The cut is made in the label's own space, so a label that has moved needs its mesh built
  // again. placed_ forces this on the first frame, when there is no earlier position to compare.
  Vector3 p = transform()->position();
  if (placed_ && p == lastPosition_) return;
  placed_ = true;
  lastPosition_ = p;
  MarkDirty();
}

// ---- helpers ----

void CreateMesh::Start() { Destroy(gameObject(), 0.2f); }

void CreateMesh::CreateMashBar(float px0, float py0, float px1, float py1) {
  float L = std::sqrt((px0 - px1) * (px0 - px1) + (py0 - py1) * (py0 - py1));
  // Two equal points give no direction, and L is a divisor below.
  if (L == 0) return;
  auto* filter = gameObject()->GetComponent<MeshFilter>();
  if (!filter) return;
  // (c, d) is at right angles to the line and 4 long, so the bar is 8 wide. From (0, 0) to (10, 0)
  // it is (0, -4), and the corners lie at y = -4 and y = 4.
  float c = (py0 - py1) / L * -4;
  float d = (px0 - px1) / L * 4;
  auto mesh = std::make_shared<Mesh>();
  // Two triangles with no shared vertices, which is why the indices simply count up.
  mesh->vertices = {{px0 + c, py0 + d, -100}, {px0 - c, py0 - d, -100}, {px1 + c, py1 + d, -100},
                    {px1 + c, py1 + d, -100}, {px0 - c, py0 - d, -100}, {px1 - c, py1 - d, -100}};
  mesh->triangles = {0, 1, 2, 3, 4, 5};
  mesh->uv = {{0, 1}, {1, 1}, {0, 0}, {0, 0}, {1, 1}, {1, 0}};
  mesh->RecalculateNormals();
  filter->sharedMesh = mesh;
}

void GuideSc::Start() { Destroy(gameObject()); }
