#pragma once
// A chained hash table whose whole state lives in plain arrays, so that it is stored with scene
// data as it is and answers lookups after loading without rehashing.
//
// Stored state (the fields a scene's JSON holds, see to_json / from_json below):
//   buckets[b]          first slot of bucket b's chain, or -1
//   count               slots used so far, free ones included (the high-water mark)
//   entriesHashCode[s]  the key's hash with the sign bit cleared; -1 for a free slot
//   entriesNext[s]      next slot of the same chain (-1 at its end); for a free slot the next
//                       free slot
//   entriesKey[s], entriesValue[s]   the pair (defaults in free slots)
//   freeCount, freeList free slots below count, and the first of them (-1 when none)
// The number of pairs is count - freeCount. Every used slot below count is reachable from the
// bucket (hash mod capacity); new pairs head their chain.
//
// `version` (not stored, 0 after loading) counts changes, value overwrites included; enumerators
// and views made before a change fail with "InvalidOperation_EnumFailedVersion" when they next
// move. Misuse is reported by the errors of SR.h; a failed operation leaves the table unchanged.
// Not safe for concurrent use.
//
// To be stored, a table is used through a subclass that fixes both types.
#include <any>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "framework/HashHelpers.h"
#include "framework/SR.h"
#include "framework/StoredHashTable.h"

namespace com::zorbel::vornaks {

/// A key with its value.
template <class TKey, class TValue>
struct KeyValuePair {
  TKey Key{};
  TValue Value{};
  bool operator==(const KeyValuePair&) const = default;
};

/// A key with its value, both untyped (what the non-generic enumeration yields).
struct DictionaryEntry {
  std::any Key;
  std::any Value;
};

/// An untyped array as the non-generic copy fills it: its element type, rank, lower bound and
/// slots. Arrays of pairs, of DictionaryEntry and of objects (std::any) are accepted.
struct Array {
  /// A one-dimensional array of `length` empty slots whose elements are of type T.
  template <class T>
  [[nodiscard]] static Array Of(int length) {
    Array a;
    a.elementType = typeid(T);
    a.items.resize(static_cast<size_t>(length < 0 ? 0 : length));
    return a;
  }
  std::type_index elementType = typeid(std::any);
  int rank = 1;
  int lowerBound = 0;
  std::vector<std::any> items;
  /// Number of slots.
  [[nodiscard]] int Length() const { return static_cast<int>(items.size()); }
};

/// Walks an enumerator (MoveNext / Current) in a range-for; the end is std::default_sentinel.
template <class E>
class EnumeratorIterator {
 public:
  using value_type = std::remove_cvref_t<decltype(std::declval<const E&>().Current())>;
  using difference_type = std::ptrdiff_t;
  EnumeratorIterator() = default;
  explicit EnumeratorIterator(E e) : e_(std::move(e)) { Advance(); }
  const value_type& operator*() const { return e_->Current(); }
  const value_type* operator->() const { return &e_->Current(); }
  EnumeratorIterator& operator++() {
    Advance();
    return *this;
  }
  void operator++(int) { Advance(); }
  bool operator==(std::default_sentinel_t) const { return !e_.has_value(); }

 private:
  void Advance() {
    if (!e_->MoveNext()) e_.reset();
  }
  std::optional<E> e_;
};

/// A cached helper object that a copy of its owner does not share (the copy makes its own).
template <class T>
class CachedView {
 public:
  CachedView() = default;
  CachedView(const CachedView&) {}
  CachedView& operator=(const CachedView&) { return *this; }
  template <class Make>
  T& Get(Make make) const {
    if (!p_) p_ = make();
    return *p_;
  }

