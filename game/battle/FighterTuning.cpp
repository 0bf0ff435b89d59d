/*
 * Loads the fighters' tuning from battle/fighters.json into one object that every caller of Get
 * shares. Get reads the file on its first call and hands the text to FromJsonText, which starts
 * from the built-in defaults and overwrites what the document supplies. The Read overloads bring
 * numbers into range, and KeepIcons runs after them because it needs the final hit points. A file
 * that cannot be read, or whose top level is not an object, yields the plain defaults.
 */
#include "battle/FighterTuning.h"

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"

using nlohmann::json;

namespace {
// A key that is absent or not a number leaves v alone, but the range check still runs on what v
// already holds. The log line comes before the clamp so that it shows the value as found.
void Read(const json& j, const char* key, float& v, float lo, float hi) {
  if (auto it = j.find(key); it != j.end() && it->is_number()) v = it->get<float>();
  if (v < lo || v > hi) {
    engine::Log::Warning(std::string("fighters.json: ") + key + " = " + FormatFloat(v) + " is outside " +
                         FormatFloat(lo) + " to " + FormatFloat(hi));
    v = std::clamp(v, lo, hi);
  }
}

// Elements are taken one by one: [90, "x", 40] changes only the first and third and leaves the
// other two at their defaults. Entries past the fourth are ignored, and clamping here writes no
// log line.
void Read(const json& j, const char* key, std::array<float, 4>& v, float lo, float hi) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array()) return;
  for (size_t i = 0; i < 4 && i < it->size(); ++i)
    if ((*it)[i].is_number()) v[i] = std::clamp((*it)[i].get<float>(), lo, hi);
}

engine::Color ReadColor(const json& j, const char* key, engine::Color fallback) {
  std::string hex = j.value(key, "");
  if (hex.size() != 7 || hex[0] != '#') return fallback;
  // Reads the two hex digits at an offset, so "#FF8000" gives 255, 128 and 0. std::stoi throws
  // when a pair does not begin with a number, and the catch below turns that into the fallback.
  auto byte = [&](size_t at) { return static_cast<uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)); };
  try {
    return engine::Color::FromBytes(byte(1), byte(3), byte(5));
  } catch (...) {
    return fallback;
  }
}

// Hit points per icon so that a console keeps to its ten icons.
void KeepIcons(float hp, float& perIcon, const char* who) {
  if (perIcon < 1) perIcon = 1;
  // Counts a started icon as a whole one: 1200 hit points at 100 each give 1199 / 100 + 1 = 12, so
  // perIcon becomes 120 and the count drops to 10.
  if (static_cast<int>((hp - 1) / perIcon) + 1 > 10) {
    engine::Log::Warning(std::string("fighters.json: ") + who + " would show more than 10 icons");
    perIcon = std::ceil(hp / 10);
  }
}
}  // namespace

FighterTuning FighterTuning::FromJsonText(const std::string& text) {
  FighterTuning t;
  json doc = engine::ParseJson<json>(text, "fighters.json");
  if (!doc.is_object()) {
    engine::Log::Error("fighters.json is not a JSON object; the fighters keep their defaults");
    return t;
  }
  if (auto h = doc.find("heroine"); h != doc.end() && h->is_object()) {
    PlayerNumbers& p = t.heroine;
    Read(*h, "Player_HP", p.Player_HP, 1, 100000);
    Read(*h, "HpIconAv", p.HpIconAv, 1, 100000);
    Read(*h, "Player_Power", p.Player_Power, 0, 100000);
    Read(*h, "Player_CriticalAdd", p.Player_CriticalAdd, 0, 100000);
    Read(*h, "WaitHp", p.WaitHp, 0, 100);
    Read(*h, "Binta_Power", p.Binta_Power, 0, 100000);
    Read(*h, "AttackLowLimit", p.AttackLowLimit, 1, 300);
    Read(*h, "PlayerTurnSpeed", p.PlayerTurnSpeed, 0.5f, 2);
    // The continue bonus adds 100 hit points; the console must still fit them.
    KeepIcons(p.Player_HP + 100, p.HpIconAv, "the heroine");
  }
  if (auto r = doc.find("rivals"); r != doc.end() && r->is_array()) {
    for (size_t i = 0; i < 5 && i < r->size(); ++i) {
      const json& j = (*r)[i];
      // A skipped entry still uses up its index, so later rivals keep their own stages.
      if (!j.is_object()) continue;
      EnemyNumbers& e = t.rivals[i];
      Read(j, "Enemy_MAX_HP", e.Enemy_MAX_HP, 1, 100000);
      Read(j, "HpIconAv", e.HpIconAv, 1, 100000);
      Read(j, "Enemy_Power", e.Enemy_Power, 0, 100000);
      Read(j, "Enemy_CriticalAdd", e.Enemy_CriticalAdd, 0, 100000);
      Read(j, "Enemy_AttackValue", e.Enemy_AttackValue, 0, 100);
      Read(j, "Enemy_Escape", e.Enemy_Escape, 0, 100);
      Read(j, "Enemy_ReverseValue", e.Enemy_ReverseValue, 0, 100);
      Read(j, "Enemy_MissReverseValue", e.Enemy_MissReverseValue, 0, 100);
      Read(j, "Enemy_PiyoDamage", e.Enemy_PiyoDamage, 1, 100000);
      Read(j, "Enemy_PiyoTime", e.Enemy_PiyoTime, 0, 100);
      Read(j, "Enemy_Fake", e.Enemy_Fake, 0, 100);
      Read(j, "Enemy_Critical", e.Enemy_Critical, 0, 100);
      Read(j, "Enemy_Double", e.Enemy_Double, 0, 100);
      Read(j, "WaitHp", e.WaitHp, 0, 100);
      Read(j, "EnemtTurnSpeed", e.EnemtTurnSpeed, 0.5f, 2);
      KeepIcons(e.Enemy_MAX_HP, e.HpIconAv, "a rival");
      RivalLook& look = t.looks[i];
      look.nameKey = j.value("nameKey", "enemy" + std::to_string(i + 1) + "n");
      look.titleKey = j.value("titleKey", "enemy" + std::to_string(i + 1) + "h");
      look.hair = ReadColor(j, "hair", look.hair);
      look.dress = ReadColor(j, "dress", look.dress);
      look.background = ReadColor(j, "background", look.background);
      Read(j, "motionSpeed", look.motionSpeed, 0.5f, 2);
    }
  }
  return t;
}

const FighterTuning& FighterTuning::Get() {
  // The static is initialised once, even with concurrent first calls, so later edits to the file
  // show only after a restart.
  static const FighterTuning tuning = [] {
    auto text = engine::ReadFileBounded(engine::Application::assetPath() + "/battle/fighters.json", 1u << 20);
    if (!text) {
      engine::Log::Error("battle/fighters.json cannot be read; the fighters keep their defaults");
      return FighterTuning{};
    }
    return FromJsonText(*text);
  }();
  return tuning;
}
