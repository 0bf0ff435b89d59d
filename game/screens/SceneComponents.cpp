/*
 * Fills labels from other labels, either through a system text key read once or by copying a price
 * every frame, and also refuses pointer hits and sets the frame rate.
 */
#include "screens/SceneComponents.h"

#include "engine/core/Time.h"
#include "story/ScriptData.h"
#include "story/StringSet.h"

using namespace engine;

void StoreStringSet::Start() {
  Pvc = GlobalState();
  tm = gameObject()->GetComponent<Text>();
  ScriptDataSystemCV::Init();
  ID_Name = TitleId ? TitleId->text : std::string();
  int row = FindSystemRow(ID_Name);
  // A negative row leaves the label's text as it was.
  if (row >= 0 && tm)
    tm->text =
        ScriptDataSystemCV::ScData[static_cast<size_t>(row)].ScriptBody[static_cast<size_t>(CurrentLanguageColumn())];
}

void PriceStringSet::Start() {
  tm = gameObject()->GetComponent<Text>();
  Copy();
}

// Repeated so that a price set after Start still shows.
void PriceStringSet::Update() { Copy(); }

void PriceStringSet::Copy() {
  if (tm && PriceId) tm->text = PriceId->text;
}

bool IgnoreTouch::IsRaycastLocationValid(Vector2 /*screenPoint*/, const Camera* /*eventCamera*/) const { return false; }

void FrameRateSetting::Awake() { Time::targetFrameRate = FrameRateCount; }