 private:
  mutable std::unique_ptr<T> p_;
};

/// The non-generic enumeration of a dictionary: DictionaryEntry items.
class IDictionaryEnumerator {
 public:
  virtual ~IDictionaryEnumerator() = default;
  /// Advances; false at the end. Fails once the dictionary changed.
  virtual bool MoveNext() = 0;
  /// Back to before the first item. Fails once the dictionary changed.
  virtual void Reset() = 0;
  /// The current item (a DictionaryEntry); "InvalidOperation_EnumOpCantHappen" before the first
  /// MoveNext or after the end.
  [[nodiscard]] virtual std::any Current() const = 0;
  /// The current item as an entry (same failure as Current).
  [[nodiscard]] virtual DictionaryEntry Entry() const = 0;
  /// The current key (same failure as Current).
  [[nodiscard]] virtual std::any Key() const = 0;
  /// The current value (same failure as Current).
  [[nodiscard]] virtual std::any Value() const = 0;
};

/// An untyped dictionary: keys and values of any type, checked against the element types.
class IDictionary {
 public:
  virtual ~IDictionary() = default;
  /// The value of a key; empty for a key of another type or a missing key. A null (empty) key
  /// is an ArgumentNullException naming "key".
  [[nodiscard]] virtual std::any Get(const std::any& key) const = 0;
  /// Inserts or overwrites; keys and values of the wrong type are "Arg_WrongType".
  virtual void Set(const std::any& key, const std::any& value) = 0;
  /// Inserts; an existing key is "Argument_AddingDuplicate".
  virtual void Add(const std::any& key, const std::any& value) = 0;
  /// Whether a key of the element type is present.
  [[nodiscard]] virtual bool Contains(const std::any& key) const = 0;
  /// Removes a key of the element type (nothing for another type).
  virtual void Remove(const std::any& key) = 0;
  /// Removes every pair.
  virtual void Clear() = 0;
  /// Number of pairs.
  [[nodiscard]] virtual int Count() const = 0;
  /// False: the table grows.
  [[nodiscard]] virtual bool IsFixedSize() const = 0;
  /// False: the table can be changed.
  [[nodiscard]] virtual bool IsReadOnly() const = 0;
  /// Enumerates DictionaryEntry items in slot order.
  [[nodiscard]] virtual std::unique_ptr<IDictionaryEnumerator> GetEnumerator() const = 0;
  /// Copies the pairs into an array of pairs, of DictionaryEntry or of objects (pairs boxed).
  virtual void CopyTo(Array* array, int index) const = 0;
};

/// The stored hash table.
template <class TKey, class TValue>
class SerializableDictionary : public detail::StoredHashTable<TKey, TValue> {
  using Base = detail::StoredHashTable<TKey, TValue>;

 public:
  using Pair = KeyValuePair<TKey, TValue>;
  using Base::buckets, Base::count, Base::entriesHashCode, Base::entriesNext, Base::entriesKey, Base::entriesValue,
      Base::version, Base::capacity;

  // ---- stored, besides the arrays ----
  int freeCount = 0;
  int freeList = -1;

 private:
  enum What { kPairs, kKeys, kValues };
  /// Enumerates used slots in slot order, failing once the dictionary changed.
  template <What W>
  class SlotEnumerator {
   public:
    using Item = std::conditional_t<W == kPairs, Pair, std::conditional_t<W == kKeys, TKey, TValue>>;
    explicit SlotEnumerator(const SerializableDictionary* dictionary, bool entries = false)
        : d_(dictionary), version_(dictionary->version), entries_(entries) {}
    /// Moves to the next pair; false at the end.
    bool MoveNext() {
      CheckVersion();
      while (index_ < d_->count) {
        int i = index_++;
        if (d_->entriesHashCode[static_cast<size_t>(i)] >= 0) {
          current_ = Project(d_, i);
          return true;
        }
      }
      index_ = d_->count + 1;
      current_ = Item{};
      return false;
    }
    /// The item last produced (the default before the first and after the end).
    [[nodiscard]] const Item& Current() const { return current_; }
    /// The current item boxed (pairs, or entries for the non-generic enumeration); fails before
    /// the first MoveNext and after the end.
    [[nodiscard]] std::any CurrentUntyped() const {
      CheckInside();
      if constexpr (W == kPairs)
        if (entries_) return DictionaryEntry{current_.Key, current_.Value};
      return current_;
    }
    /// Back to before the first pair.
    void Reset() {
      CheckVersion();
      index_ = 0;
      current_ = Item{};
    }
    void CheckInside() const {
      if (index_ == 0 || index_ == d_->count + 1)
        throw InvalidOperationException(SR::InvalidOperation_EnumOpCantHappen);
    }

