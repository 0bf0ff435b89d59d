#include "screens/SceneComponents.h"

#include "core/StartUp.h"
#include "engine/core/Time.h"
#include "story/ScriptData.h"

using namespace engine;

void StoreStringSet::Start() {
  Pvc = StartUp::PV ? StartUp::PV->GetComponent<PublicValeSc>() : nullptr;
  tm = gameObject()->GetComponent<Text>();
  ScriptDataSystemCV::Init();
  ID_Name = TitleId ? TitleId->text : std::string();
  if (!tm) return;
  int column = Pvc ? Pvc->LanguageColumn() : 1;
  for (const ScriptData& row : ScriptDataSystemCV::ScData)
    if (row.ScriptID_Name == ID_Name) {
      tm->text = row.ScriptBody[static_cast<size_t>(column)];
      return;
    }
}

void PriceStringSet::Start() {
  tm = gameObject()->GetComponent<Text>();
  Copy();
}

void PriceStringSet::Update() { Copy(); }

void PriceStringSet::Copy() {
  if (tm && PriceId) tm->text = PriceId->text;
}

bool IgnoreTouch::IsRaycastLocationValid(Vector2 /*screenPoint*/, const Camera* /*eventCamera*/) const { return false; }

void FrameRateSetting::Awake() { Time::targetFrameRate = FrameRateCount; }
