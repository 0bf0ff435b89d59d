#include "engine/platform/PlayerPrefs.h"

#include <charconv>
#include <filesystem>
#include <map>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/AtomicFile.h"

namespace engine {
namespace {
struct Store {
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  std::map<std::string, std::string> strings;
  std::string dir;
  bool dirty = false;
};
Store& st() {
  static Store s;
  return s;
}
void EraseOthers(const std::string& key) {
  st().ints.erase(key);
  st().floats.erase(key);
  st().strings.erase(key);
}
void Changed() { st().dirty = true; }
}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int d) {
  auto it = st().ints.find(key);
  return it == st().ints.end() ? d : it->second;
}
float PlayerPrefs::GetFloat(const std::string& key, float d) {
  auto it = st().floats.find(key);
  return it == st().floats.end() ? d : it->second;
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& d) {
  auto it = st().strings.find(key);
  return it == st().strings.end() ? d : it->second;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
  EraseOthers(key);
  st().ints[key] = value;
  Changed();
  Trace::Emit("setting", {{"key", key}, {"kind", "int"}, {"value", value}});
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
  EraseOthers(key);
  st().floats[key] = value;
  Changed();
  Trace::Emit("setting", {{"key", key}, {"kind", "float"}, {"value", value}});
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  EraseOthers(key);
  st().strings[key] = value;
  Changed();
  Trace::Emit("setting", {{"key", key}, {"kind", "string"}, {"value", value}});
}

bool PlayerPrefs::HasKey(const std::string& key) {
  return st().ints.contains(key) || st().floats.contains(key) || st().strings.contains(key);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
  if (!HasKey(key)) return;
  EraseOthers(key);
  Changed();
}

void PlayerPrefs::DeleteAll() {
  st().ints.clear();
  st().floats.clear();
  st().strings.clear();
  Changed();
}

bool PlayerPrefs::dirty() { return st().dirty; }

std::string PlayerPrefs::FilePath() { return (st().dir.empty() ? std::string(".") : st().dir) + "/settings.json"; }

nlohmann::ordered_json PlayerPrefs::Snapshot() {
  nlohmann::ordered_json j = {{"int", nlohmann::ordered_json::object()},
                              {"float", nlohmann::ordered_json::object()},
                              {"string", nlohmann::ordered_json::object()}};
  for (auto& [k, v] : st().ints) j["int"][k] = v;
  for (auto& [k, v] : st().floats) j["float"][k] = v;
  for (auto& [k, v] : st().strings) j["string"][k] = v;
  return j;
}

bool PlayerPrefs::Save() {
  if (st().dir.empty()) return false;
  if (!MakeDirectories(st().dir)) {
    Log::Error("settings: cannot create the data directory " + st().dir);
    return false;
  }
  std::string text = Snapshot().dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
  text.push_back('\n');
  if (!WriteFileAtomic(FilePath(), text)) return false;  // stays dirty: the next save retries
  st().dirty = false;
  Trace::Emit("settings_saved");
  return true;
}

void PlayerPrefs::Reset() { st() = Store{}; }

void PlayerPrefs::Load(const std::string& dataDir) {
  Reset();
  st().dir = dataDir;
  std::string path = FilePath();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  auto text = ReadFileBounded(path, 16u << 20);
  std::string problem;
  if (!text) {
    problem = "unreadable";
  } else {
    nlohmann::json j = ParseJson(*text, path);
    if (j.is_discarded() || !j.is_object()) {
      problem = "not a JSON object";
    } else {
      auto section = [&](const char* name) -> const nlohmann::json* {
        auto it = j.find(name);
        return it != j.end() && it->is_object() ? &*it : nullptr;
      };
      if (auto* s = section("int"))
        for (auto& [k, v] : s->items())
          if (v.is_number_integer()) st().ints[k] = v.get<int>();
      if (auto* s = section("float"))
        for (auto& [k, v] : s->items())
          if (v.is_number()) st().floats[k] = v.get<float>();
      if (auto* s = section("string"))
        for (auto& [k, v] : s->items())
          if (v.is_string()) st().strings[k] = v.get<std::string>();
    }
  }
  if (!problem.empty()) {
    Log::Error("settings: " + path + " is damaged (" + problem + "); kept as settings.json.bad, starting empty");
    std::filesystem::rename(path, path + ".bad", ec);
    Store fresh;
    fresh.dir = dataDir;
    st() = fresh;
  }
}

}  // namespace engine