    /// The item of a used slot.
    static Item Project(const SerializableDictionary* d, int i) {
      auto s = static_cast<size_t>(i);
      if constexpr (W == kPairs)
        return Pair{d->entriesKey[s], d->entriesValue[s]};
      else if constexpr (W == kKeys)
        return d->entriesKey[s];
      else
        return d->entriesValue[s];
    }

   private:
    void CheckVersion() const {
      if (version_ != d_->version) throw InvalidOperationException(SR::InvalidOperation_EnumFailedVersion);
    }
    const SerializableDictionary* d_;
    int version_;
    int index_ = 0;
    Item current_{};
    bool entries_;
  };

  /// A live read-only view of the keys or the values.
  template <What W>
  class View {
   public:
    using Item = typename SlotEnumerator<W>::Item;
    using Enumerator = SlotEnumerator<W>;
    /// A view of the dictionary; null is an ArgumentNullException naming "dictionary".
    explicit View(const SerializableDictionary* dictionary) : d_(dictionary) {
      if (!dictionary) throw ArgumentNullException("dictionary");
    }
    /// The dictionary's number of pairs.
    [[nodiscard]] int Count() const { return d_->Count(); }
    /// True: the view cannot be changed.
    [[nodiscard]] bool IsReadOnly() const { return true; }
    /// ContainsKey or ContainsValue.
    [[nodiscard]] bool Contains(const Item& item) const {
      if constexpr (W == kKeys)
        return d_->ContainsKey(item);
      else
        return d_->ContainsValue(item);
    }
    /// Copies the items in slot order to array[index...], with the dictionary's checks.
    void CopyTo(std::span<Item> array, int index) const {
      d_->CheckCopyTarget(static_cast<int64_t>(array.size()), index);
      for (int i = 0; i < d_->count; ++i)
        if (d_->entriesHashCode[static_cast<size_t>(i)] >= 0)
          array[static_cast<size_t>(index++)] = Enumerator::Project(d_, i);
    }
    /// Enumerates the items in slot order.
    [[nodiscard]] Enumerator GetEnumerator() const { return Enumerator(d_); }
    [[nodiscard]] EnumeratorIterator<Enumerator> begin() const {
      return EnumeratorIterator<Enumerator>(GetEnumerator());
    }
    [[nodiscard]] std::default_sentinel_t end() const { return {}; }
    /// Refused: "NotSupported_KeyCollectionSet" or "NotSupported_ValueCollectionSet".
    [[noreturn]] void Add(const Item&) { Refuse(); }
    [[noreturn]] bool Remove(const Item&) { Refuse(); }
    [[noreturn]] void Clear() { Refuse(); }

   private:
    [[noreturn]] static void Refuse() {
      throw NotSupportedException(W == kKeys ? SR::NotSupported_KeyCollectionSet : SR::NotSupported_ValueCollectionSet);
    }
    const SerializableDictionary* d_;
  };

 public:
  /// Enumerates the pairs in slot order.
  using Enumerator = SlotEnumerator<kPairs>;
  /// The live view of the keys.
  using KeyCollection = View<kKeys>;
  /// The live view of the values.
  using ValueCollection = View<kValues>;

  /// An empty table of the smallest capacity (3).
  SerializableDictionary() : SerializableDictionary(0) {}
  /// An empty table of at least that capacity (raised to a table prime).
  explicit SerializableDictionary(int initialCapacity) : SerializableDictionary(initialCapacity, false) {}
  /// An empty table of that capacity, used unchanged when forceSize.
  SerializableDictionary(int staticCapacity, bool forceSize) { Initialize(staticCapacity, forceSize); }
  virtual ~SerializableDictionary() = default;
  SerializableDictionary(const SerializableDictionary&) = default;
  SerializableDictionary& operator=(const SerializableDictionary&) = default;

