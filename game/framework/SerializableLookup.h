#pragma once
// A stored multi-map: any number of elements per key, duplicates allowed, kept in the same
// plain arrays as SerializableDictionary (buckets, count, entriesHashCode, entriesNext,
// entriesKey, entriesValue) but without free slots: every slot below count holds a pair, and
// pairs are never removed one by one. The newest pair of a key heads its chain.
//
// `version` (not stored) counts additions and clears. A collection read through this[key] is a
// snapshot of slot numbers: later pairs are not part of it, and any change to the lookup makes
// it fail with "InvalidOperation_EnumFailedVersion". A missing key is not an error: reads give
// an empty collection or the default value. Not safe for concurrent use.
#include <algorithm>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "framework/HashHelpers.h"
#include "framework/SR.h"
#include "framework/SerializableDictionary.h"

namespace com::zorbel::vornaks {

/// The stored multi-map.
template <class TKey, class TElement>
class SerializableLookup {
 public:
  // ---- stored ----
  std::vector<int> buckets;
  int count = 0;
  std::vector<int> entriesHashCode;
  std::vector<int> entriesNext;
  std::vector<TKey> entriesKey;
  std::vector<TElement> entriesValue;
  // ---- not stored ----
  /// Additions and clears so far (0 after loading).
  int version = 0;

  /// The elements of one key at the time it was read, oldest first (read-only).
  class LookupCollection {
   public:
    using Item = TElement;
    /// Enumerates the elements, failing on the next element once the lookup changed.
    class Enumerator {
     public:
      explicit Enumerator(const LookupCollection* c) : c_(c) {}
      bool MoveNext() {
        if (pos_ >= c_->indexes.size()) return false;
        c_->CheckVersion();
        current_ = c_->lookup->entriesValue[static_cast<size_t>(c_->indexes[pos_++])];
        return true;
      }
      [[nodiscard]] const TElement& Current() const { return current_; }

     private:
      const LookupCollection* c_;
      size_t pos_ = 0;
      TElement current_{};
    };

    /// The lookup read.
    const SerializableLookup* lookup;
    /// The lookup's version when the collection was made.
    int version;
    /// The key's slots, oldest first.
    std::vector<int> indexes;

    /// Number of elements.
    [[nodiscard]] int Count() const { return static_cast<int>(indexes.size()); }
    /// True.
    [[nodiscard]] bool IsReadOnly() const { return true; }
    /// Whether an element equals the item (fails once the lookup changed).
    [[nodiscard]] bool Contains(const TElement& item) const {
      CheckVersion();
      return std::any_of(indexes.begin(), indexes.end(), [&](int i) {
        return EqualityComparer<TElement>::Equals(lookup->entriesValue[static_cast<size_t>(i)], item);
      });
    }
    /// Writes the elements in order to array[arrayIndex...] (fails once the lookup changed). An
    /// index below 0 is "ArgumentOutOfRange_Index" (parameter "arrayIndex"), too little room
    /// after it "Arg_ArrayPlusOffTooSmall".
    void CopyTo(std::span<TElement> array, int arrayIndex) const {
      CheckVersion();
      if (arrayIndex < 0 || static_cast<size_t>(arrayIndex) > array.size())
        throw ArgumentOutOfRangeException("arrayIndex", SR::ArgumentOutOfRange_Index);
      if (array.size() - static_cast<size_t>(arrayIndex) < indexes.size())
        throw ArgumentException(SR::Arg_ArrayPlusOffTooSmall);
      for (int i : indexes) array[static_cast<size_t>(arrayIndex++)] = lookup->entriesValue[static_cast<size_t>(i)];
    }
    [[nodiscard]] Enumerator GetEnumerator() const { return Enumerator(this); }
    [[nodiscard]] EnumeratorIterator<Enumerator> begin() const {
      return EnumeratorIterator<Enumerator>(GetEnumerator());
    }
    [[nodiscard]] std::default_sentinel_t end() const { return {}; }
    /// Refused: the collection is read-only.
    [[noreturn]] void Add(const TElement&) { throw NotSupportedException(); }
    [[noreturn]] void Clear() { throw NotSupportedException(); }
    [[noreturn]] bool Remove(const TElement&) { throw NotSupportedException(); }

