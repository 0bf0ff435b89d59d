#include "battle/BattleHud.h"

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
PublicValeSc* GlobalState() {
  GameObject* pv = StartUp::PV ? StartUp::PV.get() : GameObject::Find("PublicValue");
  return pv ? pv->GetComponent<PublicValeSc>() : nullptr;
}

float StateTime(const Ref<Animator>& a) { return a ? a->GetCurrentAnimatorStateInfo(0).normalizedTime : 0; }

void SetLabel(const Ref<Text>& label, const std::string& s) {
  if (label) label->text = s;
}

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
  if (GuideConsoleAnime) GuideConsoleAnime->speed = 0;
  if (!Pvc || !Pvc->DebugTextOn) {
    if (DebugListP) DebugListP->SetActive(false);
    if (DebugListE) DebugListE->SetActive(false);
  }
}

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
      if (StateTime(PlayerConsoleAnime) > 1 && StateTime(EnemyConsoleAnime) > 1 && StateTime(ScoreConsoleAnime) > 1 &&
          StateTime(MatorBaseAnime) > 1)
        status = UI_STATUS::END;
      break;
    case UI_STATUS::STAY:
    case UI_STATUS::END: break;
  }
}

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
bool UI_Contollor::MS_AnimeLastCheck2() const { return MS_controllor && StateTime(MS_controllor->anim) > 0.25f; }

void UI_Contollor::TweetButtonSet(bool t) {
  if (TweetButton) TweetButton->gameObject()->SetActive(t);
}

void UI_Contollor::LoadSceneButtonSet(bool t) {
  if (LoadSceneButton) LoadSceneButton->gameObject()->SetActive(t);
}

Vector3 UI_Contollor::TapButtonSet(Vector3 Pos) {
  if (!TapButton) return {};
  Transform* t = TapButton->transform();
  t->localPosition = Pos * 0.5f;
  t->localScale = {0.5f, 0.5f, 1};
  return t->position();
}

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

void ConsoleSc::PlayOn(int i, const std::shared_ptr<const AnimationClip>& clip) {
  if (i < 0 || i >= static_cast<int>(HpIcon.size()) || !HpIcon[i] || !clip) return;
  if (auto* a = HpIcon[i]->GetComponent<Animator>()) a->Play(clip->name);
}

void ConsoleSc::Icon_Init(float a, float n) {
  Log::Info("111111111111" + FormatFloat(a) + " fenge " + FormatFloat(n));
  if (n == 0) {
    status = 0;
    return;
  }
  av = a;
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
      if (i + 1 == IconCount) status = 0;
    }
  }
  if (shown < IconCount) status = 0;
}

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
  x = 10;
  status = 0;
  count = 1;
  flg = 0;
  if (auto* label = gameObject()->GetComponent<Text>(); label && !FontSize.empty()) label->fontSize = FontSize[0];
}

void ScoreDraw::Apply() { transform()->localPosition = pos; }

void ScoreDraw::SetNumPosition(int digit, int n) {
  float F = FontSize.empty() ? 16 : FontSize[0];
  if (digit == 7 && flg == 0) {
    x = 0;
    flg = 1;
  }
  if (n == x) {
    pos.y = F * static_cast<float>(n) * 3 + F;
    Apply();
  } else {
    status = 1;
    count = static_cast<int>(Random::Range(10.0f, 20.0f)) + 10;
    py = F * static_cast<float>(n) * 3 + F;
  }
  x = n;
}

void ScoreDraw::Update() {
  if (status != 1) return;
  --count;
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

void ScoreControllor::SetScore(int sc) {
  bool leading = true;
  int power = 10000000;
  for (int column = 0; column < 8; ++column, power /= 10) {
    int d = sc / power;
    if (d != 0) {
      sc -= d * power;
      leading = false;
    }
    int shown = leading && column < 7 ? 10 : d;
    if (ScoreD[column]) ScoreD[column]->SetNumPosition(column, shown);
  }
}

void ScoreStringSet::Awake() {
  Pvc = GlobalState();
  tm = gameObject()->GetComponent<Text>();
  ScriptDataSystemCV::Init();
  rt[0] = 10;
  tt.clear();
  for (size_t i = 0; i < stt.size(); ++i) {
    if (i) tt += static_cast<char>(rt[0]);
    tt += ScriptNum(stt[i]);
  }
  if (tm) tm->text = tt;
}

std::string ScoreStringSet::ScriptNum(const std::string& ID_Name) const {
  int column = Pvc ? Pvc->LanguageColumn() : 1;
  for (auto& row : ScriptDataSystemCV::ScData)
    if (row.ScriptID_Name == ID_Name) return row.ScriptBody[column];
  return "";
}

void ScoreWindowMask::ModifyMesh(VertexHelper& vh) {
  if (!Window) return;
  Vector3 corners[4];
  Window->GetWorldCorners(corners);
  float left = corners[0].x, bottom = corners[0].y, right = corners[2].x, top = corners[2].y;
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  std::vector<UIVertex> kept;
  kept.reserve(stream.size());
  const Transform* t = transform();
  for (size_t i = 0; i + 2 < stream.size(); i += 3) {
    bool inside = true;
    for (size_t k = 0; k < 3 && inside; ++k) {
      Vector3 w = t->TransformPoint(stream[i + k].position);
      inside = w.x >= left && w.x <= right && w.y >= bottom && w.y <= top;
    }
    if (inside)
      kept.insert(kept.end(), stream.begin() + static_cast<long>(i), stream.begin() + static_cast<long>(i) + 3);
  }
  vh.Clear();
  vh.AddUIVertexTriangleStream(kept);
}

void ScoreWindowMask::LateUpdate() {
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
  if (L == 0) return;
  auto* filter = gameObject()->GetComponent<MeshFilter>();
  if (!filter) return;
  float c = (py0 - py1) / L * -4;
  float d = (px0 - px1) / L * 4;
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{px0 + c, py0 + d, -100}, {px0 - c, py0 - d, -100}, {px1 + c, py1 + d, -100},
                    {px1 + c, py1 + d, -100}, {px0 - c, py0 - d, -100}, {px1 - c, py1 - d, -100}};
  mesh->triangles = {0, 1, 2, 3, 4, 5};
  mesh->uv = {{0, 1}, {1, 1}, {0, 0}, {0, 0}, {1, 1}, {1, 0}};
  mesh->RecalculateNormals();
  filter->sharedMesh = mesh;
}

void GuideSc::Start() { Destroy(gameObject()); }
