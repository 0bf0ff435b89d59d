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
// The file's text around its entries: braces, section names, indentation and line ends (an upper
// bound of what the sections take beyond their entries).
constexpr size_t kFrameBytes = 64;
// An entry's bytes beyond its key and value: indentation, ": ", the comma and the line end.
constexpr size_t kEntryOverhead = 6;

struct Store {
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  std::map<std::string, std::string> strings;
  std::string dir;
  bool dirty = false;
  // The file could not be read at the start: nothing is written over it in this run.
  bool unreadable = false;
  // What the entries take in the file (an upper bound; kFrameBytes more for the rest).
  size_t bytes = 0;
  // Whether a save refused as too large was logged (it is retried every second).
  bool tooLargeLogged = false;
};
Store& st() {
  static Store s;
  return s;
}

size_t NumberBytes(const nlohmann::ordered_json& number) { return number.dump().size(); }

size_t EntryBytes(const std::string& key, size_t valueBytes) {
  return JsonTextBytes(key) + valueBytes + kEntryOverhead;
}

// What the key's entries take now (a file may have held the key in more than one section).
size_t StoredBytes(const std::string& key) {
  size_t n = 0;
  if (auto it = st().ints.find(key); it != st().ints.end()) n += EntryBytes(key, NumberBytes(it->second));
  if (auto it = st().floats.find(key); it != st().floats.end()) n += EntryBytes(key, NumberBytes(it->second));
  if (auto it = st().strings.find(key); it != st().strings.end()) n += EntryBytes(key, JsonTextBytes(it->second));
  return n;
}

void RecountBytes() {
  size_t total = 0;
  for (auto& [k, v] : st().ints) total += EntryBytes(k, NumberBytes(v));
  for (auto& [k, v] : st().floats) total += EntryBytes(k, NumberBytes(v));
  for (auto& [k, v] : st().strings) total += EntryBytes(k, JsonTextBytes(v));
  st().bytes = total;
}

void EraseOthers(const std::string& key) {
  st().bytes -= StoredBytes(key);
  st().ints.erase(key);
  st().floats.erase(key);
  st().strings.erase(key);
}
void Changed() { st().dirty = true; }

// Stores the value under the key in one of the kinds' maps, unless the file could not then be read.
template <class Map>
bool Put(Map& map, const std::string& key, typename Map::mapped_type value, size_t valueBytes, const char* kind) {
  const size_t entry = EntryBytes(key, valueBytes);
  if (kFrameBytes + st().bytes - StoredBytes(key) + entry > kMaxStoreBytes) {
    std::string shown = key.size() > 64 ? key.substr(0, 64) + "..." : key;
    Log::Error("settings: the value of " + shown + " is too large to store (" + std::to_string(entry) +
               " bytes with its key; the settings file holds at most " + std::to_string(kMaxStoreBytes) +
               " bytes in all); it is not stored");
    return false;
  }
  EraseOthers(key);
  st().bytes += entry;
  Trace::Emit("setting", {{"key", key}, {"kind", kind}, {"value", value}});
  map[key] = std::move(value);
  Changed();
  return true;
}

// A section of the file: the map's keys come sorted and unique, so they are appended as they are
// (an ordered object's own insertion searches its members for the key, which made a save
// quadratic in the number of keys).
template <class Map>
nlohmann::ordered_json Section(const Map& map) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  auto& members = out.get_ref<nlohmann::ordered_json::object_t&>();
  members.reserve(map.size());
  for (auto& [k, v] : map) members.emplace_back(k, v);
  return out;
}
}  // namespace

size_t JsonTextBytes(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
}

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

bool PlayerPrefs::SetInt(const std::string& key, int value) {
  return Put(st().ints, key, value, NumberBytes(value), "int");
}
bool PlayerPrefs::SetFloat(const std::string& key, float value) {
  return Put(st().floats, key, value, NumberBytes(value), "float");
}
bool PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  return Put(st().strings, key, value, JsonTextBytes(value), "string");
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
  st().bytes = 0;
  Changed();
}

bool PlayerPrefs::dirty() { return st().dirty; }

std::string PlayerPrefs::FilePath() { return (st().dir.empty() ? std::string(".") : st().dir) + "/settings.json"; }

nlohmann::ordered_json PlayerPrefs::Snapshot() {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  auto& sections = j.get_ref<nlohmann::ordered_json::object_t&>();
  sections.emplace_back("int", Section(st().ints));
  sections.emplace_back("float", Section(st().floats));
  sections.emplace_back("string", Section(st().strings));
  return j;
}

bool PlayerPrefs::Save() {
  if (st().dir.empty() || st().unreadable) return false;
  if (!MakeDirectories(st().dir)) {
    Log::Error("settings: cannot create the data directory " + st().dir);
    return false;
  }
  std::string text = Snapshot().dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
  text.push_back('\n');
  if (text.size() > kMaxStoreBytes) {  // only a file read in another shape can come out larger
    if (!st().tooLargeLogged)
      Log::Error("settings: the settings are too large to save (" + std::to_string(text.size()) + " bytes, at most " +
                 std::to_string(kMaxStoreBytes) + "); " + FilePath() + " keeps what it held");
    st().tooLargeLogged = true;
    return false;
  }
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
  StoreFile file = ReadStoreFile(path, kMaxStoreBytes);
  if (file.state == StoreFile::State::Missing) return;
  if (file.state == StoreFile::State::Unreadable) {
    LogUnreadableStore("settings", path, file.problem);
    st().unreadable = true;
    return;
  }
  std::optional<std::string> text;
  if (file.state == StoreFile::State::Read) text = std::move(file.content);
  std::string problem = file.problem;
  if (!text) {
    // beyond the limit: damaged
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
      RecountBytes();
    }
  }
  if (!problem.empty()) {
    Store fresh;
    fresh.dir = dataDir;
    fresh.unreadable = !SetDamagedStoreAside("settings", path, problem);
    st() = fresh;
  }
}

}  // namespace engine
