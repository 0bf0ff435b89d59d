/*
 * Loads three tab-separated text tables into rows and returns texts by key in the current
 * language. Each Init refills its own class's rows, so it has to run before a lookup can find
 * anything. The language column comes from the global state object, and looked-up text is decoded
 * and encoded again on its way out.
 */
#include "story/ScriptData.h"

#include <string_view>

#include "core/PublicValeSc.h"
#include "core/StartUp.h"
#include "engine/core/Log.h"
#include "framework/Utf8.h"

extern const char kScriptDataCVTable[];
extern const char kScriptDataSystemCVTable[];
extern const char kSceneTextCVTable[];

namespace {

// Fills rows from a compiled table: a header line, then key, command and eight language cells.
void FillFromTable(ScriptData* rows, size_t N, std::string_view table) {
  // Clearing first matters because a short line leaves its missing cells untouched, and a second
  // Init would otherwise keep old text there.
  for (size_t i = 0; i < N; ++i) {
    rows[i].ScriptID_Name.clear();
    rows[i].ScriptCommand.clear();
    for (auto& cell : rows[i].ScriptBody) cell.clear();
  }
  size_t row = 0;
  bool header = true;
  while (!table.empty()) {
    size_t nl = table.find('\n');
    std::string_view line = table.substr(0, nl);
    table = nl == std::string_view::npos ? std::string_view{} : table.substr(nl + 1);
    if (header) {
      header = false;
      continue;
    }
    if (line.empty()) continue;
    // The last row is kept blank: with 100 rows, 99 are filled and the next line logs an error and
    // ends the fill.
    if (row >= N - 1) {
      engine::Log::Error("text table has more rows than it can hold");
      break;
    }
    ScriptData& d = rows[row++];
    // Cells 2 to 9 go to language columns 0 to 7.
    for (int cell = 0; cell < 10; ++cell) {
      size_t tab = line.find('\t');
      std::string_view v = line.substr(0, tab);
      if (cell == 0)
        d.ScriptID_Name = v;
      else if (cell == 1)
        d.ScriptCommand = v;
      else
        d.ScriptBody[cell - 2] = v;
      if (tab == std::string_view::npos) break;
      line = line.substr(tab + 1);
    }
  }
}

// The text of the first row with that key in the current language; empty when none.
std::string TextOf(const ScriptData* rows, size_t N, const std::string& key) {
  // With duplicate keys the first row wins.
  for (size_t i = 0; i < N; ++i)
    if (rows[i].ScriptID_Name == key) return Utf8RoundTrip(rows[i].ScriptBody[CurrentLanguageColumn()]);
  return "";
}

}  // namespace

void ScriptDataCV::Init() { FillFromTable(ScData.data(), ScData.size(), kScriptDataCVTable); }

void ScriptDataSystemCV::Init() { FillFromTable(ScData.data(), ScData.size(), kScriptDataSystemCVTable); }

int CurrentLanguageColumn() {
  engine::GameObject* pv = StartUp::PV.get();
  PublicValeSc* state = pv ? pv->GetComponent<PublicValeSc>() : nullptr;
  // Column 1 is used while there is no global state.
  return state ? state->LanguageColumn() : 1;
}

std::string ScriptDataSystemCV::Get(const std::string& key) { return TextOf(ScData.data(), ScData.size(), key); }

void SceneTextCV::Init() { FillFromTable(ScData.data(), ScData.size(), kSceneTextCVTable); }

std::string SceneTextCV::Get(const std::string& key) { return TextOf(ScData.data(), ScData.size(), key); }

std::string Utf8RoundTrip(const std::string& text) {
  namespace utf8 = com::zorbel::vornaks::utf8;
  return utf8::Encode(utf8::Decode(text));
}
