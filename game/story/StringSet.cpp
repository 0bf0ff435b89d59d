/*
 * Fills labels once, in Start, from the system table. Both components rebuild the table, look up
 * their key and take the column of the current language; StringSet then walks the markup through
 * the inherited buffers, while StringSetText assigns the row unchanged. A key that is not found
 * leaves the label's text as it was.
 */
#include "story/StringSet.h"

#include "core/StartUp.h"
#include "engine/core/Log.h"
#include "story/ScriptData.h"

using namespace engine;

PublicValeSc* GlobalState() { return StartUp::PV ? StartUp::PV->GetComponent<PublicValeSc>() : nullptr; }

int FindSystemRow(const std::string& key) {
  for (int i = 0; i < ScriptDataSystemCV::kRows; ++i)
    if (ScriptDataSystemCV::ScData[static_cast<size_t>(i)].ScriptID_Name == key) return i;
  return -1;
}

void StringSet::Start() {
  Pvc = GlobalState();
  tm = gameObject()->GetComponent<Text>();
  ScriptDataSystemCV::Init();
  int row = FindSystemRow(ID_Name);
  if (row >= 0 && tm) tm->text = ScriptThaw(row);
}

std::string StringSet::ScriptThaw(int n) {
  // Resetting the counts is enough to start anew, because TextString reads only the first DstCount
  // bytes; older bytes behind them do no harm.
  DstCount = DstCount2 = 0;
  IndentFlg = IndentRFlg = 0;
  if (n < 0 || n >= ScriptDataSystemCV::kRows) return "";
  const std::string& row =
      ScriptDataSystemCV::ScData[static_cast<size_t>(n)].ScriptBody[static_cast<size_t>(CurrentLanguageColumn())];
  using K = ScriptCommandKind;
  for (size_t pos = 0; pos < row.size();) {
    ScriptElement e = ReadScriptElement(row, pos);
    pos = e.end;
    if (e.kind == K::Text)
      AddCharacter(std::string_view(row).substr(e.begin, e.end - e.begin));
    else if (e.kind == K::LineBreak)
      RetAdd();
    else if (e.kind == K::Error) {
      // The text before the unknown command is kept: "Hi@XXyou" yields "Hi".
      Debug::Log("CommandError!");
      break;
    }
    // Speed, animation, pause and the story-only commands leave no trace in a static label.
  }
  return Utf8RoundTrip(TextString());
}

void StringSetText::Start() {
  Pvc = GlobalState();
  tm = gameObject()->GetComponent<Text>();
  ScriptDataSystemCV::Init();
  int row = FindSystemRow(ID_Name);
  // Markup is not interpreted here, so an "@/" in the row would appear literally.
  if (row >= 0 && tm)
    tm->text =
        ScriptDataSystemCV::ScData[static_cast<size_t>(row)].ScriptBody[static_cast<size_t>(CurrentLanguageColumn())];
}
