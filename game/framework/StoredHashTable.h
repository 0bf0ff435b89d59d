#pragma once
// The plain arrays behind the stored hash containers (SerializableDictionary and
// SerializableLookup), and what both do with them: allocation, growth, chain walks, clearing,
// taking over a rebuilt table, and the stored JSON fields.
//
//   buckets[b]          first slot of bucket b's chain, or -1
//   count               slots used so far (the high-water mark)
//   entriesHashCode[s]  the key's hash with the sign bit cleared (-1 marks a free slot)
//   entriesNext[s]      next slot of the same chain, or -1 at its end
//   entriesKey[s], entriesValue[s]   the pair
// A used slot sits in the chain of bucket (hash mod capacity), newest first.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/HashHelpers.h"
#include "framework/SR.h"

namespace com::zorbel::vornaks::detail {

template <class TKey, class TValue>
class StoredHashTable {
 public:
  // ---- stored ----
  std::vector<int> buckets;
  int count = 0;
  std::vector<int> entriesHashCode;
  std::vector<int> entriesNext;
  std::vector<TKey> entriesKey;
  std::vector<TValue> entriesValue;
  // ---- not stored ----
  /// Changes so far (0 after loading).
  int version = 0;

  /// Number of slots.
  [[nodiscard]] int capacity() const { return static_cast<int>(buckets.size()); }

 protected:
  /// The stored hash of a key: its default hash with the sign bit cleared.
  static int HashOf(const TKey& key) { return EqualityComparer<TKey>::GetHashCode(key) & 0x7FFFFFFF; }
  /// Whether a used slot holds this key (of that stored hash).
  [[nodiscard]] bool Holds(int slot, int hash, const TKey& key) const {
    auto s = static_cast<size_t>(slot);
    return entriesHashCode[s] == hash && EqualityComparer<TKey>::Equals(entriesKey[s], key);
  }
  /// The first slot of the chain a hash belongs to (-1 for an empty or unallocated table).
  [[nodiscard]] int ChainOf(int hash) const { return buckets.empty() ? -1 : buckets[Bucket(hash)]; }
  [[nodiscard]] size_t Bucket(int hash) const { return static_cast<size_t>(hash % capacity()); }
  /// The next slot in a chain.
  [[nodiscard]] int Next(int slot) const { return entriesNext[static_cast<size_t>(slot)]; }

  /// Fresh arrays of that capacity (a table prime unless forceSize; a negative forced size is
  /// "Arg_HTCapacityOverflow"); empty buckets, unused slots' links set to unusedNext.
  void Allocate(int capacity, bool forceSize, int unusedNext) {
    if (!forceSize)
      capacity = HashHelpers::GetPrime(capacity);
    else if (capacity < 0)
      throw ArgumentException(SR::Arg_HTCapacityOverflow);
    auto n = static_cast<size_t>(capacity);
    buckets.assign(n, -1);
    entriesHashCode.assign(n, 0);
    entriesNext.assign(n, unusedNext);
    entriesKey.assign(n, TKey{});
    entriesValue.assign(n, TValue{});
  }

  /// Stores a pair in a slot at the head of its chain.
  void Link(int slot, int hash, const TKey& key, const TValue& value) {
    auto s = static_cast<size_t>(slot);
    size_t b = Bucket(hash);
    entriesHashCode[s] = hash;
    entriesNext[s] = buckets[b];
    entriesKey[s] = key;
    entriesValue[s] = value;
    buckets[b] = slot;
  }

  /// Moves to new arrays of newSize, keeping the first count slots (free slots keep their links)
  /// and rebuilding the chains; with forceNewHashCodes the used slots' hashes are recomputed.
  void Resize(int newSize, bool forceNewHashCodes, int unusedNext) {
    StoredHashTable grown;
    grown.Allocate(newSize, true, unusedNext);
    auto used = static_cast<size_t>(count);
    std::copy_n(entriesHashCode.begin(), used, grown.entriesHashCode.begin());
    std::copy_n(entriesNext.begin(), used, grown.entriesNext.begin());
    std::copy_n(entriesKey.begin(), used, grown.entriesKey.begin());
    std::copy_n(entriesValue.begin(), used, grown.entriesValue.begin());
    grown.count = count;
    for (size_t i = 0; i < used; ++i) {
      int& h = grown.entriesHashCode[i];
      if (h < 0) continue;
      if (forceNewHashCodes) h = HashOf(grown.entriesKey[i]);
      size_t b = grown.Bucket(h);
      grown.entriesNext[i] = grown.buckets[b];
      grown.buckets[b] = static_cast<int>(i);
    }
    TakeOver(grown);
  }

  /// Empties the buckets and the used slots (capacity unchanged); false when there was nothing.
  bool ClearSlots() {
    if (count <= 0) return false;
    std::fill(buckets.begin(), buckets.end(), -1);
    auto used = static_cast<size_t>(count);
    std::fill_n(entriesHashCode.begin(), used, 0);
    std::fill_n(entriesNext.begin(), used, 0);
    std::fill_n(entriesKey.begin(), used, TKey{});
    std::fill_n(entriesValue.begin(), used, TValue{});
    count = 0;
    return true;
  }

  /// Takes the arrays and count of another table (the version stays).
  void TakeOver(StoredHashTable& other) {
    buckets = std::move(other.buckets);
    entriesHashCode = std::move(other.entriesHashCode);
    entriesNext = std::move(other.entriesNext);
    entriesKey = std::move(other.entriesKey);
    entriesValue = std::move(other.entriesValue);
    count = other.count;
  }

  /// Writes the six stored fields.
  template <class J>
  void WriteFields(J& j) const {
    j = J::object();
    j["buckets"] = buckets;
    j["count"] = count;
    j["entriesHashCode"] = entriesHashCode;
    j["entriesNext"] = entriesNext;
    j["entriesKey"] = entriesKey;
    j["entriesValue"] = entriesValue;
  }
  /// Reads the six stored fields.
  template <class J>
  void ReadFields(const J& j) {
    j.at("buckets").get_to(buckets);
    j.at("count").get_to(count);
    j.at("entriesHashCode").get_to(entriesHashCode);
    j.at("entriesNext").get_to(entriesNext);
    j.at("entriesKey").get_to(entriesKey);
    j.at("entriesValue").get_to(entriesValue);
  }
  /// Throws std::invalid_argument (naming the container) unless the arrays agree in length,
  /// count fits and every bucket head and link of a slot below count points below count.
  void ValidateShape(const char* container) const {
    auto cap = buckets.size();
    auto inside = [this](int i) { return i >= -1 && i < count; };
    bool ok = entriesHashCode.size() == cap && entriesNext.size() == cap && entriesKey.size() == cap &&
              entriesValue.size() == cap && count >= 0 && static_cast<size_t>(count) <= cap &&
              std::all_of(buckets.begin(), buckets.end(), inside) &&
              std::all_of(entriesNext.begin(), entriesNext.begin() + count, inside);
    if (!ok) RefuseStored(container);
  }
  [[noreturn]] static void RefuseStored(const char* container) {
    throw std::invalid_argument(std::string(container) + ": the stored arrays do not form a table");
  }
};

}  // namespace com::zorbel::vornaks::detail
