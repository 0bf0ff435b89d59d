/*
 * Keeps typed values under text keys in memory and stores them as a checksummed JSON image, with a
 * Base64 copy in the engine's settings as a backup. The static facade loads the model on first
 * use; getters and setters then work on its six pools, and changes reach the disk when Save runs.
 * Loading tries the file first and turns to the backup when the file is lost, damaged or does not
 * parse. A running byte estimate refuses entries that would make the image too large to save, and
 * the listener saves on quitting or on losing focus while paused.
 */
#include "framework/XPlayerPrefs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Base64.h"
#include "engine/platform/PlayerPrefs.h"
#include "framework/CRC32.h"
#include "framework/FrameworkUtils.h"
#include "framework/Utf8.h"
#include "framework/VXCoreUtils.h"

namespace com::zorbel::vornaks {
namespace {

using Json = nlohmann::ordered_json;

// Four fields of four bytes: the marks "SAVE" and "DATA", then the payload's CRC at offset 8 and
// its length at offset 12, both little-endian.
constexpr size_t kHeaderBytes = 16;
// The largest image saved: it fits the file's reader (engine::kMaxStoreBytes), and its Base64 (a
// third larger) fits the settings file beside the other settings. A larger file is damaged.
constexpr size_t kMaxImageBytes = engine::kMaxStoreBytes / 2;
// What the payload takes beyond its entries: the braces and the six pool names.
constexpr size_t kPayloadFrameBytes = 128;
// The most a number takes in the payload ("-1.1754943508222875e-38", "-2147483648", "-Infinity").
constexpr size_t kNumberBytes = 24;

// Changes ASCII letters only and ignores the locale; bytes of multi-byte UTF-8 characters pass
// through, so accented letters stay case-sensitive.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Writes the low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
void PutLE32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The caller makes sure that four bytes exist at `at`. The cast to uint8_t keeps a byte of 0x80 or
// more from extending its sign over the higher bytes.
uint32_t GetLE32(std::string_view in, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
  return v;
}

// Floats are written as the shortest text that reads back to the same float; the non-finite ones
// as the strings "NaN", "Infinity" and "-Infinity", since JSON has no number for them.
Json FloatJson(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
  // Parsing the short text as a double keeps the output short: 0.1f is written as 0.1, whereas
  // widening the float directly would give 0.10000000149011612.
  double d = 0;
  std::from_chars(buf, end, d);
  return d;
}

// Accepts any JSON number, whole ones included, and exactly the three strings that FloatJson
// writes; anything else is a bad value.
bool ReadFloat(const Json& v, float& out) {
  if (v.is_number()) {
    out = static_cast<float>(v.get<double>());
    return true;
  }
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "NaN") return out = std::nanf(""), true;
    if (s == "Infinity") return out = INFINITY, true;
    if (s == "-Infinity") return out = -INFINITY, true;
  }
  return false;
}

// The JSON library keeps non-negative integers as unsigned, hence the two branches. A value such
// as 3000000000 is refused instead of wrapping, and 1.0 is refused because it is stored as a
// floating-point number.
bool ReadInt(const Json& v, int32_t& out) {
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT32_MAX)) return false;
    out = static_cast<int32_t>(u);
    return true;
  }
  if (!v.is_number_integer()) return false;
  auto i = v.get<int64_t>();
  if (i < INT32_MIN || i > INT32_MAX) return false;
  out = static_cast<int32_t>(i);
  return true;
}

// Reads one pool member of the payload; `field` fills the entry from the record.
template <class Entry, class Field>
bool ReadPool(const Json& root, const char* name, XPlayerPrefsPool<Entry>& pool, std::string& error, Field field) {
  auto it = root.find(name);
  // An absent or null pool is not an error and stays empty, so a payload without one of the six
  // members still loads.
  if (it == root.end() || it->is_null()) return true;
  if (!it->is_object()) return error = std::string("XPlayerPrefs: ") + name + " is not an object", false;
  for (auto& [key, record] : it->items()) {
    if (!record.is_object())
      return error = std::string("XPlayerPrefs: ") + name + "[" + key + "] is not a record", false;
    Entry e;
    auto k = record.find("Key");
    // The record's own "Key" is optional; without a text there, the member name stands in.
    e.Key = k != record.end() && k->is_string() ? k->template get<std::string>() : key;
    if (!field(record, e)) return error = std::string("XPlayerPrefs: ") + name + "[" + key + "] has a bad value", false;
    // If two members have names that the pool counts as equal, the later record's content wins.
    pool.insert_or_assign(key, std::move(e));
  }
  return true;
}