  /// Number of pairs.
  [[nodiscard]] int Count() const { return count - freeCount; }
  /// The key comparer: always the key type's default.
  [[nodiscard]] EqualityComparer<TKey> Comparer() const { return {}; }
  /// The live view of the keys (made once).
  [[nodiscard]] const KeyCollection& Keys() const {
    return keys_.Get([this] { return std::make_unique<KeyCollection>(this); });
  }
  /// The live view of the values (made once).
  [[nodiscard]] const ValueCollection& Values() const {
    return values_.Get([this] { return std::make_unique<ValueCollection>(this); });
  }

  /// The value of a key; a missing key is a KeyNotFoundException.
  [[nodiscard]] TValue operator[](const TKey& key) const {
    int i = FindEntry(key);
    if (i < 0) throw KeyNotFoundException();
    return entriesValue[static_cast<size_t>(i)];
  }
  /// Inserts or overwrites (the indexer's set).
  void Set(const TKey& key, const TValue& value) { Insert(key, value, false); }
  /// Inserts; an existing key is "Argument_AddingDuplicate" and keeps its value.
  void Add(const TKey& key, const TValue& value) { Insert(key, value, true); }
  /// Removes a key; false when it is not present.
  bool Remove(const TKey& key);
  /// Whether the key is present.
  [[nodiscard]] bool ContainsKey(const TKey& key) const { return FindEntry(key) >= 0; }
  /// Whether a used slot holds a value equal to this one (null matches null).
  [[nodiscard]] bool ContainsValue(const TValue& value) const;
  /// The value of the key, or the default when absent.
  bool TryGetValue(const TKey& key, TValue& value) const {
    int i = FindEntry(key);
    value = i >= 0 ? entriesValue[static_cast<size_t>(i)] : TValue{};
    return i >= 0;
  }
  /// Removes every pair (capacity unchanged).
  void Clear();
  /// Copies the pairs in slot order to array[index...]. An index outside 0 to the array's size
  /// is "ArgumentOutOfRange_Index" (parameter "index"); too little room after it is
  /// "Arg_ArrayPlusOffTooSmall".
  void CopyTo(std::span<Pair> array, int index) const {
    CheckCopyTarget(static_cast<int64_t>(array.size()), index);
    for (int i = 0; i < count; ++i)
      if (entriesHashCode[static_cast<size_t>(i)] >= 0)
        array[static_cast<size_t>(index++)] = Enumerator::Project(this, i);
  }
  /// Enumerates the pairs in slot order.
  [[nodiscard]] Enumerator GetEnumerator() const { return Enumerator(this); }
  [[nodiscard]] EnumeratorIterator<Enumerator> begin() const { return EnumeratorIterator<Enumerator>(GetEnumerator()); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }
  /// Shrinks the capacity to exactly the number of pairs, keeping their slot order.
  void TrimExcess();

  /// Adds a pair (as Add).
  void Add(const Pair& pair) { Add(pair.Key, pair.Value); }
  /// Whether the key is present with an equal value.
  [[nodiscard]] bool Contains(const Pair& pair) const {
    int i = FindEntry(pair.Key);
    return i >= 0 && entriesValue[static_cast<size_t>(i)] == pair.Value;
  }
  /// Removes the pair when the key is present with an equal value.
  bool Remove(const Pair& pair) { return Contains(pair) && Remove(pair.Key); }

  /// The untyped interface over this table.
  [[nodiscard]] IDictionary& NonGeneric() {
    return untyped_.Get([this] { return std::make_unique<Untyped>(this); });
  }

  /// The slot of a key, or -1. A null key is an ArgumentNullException naming "key".
  [[nodiscard]] int FindEntry(const TKey& key) const;

 private:
  class Untyped;
  class UntypedEnumerator;
  template <class J, class K, class V>
  friend void to_json(J& j, const SerializableDictionary<K, V>& d);
  template <class J, class K, class V>
  friend void from_json(const J& j, SerializableDictionary<K, V>& d);