   private:
    void CheckVersion() const {
      if (version != lookup->version) throw InvalidOperationException(SR::InvalidOperation_EnumFailedVersion);
    }
  };

  /// One distinct key; enumerating it enumerates a fresh lookup[Key].
  class Grouping {
   public:
    /// Enumerates the key's elements as they were when the enumeration began.
    class Enumerator {
     public:
      explicit Enumerator(LookupCollection c) : c_(std::make_unique<LookupCollection>(std::move(c))), e_(c_.get()) {}
      bool MoveNext() { return e_.MoveNext(); }
      [[nodiscard]] const TElement& Current() const { return e_.Current(); }

     private:
      std::unique_ptr<LookupCollection> c_;
      typename LookupCollection::Enumerator e_;
    };

    const SerializableLookup* lookup;
    TKey Key;

    [[nodiscard]] Enumerator GetEnumerator() const { return Enumerator((*lookup)[Key]); }
    [[nodiscard]] EnumeratorIterator<Enumerator> begin() const {
      return EnumeratorIterator<Enumerator>(GetEnumerator());
    }
    [[nodiscard]] std::default_sentinel_t end() const { return {}; }
  };

  /// Enumerates one Grouping per distinct key, in the order of each key's oldest slot.
  class Enumerator {
   public:
    explicit Enumerator(const SerializableLookup* l) : l_(l) {}
    bool MoveNext() {
      while (slot_ < l_->count) {
        int i = slot_++;
        if (l_->IsFirstOfKey(i)) {
          current_ = Grouping{l_, l_->entriesKey[static_cast<size_t>(i)]};
          return true;
        }
      }
      return false;
    }
    [[nodiscard]] const Grouping& Current() const { return current_; }

   private:
    const SerializableLookup* l_;
    int slot_ = 0;
    Grouping current_{nullptr, TKey{}};
  };

  /// An empty lookup of the smallest capacity (3).
  SerializableLookup() : SerializableLookup(0) {}
  /// An empty lookup of at least that capacity (raised to a table prime).
  explicit SerializableLookup(int initialCapacity) : SerializableLookup(initialCapacity, false) {}
  /// An empty lookup of that capacity, used unchanged when forceSize.
  SerializableLookup(int staticCapacity, bool forceSize) { Initialize(staticCapacity, forceSize); }
  virtual ~SerializableLookup() = default;
  SerializableLookup(const SerializableLookup&) = default;
  SerializableLookup& operator=(const SerializableLookup&) = default;

  /// Number of pairs.
  [[nodiscard]] int Count() const { return count; }
  /// Number of slots.
  [[nodiscard]] int capacity() const { return static_cast<int>(buckets.size()); }
  /// Appends a pair (equal pairs may repeat). A null key is an ArgumentNullException naming "key".
  void Add(const TKey& key, const TElement& value);
  /// Whether the key has a pair.
  [[nodiscard]] bool Contains(const TKey& key) const { return FindEntry(key) >= 0; }
  /// The element of the key's newest pair, or the default when it has none.
  bool TryGetValue(const TKey& key, TElement& value) const {
    int i = FindEntry(key);
    value = i >= 0 ? entriesValue[static_cast<size_t>(i)] : TElement{};
    return i >= 0;
  }
  /// The key's elements, oldest first (empty for a key without pairs).
  [[nodiscard]] LookupCollection operator[](const TKey& key) const {
    std::vector<int> slots = FindEntries(key);
    std::reverse(slots.begin(), slots.end());
    return LookupCollection{this, version, std::move(slots)};
  }
  /// Enumerates the distinct keys' groupings.
  [[nodiscard]] Enumerator GetEnumerator() const { return Enumerator(this); }
  [[nodiscard]] EnumeratorIterator<Enumerator> begin() const { return EnumeratorIterator<Enumerator>(GetEnumerator()); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }
  /// Removes every pair (capacity unchanged).
  void Clear();
  /// Shrinks the capacity to exactly the number of pairs; slots end up ordered by key (oldest
  /// slot first) and within a key from oldest to newest. The version is unchanged.
  void TrimExcess();