// Returns a reference either into `record`, valid as long as the record lives, or to a shared
// null, so that an absent field and an explicit null look the same to the readers.
const Json& Member(const Json& record, const char* name) {
  static const Json kNull;
  auto it = record.find(name);
  return it == record.end() ? kNull : *it;
}

template <class Entry, class Fill>
Json PoolJson(const XPlayerPrefsPool<Entry>& pool, Fill fill) {
  // Sorted by key, so that the same content always gives the same bytes (and CRC). The keys are
  // unique, so they are appended as they are (an ordered object's own insertion searches its
  // members for the key, which made a save quadratic in the number of keys).
  std::vector<const std::pair<const std::string, Entry>*> entries;
  entries.reserve(pool.size());
  // Sorts pointers instead of copies; they stay valid because the pool is not changed meanwhile.
  for (auto& e : pool) entries.push_back(&e);
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
  Json out = Json::object();
  auto& members = out.get_ref<Json::object_t&>();
  members.reserve(entries.size());
  for (auto* e : entries) {
    // "Key" comes first and `fill` appends the value fields after it; the ordered JSON type keeps
    // that order in the text.
    Json record = {{"Key", e->second.Key}};
    fill(record, e->second);
    members.emplace_back(e->first, std::move(record));
  }
  return out;
}

// What an entry's value fields take in the payload (an upper bound).
size_t FieldBytes(const UString& e) { return 9 + engine::JsonTextBytes(e.Value); }  // ,"Value":
size_t FieldBytes(const UFloat&) { return 9 + kNumberBytes; }
size_t FieldBytes(const UInteger&) { return 9 + kNumberBytes; }
// Five characters for "false", the longer of the two values.
size_t FieldBytes(const UBoolean&) { return 9 + 5; }
size_t FieldBytes(const UVector2&) { return 2 * (10 + kNumberBytes); }  // ,"ValueX":
size_t FieldBytes(const UVector3&) { return 3 * (10 + kNumberBytes); }

// What a pool member takes in the payload: "key":{"Key":"Key",fields}, (an upper bound).
template <class Entry>
size_t EntryBytes(const std::string& key, const Entry& e) {
  // The 10 counts the fixed characters :{"Key": and }, that surround the two texts and the fields.
  return engine::JsonTextBytes(key) + engine::JsonTextBytes(e.Key) + 10 + FieldBytes(e);
}

// Recounts a whole pool. It is needed after loading; later changes adjust the total by the
// difference in Put and Erase.
template <class Entry>
size_t PoolBytes(const XPlayerPrefsPool<Entry>& pool) {
  size_t n = 0;
  for (auto& [key, e] : pool) n += EntryBytes(key, e);
  return n;
}

// Sets the key's entry in the pool and marks the model changed, unless the payload would then be
// too large to save; `bytes` is what the entries of all pools take.
template <class Pool, class Value>
bool Put(Pool& pool, const std::string& key, size_t& bytes, bool& changed, Value set) {
  // Works on a separate entry and touches the pool only after the size check, so a refused value
  // leaves the old one, the total and the changed flag as they were.
  auto it = pool.find(key);
  typename Pool::mapped_type e;
  if (it != pool.end()) {
    // Starting from the stored entry keeps its original key spelling, even when `key` is written
    // differently but the pool counts it as equal.
    e = it->second;
  } else {
    e.Key = key;
  }
  set(e);
  const size_t before = it != pool.end() ? EntryBytes(it->first, it->second) : 0;
  const size_t after = EntryBytes(it != pool.end() ? it->first : key, e);
  // `bytes` already includes `before`, so the subtraction cannot wrap. With 1000 bytes in all,
  // replacing an entry of 60 by one of 80 tests 16 + 128 + 1000 - 60 + 80 = 1164 against the
  // limit, and the total becomes 1020.
  if (kHeaderBytes + kPayloadFrameBytes + bytes - before + after > kMaxImageBytes) return false;
  bytes = bytes - before + after;
  if (it != pool.end())
    it->second = std::move(e);
  else
    pool.emplace(key, std::move(e));
  // Set even when the new value equals the old one; the CRC comparison in Save can then skip the
  // write.
  changed = true;
  return true;
}