  using Base::HashOf, Base::Holds, Base::ChainOf, Base::Next;
  static void CheckKey(const TKey& key) {
    if (IsNullValue(key)) throw ArgumentNullException("key");
  }
  void Initialize(int capacity, bool forceSize) {
    Base::Allocate(capacity, forceSize, 0);
    freeList = -1;
  }
  void Insert(const TKey& key, const TValue& value, bool add);
  void Resize() { Base::Resize(HashHelpers::ExpandPrime(count), false, 0); }
  void CheckCopyTarget(int64_t length, int index) const {
    if (index < 0 || index > length) throw ArgumentOutOfRangeException("index", SR::ArgumentOutOfRange_Index);
    if (length - index < Count()) throw ArgumentException(SR::Arg_ArrayPlusOffTooSmall);
  }
  /// Throws unless the stored fields form a table that lookups can walk safely.
  void Validate() const;

  CachedView<KeyCollection> keys_;
  CachedView<ValueCollection> values_;
  CachedView<IDictionary> untyped_;
};

// ---- the non-generic forms ----

template <class TKey, class TValue>
class SerializableDictionary<TKey, TValue>::UntypedEnumerator : public IDictionaryEnumerator {
 public:
  explicit UntypedEnumerator(const SerializableDictionary* d) : e_(d, true) {}
  bool MoveNext() override { return e_.MoveNext(); }
  void Reset() override { e_.Reset(); }
  std::any Current() const override { return e_.CurrentUntyped(); }
  DictionaryEntry Entry() const override {
    e_.CheckInside();
    return {e_.Current().Key, e_.Current().Value};
  }
  std::any Key() const override { return Entry().Key; }
  std::any Value() const override { return Entry().Value; }

 private:
  Enumerator e_;
};

template <class TKey, class TValue>
class SerializableDictionary<TKey, TValue>::Untyped : public IDictionary {
 public:
  explicit Untyped(SerializableDictionary* d) : d_(d) {}
  std::any Get(const std::any& key) const override {
    if (!key.has_value()) throw ArgumentNullException("key");
    const TKey* k = std::any_cast<TKey>(&key);
    if (!k) return {};
    int i = d_->FindEntry(*k);
    return i >= 0 ? std::any(d_->entriesValue[static_cast<size_t>(i)]) : std::any();
  }
  void Set(const std::any& key, const std::any& value) override { d_->Insert(KeyOf(key), ValueOf(value), false); }
  void Add(const std::any& key, const std::any& value) override { d_->Insert(KeyOf(key), ValueOf(value), true); }
  bool Contains(const std::any& key) const override {
    if (!key.has_value()) throw ArgumentNullException("key");
    const TKey* k = std::any_cast<TKey>(&key);
    return k && d_->ContainsKey(*k);
  }
  void Remove(const std::any& key) override {
    if (!key.has_value()) throw ArgumentNullException("key");
    if (const TKey* k = std::any_cast<TKey>(&key)) d_->Remove(*k);
  }
  void Clear() override { d_->Clear(); }
  int Count() const override { return d_->Count(); }
  bool IsFixedSize() const override { return false; }
  bool IsReadOnly() const override { return false; }
  std::unique_ptr<IDictionaryEnumerator> GetEnumerator() const override {
    return std::make_unique<UntypedEnumerator>(d_);
  }
  void CopyTo(Array* array, int index) const override {
    if (!array) throw ArgumentNullException("array");
    if (array->rank != 1) throw ArgumentException(SR::Arg_RankMultiDimNotSupported, "array");
    if (array->lowerBound != 0) throw ArgumentException(SR::Arg_NonZeroLowerBound, "array");
    d_->CheckCopyTarget(array->Length(), index);
    enum { kPair, kEntry, kObject } kind;
    if (array->elementType == typeid(Pair))
      kind = kPair;
    else if (array->elementType == typeid(DictionaryEntry))
      kind = kEntry;
    else if (array->elementType == typeid(std::any))
      kind = kObject;
    else
      throw ArgumentException(SR::Argument_InvalidArrayType, "array");
    for (int i = 0; i < d_->count; ++i) {
      auto s = static_cast<size_t>(i);
      if (d_->entriesHashCode[s] < 0) continue;
      auto& slot = array->items[static_cast<size_t>(index++)];
      if (kind == kEntry)
        slot = DictionaryEntry{d_->entriesKey[s], d_->entriesValue[s]};
      else
        slot = Pair{d_->entriesKey[s], d_->entriesValue[s]};  // boxed for object arrays too
    }
  }

