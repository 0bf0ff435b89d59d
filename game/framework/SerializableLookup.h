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
#include "framework/StoredHashTable.h"

namespace com::zorbel::vornaks {

/// The stored multi-map.
template <class TKey, class TElement>
class SerializableLookup : public detail::StoredHashTable<TKey, TElement> {
  using Base = detail::StoredHashTable<TKey, TElement>;

 public:
  using Base::buckets, Base::count, Base::entriesHashCode, Base::entriesNext, Base::entriesKey, Base::entriesValue,
      Base::version, Base::capacity;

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
  friend void to_json(J& j, const SerializableLookup<K, E>& l);
  template <class J, class K, class E>
  friend void from_json(const J& j, SerializableLookup<K, E>& l);
  using Base::HashOf, Base::Holds, Base::ChainOf, Base::Next;
  void Initialize(int capacity, bool forceSize) { Base::Allocate(capacity, forceSize, -1); }
  /// Whether no older slot holds an equal key.
  [[nodiscard]] bool IsFirstOfKey(int slot) const;
  /// Throws unless the stored fields form a table that lookups can walk safely.
  void Validate() const;
};

template <class TKey, class TElement>
void SerializableLookup<TKey, TElement>::Add(const TKey& key, const TElement& value) {
  if (IsNullValue(key)) throw ArgumentNullException("key");
  if (buckets.empty()) Initialize(0, false);
  int h = HashOf(key);
  if (count == capacity()) Base::Resize(HashHelpers::ExpandPrime(count), false, -1);
  Base::Link(count++, h, key, value);
  ++version;
}

template <class TKey, class TElement>
std::vector<int> SerializableLookup<TKey, TElement>::FindEntries(const TKey& key, bool firstOnly) const {
  if (IsNullValue(key)) throw ArgumentNullException("key");
  std::vector<int> out;
  int h = HashOf(key);
  for (int i = ChainOf(h); i >= 0; i = Next(i)) {
    if (!Holds(i, h, key)) continue;
    out.push_back(i);
    if (firstOnly) break;
  }
  return out;
}

template <class TKey, class TElement>
bool SerializableLookup<TKey, TElement>::IsFirstOfKey(int slot) const {
  // Chains run newest (highest slot) first: an older equal key lies further along this one.
  int h = entriesHashCode[static_cast<size_t>(slot)];
  const TKey& key = entriesKey[static_cast<size_t>(slot)];
  for (int i = Next(slot); i >= 0; i = Next(i))
    if (Holds(i, h, key)) return false;
  return true;
}

template <class TKey, class TElement>
void SerializableLookup<TKey, TElement>::Clear() {
  if (Base::ClearSlots()) ++version;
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
  Base::TakeOver(trimmed);
}

template <class TKey, class TElement>
void SerializableLookup<TKey, TElement>::Validate() const {
  constexpr const char* kName = "SerializableLookup";
  Base::ValidateShape(kName);
  // Every link points to an older slot, so no chain can loop; every slot below count is used.
  for (int i = 0; i < count; ++i)
    if (Next(i) >= i || entriesHashCode[static_cast<size_t>(i)] < 0) Base::RefuseStored(kName);
}

// ---- stored form ----

/// Writes the stored fields.
template <class J, class K, class E>
void to_json(J& j, const SerializableLookup<K, E>& l) {
  l.WriteFields(j);
}

/// Restores the stored fields as they are (no rehashing); version starts at 0. Fields that do
/// not form a lookup are refused with std::invalid_argument and the lookup is left unchanged.
template <class J, class K, class E>
void from_json(const J& j, SerializableLookup<K, E>& l) {
  SerializableLookup<K, E> r(0, true);
  r.ReadFields(j);
  r.Validate();
  l.TakeOver(r);
  l.version = 0;
}

}  // namespace com::zorbel::vornaks