template <class Pool>
void Erase(Pool& pool, const std::string& key, size_t& bytes) {
  auto it = pool.find(key);
  if (it == pool.end()) return;
  // Must come before the erase, which destroys the entry being measured.
  bytes -= EntryBytes(it->first, it->second);
  pool.erase(it);
}

}  // namespace

// ---- keys ----

size_t IgnoreCaseKey::operator()(std::string_view key) const {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the lower-cased bytes
  // Hashing the lower-cased bytes gives "Score" and "score" the same hash, as a hash table
  // requires of keys that compare equal. Both operators must therefore go on using the same Lower.
  for (char c : key) h = (h ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ull;
  return static_cast<size_t>(h);
}

bool IgnoreCaseKey::operator()(std::string_view a, std::string_view b) const {
  // The size test has to come first: std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// ---- the model ----

void to_json(Json& j, const XPlayerPrefsSaveModel& m) {
  // The member names must match those that TakePools reads. The fixed order of pools and fields,
  // with the sorted keys, makes equal content give equal text, on which the CRC comparison in Save
  // depends.
  j = Json::object();
  j["strPool"] = PoolJson(m.strPool, [](Json& r, const UString& e) { r["Value"] = e.Value; });
  j["floatPool"] = PoolJson(m.floatPool, [](Json& r, const UFloat& e) { r["Value"] = FloatJson(e.Value); });
  j["intPool"] = PoolJson(m.intPool, [](Json& r, const UInteger& e) { r["Value"] = e.Value; });
  j["boolPool"] = PoolJson(m.boolPool, [](Json& r, const UBoolean& e) { r["Value"] = e.Value; });
  j["vector2Pool"] = PoolJson(m.vector2Pool, [](Json& r, const UVector2& e) {
    r["ValueX"] = FloatJson(e.ValueX);
    r["ValueY"] = FloatJson(e.ValueY);
  });
  j["vector3Pool"] = PoolJson(m.vector3Pool, [](Json& r, const UVector3& e) {
    r["ValueX"] = FloatJson(e.ValueX);
    r["ValueY"] = FloatJson(e.ValueY);
    r["ValueZ"] = FloatJson(e.ValueZ);
  });
}

// Each type has its own pool, so a key stored as a float is not found here and gives the default;
// nothing is converted between types.
int32_t XPlayerPrefsSaveModel::GetInt(const std::string& key, int32_t d) const {
  auto it = intPool.find(key);
  return it == intPool.end() ? d : it->second.Value;
}
std::string XPlayerPrefsSaveModel::GetString(const std::string& key, const std::string& d) const {
  auto it = strPool.find(key);
  return it == strPool.end() ? d : it->second.Value;
}
bool XPlayerPrefsSaveModel::GetBool(const std::string& key, bool d) const {
  auto it = boolPool.find(key);
  return it == boolPool.end() ? d : it->second.Value;
}
float XPlayerPrefsSaveModel::GetFloat(const std::string& key, float d) const {
  auto it = floatPool.find(key);
  return it == floatPool.end() ? d : it->second.Value;
}
engine::Vector2 XPlayerPrefsSaveModel::GetVector2(const std::string& key, engine::Vector2 d) const {
  auto it = vector2Pool.find(key);
  return it == vector2Pool.end() ? d : engine::Vector2{it->second.ValueX, it->second.ValueY};
}
engine::Vector3 XPlayerPrefsSaveModel::GetVector3(const std::string& key, engine::Vector3 d) const {
  auto it = vector3Pool.find(key);
  return it == vector3Pool.end() ? d : engine::Vector3{it->second.ValueX, it->second.ValueY, it->second.ValueZ};
}

// Writes to the integer pool alone: the same key may hold a value of another type at the same
// time, and that one stays. The result is false when the size limit refuses the value.
bool XPlayerPrefsSaveModel::SetInt(const std::string& key, int32_t value) {
  return Put(intPool, key, entryBytes, isChanged, [&](UInteger& e) { e.Value = value; });
}
bool XPlayerPrefsSaveModel::SetString(const std::string& key, const std::string& value) {
  return Put(strPool, key, entryBytes, isChanged, [&](UString& e) { e.Value = value; });
}
bool XPlayerPrefsSaveModel::SetBool(const std::string& key, bool value) {
  return Put(boolPool, key, entryBytes, isChanged, [&](UBoolean& e) { e.Value = value; });
}
bool XPlayerPrefsSaveModel::SetFloat(const std::string& key, float value) {
  return Put(floatPool, key, entryBytes, isChanged, [&](UFloat& e) { e.Value = value; });
}
bool XPlayerPrefsSaveModel::SetVector2(const std::string& key, engine::Vector2 value) {
  return Put(vector2Pool, key, entryBytes, isChanged, [&](UVector2& e) { e.ValueX = value.x, e.ValueY = value.y; });
}
bool XPlayerPrefsSaveModel::SetVector3(const std::string& key, engine::Vector3 value) {
  return Put(vector3Pool, key, entryBytes, isChanged,
             [&](UVector3& e) { e.ValueX = value.x, e.ValueY = value.y, e.ValueZ = value.z; });
}

// True when the key exists under any type, so the getter of one particular type may still return
// its default.
bool XPlayerPrefsSaveModel::HasKey(const std::string& key) const {
  return strPool.contains(key) || floatPool.contains(key) || intPool.contains(key) || boolPool.contains(key) ||
         vector2Pool.contains(key) || vector3Pool.contains(key);
}

void XPlayerPrefsSaveModel::RemoveKey(const std::string& key) {
  // Set even if no pool has the key; an unchanged payload is then caught by the CRC comparison in
  // Save.
  isChanged = true;
  // The key is removed under every type, and each removal lowers the byte total.
  Erase(strPool, key, entryBytes);
  Erase(floatPool, key, entryBytes);
  Erase(intPool, key, entryBytes);
  Erase(boolPool, key, entryBytes);
  Erase(vector2Pool, key, entryBytes);
  Erase(vector3Pool, key, entryBytes);
}

void XPlayerPrefsSaveModel::DeleteAll() {
  isChanged = true;
  strPool.clear();
  floatPool.clear();
  intPool.clear();
  boolPool.clear();
  vector2Pool.clear();
  vector3Pool.clear();
  // The total must match the emptied pools, or Put would go on refusing values for lack of room.
  entryBytes = 0;
}

std::string XPlayerPrefsSaveModel::EncodeBase64(std::string_view bytes) { return engine::Base64Encode(bytes); }

std::optional<std::string> XPlayerPrefsSaveModel::DecodeBase64(std::string_view text) {
  return engine::Base64Decode(text);
}

// The returned view points into `image`, so the caller must keep the image alive while using it.
std::optional<std::string_view> XPlayerPrefsSaveModel::CheckImage(std::string_view image) {
  if (image.size() < kHeaderBytes) return std::nullopt;
  if (image.substr(0, 4) != "SAVE" || image.substr(4, 4) != "DATA") return std::nullopt;
  auto storedCrc = static_cast<int32_t>(GetLE32(image, 8));
  auto length = static_cast<int32_t>(GetLE32(image, 12));
  // The length is read as signed: the bytes FF FF FF FF mean -1 and are refused here.
  if (length < 0) return std::nullopt;
  // A length beyond the end reads what is there (and then fails the CRC).
  std::string_view payload = image.substr(kHeaderBytes, static_cast<size_t>(length));
  // The CRC covers the payload alone. Bytes after the stated length are not part of the payload
  // and are ignored.
  if (CRC32::GetCrc32(payload) != storedCrc) return std::nullopt;
  return payload;
}

bool XPlayerPrefsSaveModel::TakePools(std::string_view payload, std::string& error) {
  Json root = engine::ParseJson<Json>(FrameworkUtils::TrimByteOrderMarks(payload), "XPlayerPrefs payload", &error);
  if (root.is_discarded()) return false;
  if (!root.is_object()) return error = "XPlayerPrefs: the payload is not a JSON object", false;
  // Everything is read into a temporary model first, so a bad record in the last pool cannot leave
  // this model half filled.
  XPlayerPrefsSaveModel read;
  // The chain stops at the first pool that fails, so `error` describes that failure.
  bool ok = ReadPool(root, "strPool", read.strPool, error,
                     [](const Json& r, UString& e) {
                       const Json& v = Member(r, "Value");
                       // A missing or null text reads as empty. The other types are stricter:
                       // without a proper value the whole payload is refused.
                       if (v.is_null()) return e.Value.clear(), true;
                       return v.is_string() ? (e.Value = v.get<std::string>(), true) : false;
                     }) &&
            ReadPool(root, "floatPool", read.floatPool, error,
                     [](const Json& r, UFloat& e) { return ReadFloat(Member(r, "Value"), e.Value); }) &&
            ReadPool(root, "intPool", read.intPool, error,
                     [](const Json& r, UInteger& e) { return ReadInt(Member(r, "Value"), e.Value); }) &&
            ReadPool(root, "boolPool", read.boolPool, error,
                     [](const Json& r, UBoolean& e) {
                       const Json& v = Member(r, "Value");
                       return v.is_boolean() ? (e.Value = v.get<bool>(), true) : false;
                     }) &&
            ReadPool(root, "vector2Pool", read.vector2Pool, error,
                     [](const Json& r, UVector2& e) {
                       return ReadFloat(Member(r, "ValueX"), e.ValueX) && ReadFloat(Member(r, "ValueY"), e.ValueY);
                     }) &&
            ReadPool(root, "vector3Pool", read.vector3Pool, error, [](const Json& r, UVector3& e) {
              return ReadFloat(Member(r, "ValueX"), e.ValueX) && ReadFloat(Member(r, "ValueY"), e.ValueY) &&
                     ReadFloat(Member(r, "ValueZ"), e.ValueZ);
            });
  if (!ok) return false;
  strPool = std::move(read.strPool);
  floatPool = std::move(read.floatPool);
  intPool = std::move(read.intPool);
  boolPool = std::move(read.boolPool);
  vector2Pool = std::move(read.vector2Pool);
  vector3Pool = std::move(read.vector3Pool);
  // Put and Erase change this total step by step, so it has to start from an exact recount of what
  // was loaded.
  entryBytes = PoolBytes(strPool) + PoolBytes(floatPool) + PoolBytes(intPool) + PoolBytes(boolPool) +
               PoolBytes(vector2Pool) + PoolBytes(vector3Pool);
  return true;
}

// Fills the model from the file, or from the backup when the file fails at any stage: reading, the
// header and CRC check, or parsing. It reports nothing to the caller; if both sources fail, the
// pools simply stay empty.
void XPlayerPrefsSaveModel::LoadFromData(const std::string& path, const std::string& fileName) {
  std::string file = path + "/" + fileName;
  engine::StoreFile read = engine::ReadStoreFile(file, engine::kMaxStoreBytes);
  if (read.state == engine::StoreFile::State::Missing) {
    // No file and no backup is a fresh installation: an empty store. No file beside a backup
    // means the file was lost: starting empty would let the next save overwrite the backup too.
    if (engine::PlayerPrefs::HasKey(fileName + BK_SUFFIX)) {
      isLoaded = true;
      engine::Log::Warning("XPlayerPrefs: " + file + " is missing; recovering from the backup");
      LoadFromBackup(path, fileName);
    }
    // Nothing was marked as changed, so a fresh installation writes no file until something is set
    // or removed.
    return;
  }
  if (read.state != engine::StoreFile::State::Read) {
    // A file beyond the limit is damaged: the next save replaces it. One that cannot be read is
    // left as it is, and the store saves nothing in this run.
    isLoaded = true;
    // This flag makes Save return at once, which protects a file that may still be good but could
    // not be read this time.
    fileUnreadable = read.state == engine::StoreFile::State::Unreadable;
    engine::Log::Error("XPlayerPrefs: cannot read " + file + " (" + read.problem + "); recovering from the backup" +
                       (fileUnreadable ? "; the file is left as it is and the store is not saved in this run" : ""));
    LoadFromBackup(path, fileName);
    return;
  }
  std::optional<std::string> image = std::move(read.content);
  // Too short to hold even the header, as an empty file would be.
  if (image->size() < kHeaderBytes) {
    isLoaded = true;
    LoadFromBackup(path, fileName);
    return;
  }
  // The payload is a view into `image`, which lives until the end of this function.
  auto payload = CheckImage(*image);
  if (!payload) {
    isLoaded = true;
    LoadFromBackup(path, fileName);
    return;
  }
  std::string error;
  if (!TakePools(*payload, error)) {
    // A file that reads but does not parse is recovered like a damaged one: starting empty would
    // let the next save overwrite the good backup.
    isLoaded = true;
    engine::Log::Error(error);
    LoadFromBackup(path, fileName);
  }
}

void XPlayerPrefsSaveModel::LoadFromBackup(const std::string&, const std::string& fileName) {
  // Marks the model as changed so that the next Save writes the recovered content back to the
  // file, even if the game sets nothing itself.
  isChanged = true;
  std::string text = engine::PlayerPrefs::GetString(fileName + BK_SUFFIX, "JTdCJTdE");
  if (text.empty()) return;
  auto image = DecodeBase64(text);
  if (!image) return;  // not Base64: nothing to recover
  if (image->size() < kHeaderBytes) {
    isLoaded = true;
    return;
  }
  auto payload = CheckImage(*image);
  if (!payload) {
    isLoaded = true;
    return;
  }
  // A backup that does not parse is ignored without a message; TakePools then leaves the pools
  // untouched.
  std::string ignored;
  (void)TakePools(*payload, ignored);
}

// Builds the complete image in memory, then writes the backup and after it the file. Every failure
// goes through `fail`, which restores the state so that a later call tries again.
void XPlayerPrefsSaveModel::Save(const std::string& path, const std::string& fileName,
                                 const std::function<void()>& onComplete) {
  // Returns without calling onComplete when there is nothing to save, when a save is already
  // running, or when the file must be left alone.
  if (!isChanged || inFSWrite || fileUnreadable) return;
  // Cleared before the payload is built; `fail` sets it again if the content does not reach the
  // disk.
  isChanged = false;
  savePath = path;
  saveName = fileName;
  inFSWrite = true;
  std::string payload = FrameworkUtils::JsonSerialize(*this, false);
  int32_t crc = CRC32::GetCrc32(payload);
  // The content equals what this model last wrote, for example after a value was changed and
  // changed back. The disk is left alone, but the caller still hears of completion. Loading does
  // not set lastCrc, so it describes this model's own writes.
  if (crc == lastCrc) {
    inFSWrite = false;
    if (onComplete) onComplete();
    return;
  }
  // On failure the last written CRC goes back too: otherwise the retry would find "the same
  // content" and skip the write it still owes.
  int32_t previousCrc = lastCrc;
  auto fail = [&](const std::string& message) {
    if (!message.empty()) engine::Log::Error(message);
    inFSWrite = false;
    isChanged = true;
    lastCrc = previousCrc;
  };
  // Put limits only what is added. A file of up to kMaxStoreBytes can be loaded, which is twice
  // what may be saved, so the real size is checked here as well.
  if (kHeaderBytes + payload.size() > kMaxImageBytes)
    return fail("XPlayerPrefs: the store is too large to save (" + std::to_string(kHeaderBytes + payload.size()) +
                " bytes, at most " + std::to_string(kMaxImageBytes) + ")");
  lastCrc = crc;
  chunkdata.clear();
  chunkdata.append("SAVE").append("DATA");
  // The order has to match the offsets in CheckImage. For a payload of 300 bytes the length field
  // is 2C 01 00 00 and the image takes 316 bytes.
  PutLE32(chunkdata, static_cast<uint32_t>(crc));
  PutLE32(chunkdata, static_cast<uint32_t>(payload.size()));
  chunkdata.append(payload);
  if (!engine::MakeDirectories(path)) return fail("XPlayerPrefs: cannot create the directory " + path);
  // The backup goes first: if it is refused, the file keeps its previous content, and if the file
  // write fails afterwards, the settings already hold the new image.
  if (!engine::PlayerPrefs::SetString(fileName + BK_SUFFIX, EncodeBase64(chunkdata)))
    return fail("XPlayerPrefs: the backup does not fit in the settings; the store is not saved");
  engine::PlayerPrefs::Save();
  if (!engine::WriteFileAtomic(path + "/" + fileName, chunkdata)) return fail("");  // it logged why
  inFSWrite = false;
  if (onComplete) onComplete();
}

// ---- the facade ----

std::string XPlayerPrefs::GetSaveDirectory() {
  // On Android the store lives in the application's internal files directory. If the Java call
  // fails, the general data path is used, so the location can differ between runs.
  if (engine::Application::platform() == engine::RuntimePlatform::Android) {
    auto path = AndroidUtils::GetInternalStoragePath();
    if (path) return path.value();
    engine::Log::Error("XPlayerPrefs: " + path.error() + "; keeping the store in " +
                       engine::Application::persistentDataPath());
  }
  return engine::Application::persistentDataPath();
}

std::string XPlayerPrefs::GetSavePath() { return GetSaveDirectory() + "/" + SaveFileName; }

void XPlayerPrefs::PreCheckSaveData() {
  // Each public operation passes through here, so the store needs no explicit Init before use;
  // after the first load this returns at once.
  if (isLoaded) return;
  (void)XPlayerPrefsAppListener::Instance();
  auto model = std::make_unique<XPlayerPrefsSaveModel>();
  model->LoadFromData(GetSaveDirectory(), SaveFileName);
  saveModel = std::move(model);
  // Set whatever the load recovered, so a failed load is not repeated until Reset is called.
  isLoaded = true;
}

void XPlayerPrefs::Init() { PreCheckSaveData(); }

void XPlayerPrefs::Reset() {
  // Drops the model without saving: unsaved changes are lost, and the next access reads from the
  // disk again.
  isLoaded = false;
  saveModel.reset();
}

// Shared path of the setters: loads the store, checks the key, applies `set` to the model and logs
// a refusal. `what` is the method name for the log.
template <class Fn>
bool XPlayerPrefs::TrySet(const std::string& key, const char* what, Fn&& set) {
  PreCheckSaveData();
  // The payload is JSON text, which has to be UTF-8, so a malformed key is stopped before it
  // enters a pool.
  if (!utf8::IsValid(key)) {
    engine::Log::Error(std::string("XPlayerPrefs.") + what + ": the key is not valid UTF-8");
    return false;
  }
  // The model's setters return false for the size limit alone, which is why the message below can
  // name the cause.
  if (set(*saveModel)) return true;
  // Shortened for the log only, since the key itself may be what is too large.
  std::string shown = key.size() > 64 ? key.substr(0, 64) + "..." : key;
  engine::Log::Error(std::string("XPlayerPrefs.") + what + ": the value of " + shown +
                     " is too large to store (the store saves at most " + std::to_string(kMaxImageBytes) +
                     " bytes in all); it is not stored");
  return false;
}

// Like the other setters, changes memory only; the value reaches the disk with the next Save.
bool XPlayerPrefs::TrySetInt(const std::string& key, int32_t value) {
  return TrySet(key, "TrySetInt", [&](XPlayerPrefsSaveModel& m) { return m.SetInt(key, value); });
}
bool XPlayerPrefs::TrySetFloat(const std::string& key, float value) {
  return TrySet(key, "TrySetFloat", [&](XPlayerPrefsSaveModel& m) { return m.SetFloat(key, value); });
}
bool XPlayerPrefs::TrySetBool(const std::string& key, bool value) {
  return TrySet(key, "TrySetBool", [&](XPlayerPrefsSaveModel& m) { return m.SetBool(key, value); });
}
bool XPlayerPrefs::TrySetString(const std::string& key, const std::string& value) {
  // TrySet checks just the key, so the text value needs its own check before it can enter the
  // payload.
  if (!utf8::IsValid(value)) {
    // Loads the store as the other setters do, even though this value is refused.
    PreCheckSaveData();
    engine::Log::Error("XPlayerPrefs.TrySetString: the value is not valid UTF-8");
    return false;
  }
  return TrySet(key, "TrySetString", [&](XPlayerPrefsSaveModel& m) { return m.SetString(key, value); });
}
bool XPlayerPrefs::TrySetVector2(const std::string& key, engine::Vector2 value) {
  return TrySet(key, "TrySetVector2", [&](XPlayerPrefsSaveModel& m) { return m.SetVector2(key, value); });
}
bool XPlayerPrefs::TrySetVector3(const std::string& key, engine::Vector3 value) {
  return TrySet(key, "TrySetVector3", [&](XPlayerPrefsSaveModel& m) { return m.SetVector3(key, value); });
}

int32_t XPlayerPrefs::GetInt(const std::string& key, int32_t d) {
  PreCheckSaveData();
  return saveModel->GetInt(key, d);
}
float XPlayerPrefs::GetFloat(const std::string& key, float d) {
  PreCheckSaveData();
  return saveModel->GetFloat(key, d);
}
std::string XPlayerPrefs::GetString(const std::string& key, const std::string& d) {
  PreCheckSaveData();
  return saveModel->GetString(key, d);
}
engine::Vector2 XPlayerPrefs::GetVector2(const std::string& key, engine::Vector2 d) {
  PreCheckSaveData();
  return saveModel->GetVector2(key, d);
}
engine::Vector3 XPlayerPrefs::GetVector3(const std::string& key, engine::Vector3 d) {
  PreCheckSaveData();
  return saveModel->GetVector3(key, d);
}

bool XPlayerPrefs::HasKey(const std::string& key) {
  PreCheckSaveData();
  return saveModel->HasKey(key);
}

// Does not save by itself, unlike DeleteAll.
void XPlayerPrefs::DeleteKey(const std::string& key) {
  PreCheckSaveData();
  saveModel->RemoveKey(key);
}

void XPlayerPrefs::DeleteAll() {
  PreCheckSaveData();
  saveModel->DeleteAll();
  // Saves at once, and since Save also replaces the backup, the deleted values cannot be recovered
  // from there.
  Save();
}

void XPlayerPrefs::Save() {
  PreCheckSaveData();
  // The message also appears when the CRC comparison finds the content already written, but not
  // when Save returns early or fails.
  saveModel->Save(GetSaveDirectory(), SaveFileName, [] { engine::Log::Info("XPlayerPref Data saved."); });
}

// ---- the listener ----

void XPlayerPrefsAppListener::Init() { XPlayerPrefs::Init(); }

void XPlayerPrefsAppListener::NormalSave() { XPlayerPrefs::Save(); }

void XPlayerPrefsAppListener::Start() {
  // Keeps this object alive across scene changes, so that it goes on receiving the pause, focus
  // and quit callbacks.
  engine::DontDestroyOnLoad(gameObject());
  XPlayerPrefs::Init();
}

void XPlayerPrefsAppListener::OnApplicationPause(bool state) { isPause = state; }

void XPlayerPrefsAppListener::OnApplicationFocus(bool state) {
  isFocus = state;
  // Saves only if the pause was recorded before the focus loss; losing focus alone does not write.
  if (isPause && !state) NormalSave();
}

// Needs no pause or focus flag, and Save itself skips the work when nothing has changed.
void XPlayerPrefsAppListener::OnApplicationQuit() { XPlayerPrefs::Save(); }

}  // namespace com::zorbel::vornaks