 private:
  static TKey KeyOf(const std::any& key) {
    if (!key.has_value()) throw ArgumentNullException("key");
    const TKey* k = std::any_cast<TKey>(&key);
    if (!k) throw ArgumentException(SR::Arg_WrongType, "key");
    return *k;
  }
  static TValue ValueOf(const std::any& value) {
    if (!value.has_value() && IsNullable<TValue>) return TValue{};
    const TValue* v = std::any_cast<TValue>(&value);
    if (!v) throw ArgumentException(SR::Arg_WrongType, "value");
    return *v;
  }
  SerializableDictionary* d_;
};

/// Shows a dictionary's pairs (debugger display).
template <class TKey, class TValue>
class IDictionaryDebugView {
 public:
  /// Null is an ArgumentNullException naming "dictionary".
  explicit IDictionaryDebugView(const SerializableDictionary<TKey, TValue>* dictionary) : d_(dictionary) {
    if (!dictionary) throw ArgumentNullException("dictionary");
  }
  /// The pairs in slot order.
  [[nodiscard]] std::vector<KeyValuePair<TKey, TValue>> Items() const {
    std::vector<KeyValuePair<TKey, TValue>> out(static_cast<size_t>(d_->Count()));
    d_->CopyTo(out, 0);
    return out;
  }

 private:
  const SerializableDictionary<TKey, TValue>* d_;
};

/// Shows a key or value view's items (debugger display).
template <class Collection>
class DictionaryCollectionDebugView {
 public:
  /// Null is an ArgumentNullException naming "collection".
  explicit DictionaryCollectionDebugView(const Collection* collection) : c_(collection) {
    if (!collection) throw ArgumentNullException("collection");
  }
  /// The items in slot order.
  [[nodiscard]] std::vector<typename Collection::Item> Items() const {
    std::vector<typename Collection::Item> out(static_cast<size_t>(c_->Count()));
    c_->CopyTo(out, 0);
    return out;
  }

