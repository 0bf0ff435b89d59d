/*
 * Finds a font and its four spacings by style and language column, and copies them into a label
 * once, in Start; nothing here applies them again if the language changes later.
 */
#include "screens/FontAssetArray.h"

#include "core/StartUp.h"
#include "engine/core/Log.h"
#include "story/StringSet.h"

using namespace engine;

// An empty style slot also gives null. The pointer leads into FontSet, so resizing that vector can
// invalidate it.
const FontAssetSet* FontAssetArray::Entry(int style, int language) const {
  if (style < 0 || style >= static_cast<int>(FontAssetBase.size())) return nullptr;
  const FontDataArray* styleData = FontAssetBase[static_cast<size_t>(style)].get();
  if (!styleData || language < 0 || language >= static_cast<int>(styleData->FontSet.size())) return nullptr;
  return &styleData->FontSet[static_cast<size_t>(language)];
}

void AutoFontSetting::Start() {
  Tmp = gameObject()->GetComponent<Text>();
  Faa = StartUp::FtC ? StartUp::FtC->GetComponent<FontAssetArray>() : nullptr;
  Pvc = GlobalState();
  if (!Tmp || !Faa || !Pvc) {
    Log::Warning("AutoFontSetting on " + name() + ": no label, font table or global state");
    return;
  }
  // A stored language outside the table reads as English.
  const FontAssetSet* set = Faa->Entry(Font_no, Pvc->LanguageColumn());
  // With the default four styles, Font_no 4 ends here and the label keeps its font.
  if (!set) {
    Log::Warning("AutoFontSetting on " + name() + ": no font style " + std::to_string(Font_no));
    return;
  }
  Tmp->font = set->FontAssetData;
  Tmp->characterSpacing = set->SpacingOpt_Character;
  Tmp->wordSpacing = set->SpacingOpt_Word;
  Tmp->lineSpacing = set->SpacingOpt_Line;
  Tmp->paragraphSpacing = set->SpacingOpt_Paragraph;
}