  /// The slot of the key's newest pair, or -1. A null key is an ArgumentNullException naming "key".
  [[nodiscard]] int FindEntry(const TKey& key) const {
    std::vector<int> all = FindEntries(key, true);
    return all.empty() ? -1 : all.front();
  }
  /// Every slot of the key, newest first. A null key is an ArgumentNullException naming "key".
  [[nodiscard]] std::vector<int> FindEntries(const TKey& key, bool firstOnly = false) const;

 private:
  template <class J, class K, class E>
  friend void from_json(const J& j, SerializableLookup<K, E>& l);
  static int HashOf(const TKey& key) { return EqualityComparer<TKey>::GetHashCode(key) & 0x7FFFFFFF; }
  void Initialize(int capacity, bool forceSize);
  void Resize();
  /// Whether no older slot holds an equal key.
  [[nodiscard]] bool IsFirstOfKey(int slot) const;
  /// Throws unless the stored fields form a table that lookups can walk safely.
  void Validate() const;
};

template <class TKey, class TElement>
void SerializableLookup<TKey, TElement>::Initialize(int capacity, bool forceSize) {
  if (!forceSize)
    capacity = HashHelpers::GetPrime(capacity);
  else if (capacity < 0)
    throw ArgumentException(SR::Arg_HTCapacityOverflow);
  auto n = static_cast<size_t>(capacity);
  buckets.assign(n, -1);
  entriesHashCode.assign(n, 0);
  entriesNext.assign(n, -1);
  entriesKey.assign(n, TKey{});
  entriesValue.assign(n, TElement{});
}

template <class TKey, class TElement>
void SerializableLookup<TKey, TElement>::Add(const TKey& key, const TElement& value) {
  if (IsNullValue(key)) throw ArgumentNullException("key");
  if (buckets.empty()) Initialize(0, false);
  int h = HashOf(key);
  if (count == capacity()) Resize();
  auto s = static_cast<size_t>(count++);
  auto b = static_cast<size_t>(h % capacity());
  entriesHashCode[s] = h;
  entriesKey[s] = key;
  entriesValue[s] = value;
  entriesNext[s] = buckets[b];
  buckets[b] = static_cast<int>(s);
  ++version;
}

template <class TKey, class TElement>
void SerializableLookup<TKey, TElement>::Resize() {
  int newSize = HashHelpers::ExpandPrime(count);
  auto n = static_cast<size_t>(newSize), used = static_cast<size_t>(count);
  std::vector<int> newBuckets(n, -1), newHash(n, 0), newNext(n, -1);
  std::vector<TKey> newKeys(n, TKey{});
  std::vector<TElement> newValues(n, TElement{});
  std::copy_n(entriesHashCode.begin(), used, newHash.begin());
  std::copy_n(entriesKey.begin(), used, newKeys.begin());
  std::copy_n(entriesValue.begin(), used, newValues.begin());
  for (size_t i = 0; i < used; ++i) {
    auto b = static_cast<size_t>(newHash[i] % newSize);
    newNext[i] = newBuckets[b];
    newBuckets[b] = static_cast<int>(i);
  }
  buckets = std::move(newBuckets);
  entriesHashCode = std::move(newHash);
  entriesNext = std::move(newNext);
  entriesKey = std::move(newKeys);
  entriesValue = std::move(newValues);
}

template <class TKey, class TElement>
std::vector<int> SerializableLookup<TKey, TElement>::FindEntries(const TKey& key, bool firstOnly) const {
  if (IsNullValue(key)) throw ArgumentNullException("key");
  std::vector<int> out;
  if (buckets.empty()) return out;
  int h = HashOf(key);
  for (int i = buckets[static_cast<size_t>(h % capacity())]; i >= 0; i = entriesNext[static_cast<size_t>(i)]) {
    auto s = static_cast<size_t>(i);
    if (entriesHashCode[s] != h || !EqualityComparer<TKey>::Equals(entriesKey[s], key)) continue;
    out.push_back(i);
    if (firstOnly) break;
  }
  return out;
}

template <class TKey, class TElement>
bool SerializableLookup<TKey, TElement>::IsFirstOfKey(int slot) const {
  auto s = static_cast<size_t>(slot);
  // Chains run newest (highest slot) first: an older equal key lies further along this one.
  for (int i = entriesNext[s]; i >= 0; i = entriesNext[static_cast<size_t>(i)]) {
    auto o = static_cast<size_t>(i);
    if (entriesHashCode[o] == entriesHashCode[s] && EqualityComparer<TKey>::Equals(entriesKey[o], entriesKey[s]))
      return false;
  }
  return true;
}

template <class TKey, class TElement>
void SerializableLookup<TKey, TElement>::Clear() {
  if (count <= 0) return;
  std::fill(buckets.begin(), buckets.end(), -1);
  auto used = static_cast<size_t>(count);
  std::fill_n(entriesHashCode.begin(), used, 0);
  std::fill_n(entriesNext.begin(), used, 0);
  std::fill_n(entriesKey.begin(), used, TKey{});
  std::fill_n(entriesValue.begin(), used, TElement{});
  count = 0;
  ++version;
}

template <class TKey, class TElement>
void SerializableLookup<TKey, TElement>::TrimExcess() {
  SerializableLookup trimmed(Count(), true);
  for (int i = 0; i < count; ++i) {
    if (!IsFirstOfKey(i)) continue;
    const TKey& key = entriesKey[static_cast<size_t>(i)];
    std::vector<int> slots = FindEntries(key);
    for (auto it = slots.rbegin(); it != slots.rend(); ++it) trimmed.Add(key, entriesValue[static_cast<size_t>(*it)]);
  }
  buckets = std::move(trimmed.buckets);
  entriesHashCode = std::move(trimmed.entriesHashCode);
  entriesNext = std::move(trimmed.entriesNext);
  entriesKey = std::move(trimmed.entriesKey);
  entriesValue = std::move(trimmed.entriesValue);
  count = trimmed.count;
}

template <class TKey, class TElement>
void SerializableLookup<TKey, TElement>::Validate() const {
  auto cap = buckets.size();
  auto fail = [] { throw std::invalid_argument("SerializableLookup: the stored arrays do not form a table"); };
  if (entriesHashCode.size() != cap || entriesNext.size() != cap || entriesKey.size() != cap ||
      entriesValue.size() != cap || count < 0 || static_cast<size_t>(count) > cap)
    fail();
  // Every link points to an older slot, so no chain can loop.
  for (int b : buckets)
    if (b < -1 || b >= count) fail();
  for (int i = 0; i < count; ++i) {
    int next = entriesNext[static_cast<size_t>(i)];
    if (next < -1 || next >= i || entriesHashCode[static_cast<size_t>(i)] < 0) fail();
  }
}

// ---- stored form ----

/// Writes the stored fields.
template <class J, class K, class E>
void to_json(J& j, const SerializableLookup<K, E>& l) {
  j = J::object();
  j["buckets"] = l.buckets;
  j["count"] = l.count;
  j["entriesHashCode"] = l.entriesHashCode;
  j["entriesNext"] = l.entriesNext;
  j["entriesKey"] = l.entriesKey;
  j["entriesValue"] = l.entriesValue;
}

/// Restores the stored fields as they are (no rehashing); version starts at 0. Fields that do
/// not form a lookup are refused with std::invalid_argument and the lookup is left unchanged.
template <class J, class K, class E>
void from_json(const J& j, SerializableLookup<K, E>& l) {
  SerializableLookup<K, E> r(0, true);
  j.at("buckets").get_to(r.buckets);
  j.at("count").get_to(r.count);
  j.at("entriesHashCode").get_to(r.entriesHashCode);
  j.at("entriesNext").get_to(r.entriesNext);
  j.at("entriesKey").get_to(r.entriesKey);
  j.at("entriesValue").get_to(r.entriesValue);
  r.Validate();
  l.buckets = std::move(r.buckets);
  l.count = r.count;
  l.entriesHashCode = std::move(r.entriesHashCode);
  l.entriesNext = std::move(r.entriesNext);
  l.entriesKey = std::move(r.entriesKey);
  l.entriesValue = std::move(r.entriesValue);
  l.version = 0;
}

}  // namespace com::zorbel::vornaks