 private:
  const Collection* c_;
};

/// Shows the keys of a dictionary (debugger display).
template <class TKey, class TValue>
using DictionaryKeyCollectionDebugView =
    DictionaryCollectionDebugView<typename SerializableDictionary<TKey, TValue>::KeyCollection>;
/// Shows the values of a dictionary (debugger display).
template <class TKey, class TValue>
using DictionaryValueCollectionDebugView =
    DictionaryCollectionDebugView<typename SerializableDictionary<TKey, TValue>::ValueCollection>;

// ---- the table ----

template <class TKey, class TValue>
int SerializableDictionary<TKey, TValue>::FindEntry(const TKey& key) const {
  CheckKey(key);
  int h = HashOf(key);
  for (int i = ChainOf(h); i >= 0; i = Next(i))
    if (Holds(i, h, key)) return i;
  return -1;
}

template <class TKey, class TValue>
void SerializableDictionary<TKey, TValue>::Insert(const TKey& key, const TValue& value, bool add) {
  CheckKey(key);
  if (buckets.empty()) Initialize(0, false);
  int h = HashOf(key);
  for (int i = ChainOf(h); i >= 0; i = Next(i)) {
    if (!Holds(i, h, key)) continue;
    if (add) throw ArgumentException(SR::Argument_AddingDuplicate);
    entriesValue[static_cast<size_t>(i)] = value;
    ++version;
    return;
  }
  int slot;
  if (freeCount > 0) {
    slot = freeList;
    freeList = Next(slot);
    --freeCount;
  } else {
    if (count == capacity()) Resize();
    slot = count++;
  }
  Base::Link(slot, h, key, value);
  ++version;
}

template <class TKey, class TValue>
bool SerializableDictionary<TKey, TValue>::Remove(const TKey& key) {
  CheckKey(key);
  int h = HashOf(key);
  for (int last = -1, i = ChainOf(h); i >= 0; last = i, i = Next(i)) {
    if (!Holds(i, h, key)) continue;
    auto s = static_cast<size_t>(i);
    if (last < 0)
      buckets[Base::Bucket(h)] = entriesNext[s];
    else
      entriesNext[static_cast<size_t>(last)] = entriesNext[s];
    entriesHashCode[s] = -1;
    entriesNext[s] = freeList;
    entriesKey[s] = TKey{};
    entriesValue[s] = TValue{};
    freeList = i;
    ++freeCount;
    ++version;
    return true;
  }
  return false;
}

template <class TKey, class TValue>
bool SerializableDictionary<TKey, TValue>::ContainsValue(const TValue& value) const {
  bool null = IsNullValue(value);
  for (int i = 0; i < count; ++i) {
    auto s = static_cast<size_t>(i);
    if (entriesHashCode[s] < 0) continue;
    if (null ? IsNullValue(entriesValue[s]) : EqualityComparer<TValue>::Equals(entriesValue[s], value)) return true;
  }
  return false;
}

template <class TKey, class TValue>
void SerializableDictionary<TKey, TValue>::Clear() {
  if (!Base::ClearSlots()) return;
  freeList = -1;
  freeCount = 0;
  ++version;
}

template <class TKey, class TValue>
void SerializableDictionary<TKey, TValue>::TrimExcess() {
  SerializableDictionary trimmed(Count(), true);
  for (int i = 0; i < count; ++i) {
    auto s = static_cast<size_t>(i);
    if (entriesHashCode[s] >= 0) trimmed.Insert(entriesKey[s], entriesValue[s], true);
  }
  Base::TakeOver(trimmed);
  freeCount = trimmed.freeCount;
  freeList = trimmed.freeList;
}

template <class TKey, class TValue>
void SerializableDictionary<TKey, TValue>::Validate() const {
  constexpr const char* kName = "SerializableDictionary";
  Base::ValidateShape(kName);
  auto inside = [this](int i) { return i >= -1 && i < count; };
  if (freeCount < 0 || freeCount > count || !inside(freeList) || (freeList < 0) != (freeCount == 0))
    Base::RefuseStored(kName);
  // Each used slot sits in exactly one chain, that of its own bucket; the free list holds
  // exactly the free slots. Walks stop at a repeat, so a looping link is refused too.
  std::vector<char> seen(static_cast<size_t>(count), 0);
  int reached = 0, free = 0;
  auto visit = [&](int i, bool used, size_t bucket) {
    auto s = static_cast<size_t>(i);
    bool fits = used ? entriesHashCode[s] >= 0 && Base::Bucket(entriesHashCode[s]) == bucket : entriesHashCode[s] == -1;
    if (seen[s] || !fits) Base::RefuseStored(kName);
    seen[s] = 1;
    ++(used ? reached : free);
  };
  for (size_t b = 0; b < buckets.size(); ++b)
    for (int i = buckets[b]; i >= 0; i = Next(i)) visit(i, true, b);
  for (int i = freeList; i >= 0; i = Next(i)) visit(i, false, 0);
  if (free != freeCount || reached + free != count) Base::RefuseStored(kName);
}

// ---- stored form ----

/// Writes the stored fields.
template <class J, class K, class V>
void to_json(J& j, const SerializableDictionary<K, V>& d) {
  d.WriteFields(j);
  j["freeCount"] = d.freeCount;
  j["freeList"] = d.freeList;
}

/// Restores the stored fields as they are (no rehashing); version starts at 0. Fields that do
/// not form a table (arrays of different lengths, links outside the used slots or looping, free
/// slots that disagree with the free list) are refused with std::invalid_argument and the table
/// is left unchanged.
template <class J, class K, class V>
void from_json(const J& j, SerializableDictionary<K, V>& d) {
  SerializableDictionary<K, V> r(0, true);
  r.ReadFields(j);
  j.at("freeCount").get_to(r.freeCount);
  j.at("freeList").get_to(r.freeList);
  r.Validate();
  d.TakeOver(r);
  d.freeCount = r.freeCount;
  d.freeList = r.freeList;
  d.version = 0;
}

}  // namespace com::zorbel::vornaks
