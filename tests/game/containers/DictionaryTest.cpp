// The stored hash dictionary: capacities, slots, enumerators, errors, the untyped interface and
// the stored form.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ContainerTestSupport.h"
#include "framework/HashHelpers.h"

using namespace com::zorbel::vornaks;

namespace {

// Tests the dictionary through its public calls and through the raw arrays it stores. A lookup
// goes from a bucket to a chain of slots linked by entriesNext, and removed slots join a free list
// that the next additions use up. The field count is the number of slots ever taken, so Count() is
// that number less freeCount. Changes raise version, which running enumerators compare at each
// step. The last tests write the arrays to JSON and back, where they must form the same table
// without any key being hashed again. Key gives the tests distinct keys such as "k0" and "k1".
std::string Key(int i) { return "k" + std::to_string(i); }

TEST(HashHelpers, PrimesAndExpansion) {
  struct Case {
    int min, prime;
  } primes[] = {
      {0, 3}, {3, 3}, {4, 7}, {6, 7}, {14, 17}, {178, 197}, {2146435069, 2146435069}, {2146435070, 2146435070}};
  // The result is the first table entry not below min, and the table skips primes: 178 gives 197,
  // not 179. Past the last large entry the value comes back unchanged, so the even 2146435070 is
  // returned although it is not prime.
  for (auto c : primes) EXPECT_EQ(HashHelpers::GetPrime(c.min), c.prime) << c.min;
  ExpectError<ArgumentException>([] { (void)HashHelpers::GetPrime(-1); }, "Arg_HTCapacityOverflow");
  EXPECT_EQ(HashHelpers::GetMinPrime(), 3);

  struct Grow {
    int oldSize, newSize;
  } grows[] = {{3, 7}, {5, 11}, {89, 197}, {1100000000, HashHelpers::MaxPrimeArrayLength}};
  // Doubles the size and then takes the next table prime: 89 becomes 178, then 197. Twice
  // 1100000000 does not fit an int, so the result is held at the largest length.
  for (auto g : grows) EXPECT_EQ(HashHelpers::ExpandPrime(g.oldSize), g.newSize) << g.oldSize;
  // At the largest length doubling wraps around and is refused, never a same-size "growth".
  ExpectError<ArgumentException>([] { (void)HashHelpers::ExpandPrime(HashHelpers::MaxPrimeArrayLength); },
                                 "Arg_HTCapacityOverflow");
}

TEST(SerializableDictionary, GrowsThroughThePrimeSequence) {
  TestDictionary d;
  EXPECT_EQ(d.capacity(), 3);
  // The capacity after adding each key, recorded where it changes: (number of keys, capacity).
  std::vector<std::pair<int, int>> changes;
  for (int i = 0; i < 120; ++i) {
    // Comparing the capacity around each Add records the key that forced the growth, not just the
    // final size.
    int before = d.capacity();
    d.Add(Key(i), i);
    if (d.capacity() != before) changes.emplace_back(i + 1, d.capacity());
  }
  // Growth happens when a key finds every slot taken: the 4th key meets 3 slots, which double to 6
  // and become 7, and the 8th meets 7, which become 17.
  std::vector<std::pair<int, int>> expected = {{4, 7}, {8, 17}, {18, 37}, {38, 89}, {90, 197}};
  EXPECT_EQ(changes, expected);
  // Each growth spreads the keys over new buckets, so every key is looked up again afterwards.
  for (int i = 0; i < 120; ++i) ASSERT_EQ(d[Key(i)], i);
  EXPECT_EQ(d.Count(), 120);

  // A plain capacity is rounded up to a table prime, 20 to 23. The second argument asks for
  // exactly 20.
  TestDictionary sized(20), forced(20, true);
  EXPECT_EQ(sized.capacity(), 23);
  EXPECT_EQ(forced.capacity(), 20);
  ExpectError<ArgumentException>([] { TestDictionary bad(-1, true); }, "Arg_HTCapacityOverflow");
}

TEST(SerializableDictionary, RemovedSlotIsReusedByTheNextAddition) {
  TestDictionary d;
  for (int i = 0; i < 4; ++i) d.Add(Key(i), i);
  // Remembered before the removal, as the key can no longer be found afterwards.
  int freed = d.FindEntry(Key(1));
  ASSERT_TRUE(d.Remove(Key(1)));
  EXPECT_FALSE(d.Remove(Key(1)));
  // Removing does not lower count: four slots were taken and one is free, so Count() is 4 - 1 = 3.
  EXPECT_EQ(d.count, 4);
  EXPECT_EQ(d.freeCount, 1);
  EXPECT_EQ(d.freeList, freed);
  // A hash code of -1 marks the slot as free, which lets walks over the slots skip it.
  EXPECT_EQ(d.entriesHashCode[static_cast<size_t>(freed)], -1);
  EXPECT_EQ(d.entriesKey[static_cast<size_t>(freed)], "") << "a free slot holds the defaults";
  EXPECT_EQ(d.Count(), 3);
  EXPECT_FALSE(d.ContainsKey(Key(1)));

  d.Add("new", 9);
  EXPECT_EQ(d.FindEntry("new"), freed);
  EXPECT_EQ(d.count, 4) << "no new slot was used";
  EXPECT_EQ(d.Count(), 4);
  EXPECT_EQ(d.freeCount, 0);
  // -1 means that the free list is empty.
  EXPECT_EQ(d.freeList, -1);
  for (int i : {0, 2, 3}) EXPECT_EQ(d[Key(i)], i);

  // Two frees are reused newest first; the keys stay reachable through their chains.
  d.Remove(Key(0));
  // Slot 0 is freed first and slot 3 second, so slot 3 heads the free list: "x" takes 3 and "y"
  // takes 0.
  d.Remove(Key(3));
  d.Add("x", 1);
  d.Add("y", 2);
  EXPECT_EQ(d.FindEntry("x"), 3);
  EXPECT_EQ(d.FindEntry("y"), 0);
  EXPECT_EQ(d.count, 4);
}

TEST(SerializableDictionary, ChangesInvalidateRunningEnumeratorsAndViews) {
  struct Case {
    const char* name;
    std::function<void(TestDictionary&)> change;
    // Whether the change must stop enumerators that are already running. Overwriting a value
    // counts as a change, while a failed add or removal does not.
    bool invalidates;
  } cases[] = {
      {"overwrite through the indexer", [](TestDictionary& d) { d.Set("a", 10); }, true},
      {"insert through the indexer", [](TestDictionary& d) { d.Set("z", 10); }, true},
      {"add", [](TestDictionary& d) { d.Add("z", 10); }, true},
      {"remove", [](TestDictionary& d) { d.Remove("b"); }, true},
      {"clear", [](TestDictionary& d) { d.Clear(); }, true},
      {"remove of a missing key", [](TestDictionary& d) { d.Remove("zz"); }, false},
      {"failed duplicate add", [](TestDictionary& d) { EXPECT_THROW(d.Add("a", 5), ArgumentException); }, false},
      {"reads",
       [](TestDictionary& d) {
         int v;
         (void)d.TryGetValue("a", v);
         (void)d.ContainsValue(2);
       },
       false},
      {"trim", [](TestDictionary& d) { d.TrimExcess(); }, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDictionary d;
    // Three keys fill the starting capacity exactly, so in the trim case there is nothing to move.
    // They also leave each enumerator items to visit after its first step.
    d.Add("a", 1), d.Add("b", 2), d.Add("c", 3);
    auto pairs = d.GetEnumerator();
    auto keys = d.Keys().GetEnumerator();
    auto values = d.Values().GetEnumerator();
    // Each enumerator stands on its first item before the change, so what follows tests a walk
    // under way and not a fresh start.
    ASSERT_TRUE(pairs.MoveNext());
    ASSERT_TRUE(keys.MoveNext());
    ASSERT_TRUE(values.MoveNext());
    c.change(d);
    if (c.invalidates) {
      ExpectError<InvalidOperationException>([&] { pairs.MoveNext(); }, "InvalidOperation_EnumFailedVersion");
      ExpectError<InvalidOperationException>([&] { keys.MoveNext(); }, "InvalidOperation_EnumFailedVersion");
      ExpectError<InvalidOperationException>([&] { values.MoveNext(); }, "InvalidOperation_EnumFailedVersion");
      // Reset is refused as well: a stale enumerator cannot be revived and a new one has to be
      // made.
      ExpectError<InvalidOperationException>([&] { pairs.Reset(); }, "InvalidOperation_EnumFailedVersion");
      EXPECT_EQ(pairs.Current().Key, "a") << "the last pair produced stays current";
    } else {
      EXPECT_NO_THROW(pairs.MoveNext());
      EXPECT_NO_THROW(keys.MoveNext());
      EXPECT_NO_THROW(values.MoveNext());
    }
  }
}

TEST(SerializableDictionary, EnumerationWalksUsedSlotsInOrder) {
  TestDictionary d;
  for (int i = 0; i < 5; ++i) d.Add(Key(i), i);
  // Slot 1 becomes free in the middle of the used range, and both walks must step over it.
  d.Remove(Key(1));
  std::vector<std::string> keys;
  for (const auto& p : d) keys.push_back(p.Key + "=" + std::to_string(p.Value));
  EXPECT_EQ(keys, (std::vector<std::string>{"k0=0", "k2=2", "k3=3", "k4=4"}));
  std::vector<int> values;
  for (int v : d.Values()) values.push_back(v);
  EXPECT_EQ(values, (std::vector<int>{0, 2, 3, 4}));

  // The untyped current item exists only between the first step and the end.
  auto e = d.GetEnumerator();
  ExpectError<InvalidOperationException>([&] { (void)e.CurrentUntyped(); }, "InvalidOperation_EnumOpCantHappen");
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(std::any_cast<TestDictionary::Pair>(e.CurrentUntyped()).Key, "k0");
  while (e.MoveNext()) {
  }
  // Stepping again after the end keeps returning false instead of starting over.
  EXPECT_FALSE(e.MoveNext());
  EXPECT_EQ(e.Current().Key, "") << "the typed current item is cleared at the end";
  ExpectError<InvalidOperationException>([&] { (void)e.CurrentUntyped(); }, "InvalidOperation_EnumOpCantHappen");
  // Allowed because the dictionary has not changed since the enumerator was made.
  e.Reset();
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current().Key, "k0");
}

TEST(SerializableDictionary, TrimExcessShrinksToTheCountAndKeepsSlotOrder) {
  TestDictionary d;
  // Seven keys fill the capacity of 7, so the two removals below leave gaps inside the table
  // rather than unused room at its end.
  for (int i = 0; i < 7; ++i) d.Add(Key(i), i);
  d.Remove(Key(1));
  d.Remove(Key(4));
  ASSERT_EQ(d.Count(), 5);
  ASSERT_EQ(d.capacity(), 7);
  int version = d.version;
  d.TrimExcess();
  EXPECT_EQ(d.capacity(), 5) << "exactly the count, not a prime";
  EXPECT_EQ(d.count, 5);
  EXPECT_EQ(d.freeCount, 0);
  EXPECT_EQ(d.freeList, -1);
  // Slots move but the version does not, so trimming does not announce itself to running
  // enumerators.
  EXPECT_EQ(d.version, version);
  // The kept keys close the gaps in their old order, which leaves no free slot.
  EXPECT_EQ(d.entriesKey, (std::vector<std::string>{"k0", "k2", "k3", "k5", "k6"}));
  for (int i : {0, 2, 3, 5, 6}) EXPECT_EQ(d[Key(i)], i);
  d.Add("more", 1);
  // The trimmed table is full, so one more key doubles 5 to 10 and takes the prime 11.
  EXPECT_EQ(d.capacity(), 11);

  TestDictionary empty;
  empty.TrimExcess();
  EXPECT_EQ(empty.capacity(), 0);
  EXPECT_FALSE(empty.ContainsKey("a")) << "an empty table answers without dividing by its capacity";
  EXPECT_FALSE(empty.Remove("a"));
  empty.Add("a", 1);
  // Growing from 0 doubles to 0, and the smallest table prime, 3, makes room for the key.
  EXPECT_EQ(empty.capacity(), 3);
}

TEST(SerializableDictionary, DuplicateAddFailsAndKeepsTheValue) {
  TestDictionary d;
  d.Add("a", 1);
  int version = d.version;
  ExpectError<ArgumentException>([&] { d.Add("a", 2); }, "Argument_AddingDuplicate");
  ExpectError<ArgumentException>([&] { d.Add(TestDictionary::Pair{"a", 3}); }, "Argument_AddingDuplicate");
  EXPECT_EQ(d["a"], 1);
  EXPECT_EQ(d.Count(), 1);
  // The refused additions leave no trace, not even in the version, whereas Set below replaces the
  // value under the same key.
  EXPECT_EQ(d.version, version);
  d.Set("a", 2);
  EXPECT_EQ(d["a"], 2);
  EXPECT_EQ(d.Count(), 1);
}

TEST(SerializableDictionary, PairFormsCompareTheValue) {
  TestDictionary d;
  d.Add("a", 1);
  EXPECT_TRUE(d.Contains({"a", 1}));
  EXPECT_FALSE(d.Contains({"a", 2}));
  // The key exists but its value differs, so the pair is not removed. The plain Remove by key
  // would have taken it.
  EXPECT_FALSE(d.Remove(TestDictionary::Pair{"a", 2}));
  EXPECT_TRUE(d.ContainsKey("a"));
  EXPECT_TRUE(d.Remove(TestDictionary::Pair{"a", 1}));
  EXPECT_EQ(d.Count(), 0);
}

TEST(SerializableDictionary, ContainsValueLooksAtUsedSlotsOnly) {
  // Pointer values have null as their default, which is also what a freed slot holds. The search
  // must therefore tell the two apart by the slot and not by the value.
  SerializableDictionary<std::string, std::shared_ptr<int>> d;
  d.Add("a", std::make_shared<int>(1));
  d.Add("b", std::make_shared<int>(2));
  d.Remove("b");  // its slot now holds the default, a null value
  EXPECT_FALSE(d.ContainsValue(nullptr));
  // This null was stored on purpose, so now it has to be found.
  d.Add("c", nullptr);
  EXPECT_TRUE(d.ContainsValue(nullptr));

  // The same with numbers, where the default of a freed slot is 0.
  TestDictionary n;
  n.Add("a", 0);
  n.Remove("a");
  EXPECT_FALSE(n.ContainsValue(0)) << "a free slot's default value is not a stored value";
  n.Add("b", 7);
  EXPECT_TRUE(n.ContainsValue(7));
}

TEST(SerializableDictionary, ReadsCopiesAndViews) {
  TestDictionary d;
  d.Add("a", 1), d.Add("b", 2);
  // Starts at 5 so that the 0 below proves that a failed lookup writes the default instead of
  // leaving the variable alone.
  int v = 5;
  EXPECT_FALSE(d.TryGetValue("x", v));
  EXPECT_EQ(v, 0);
  EXPECT_THROW((void)d["x"], KeyNotFoundException);
  EXPECT_EQ(&d.Keys(), &d.Keys()) << "the view is made once";
  EXPECT_TRUE(d.Keys().Contains("b"));
  EXPECT_TRUE(d.Values().Contains(2));
  d.Add("c", 3);
  EXPECT_EQ(d.Keys().Count(), 3) << "the view is live";

  std::vector<TestDictionary::Pair> pairs(5);
  // Three pairs from position 2 on exactly fill the five places, the tightest copy that still
  // fits.
  d.CopyTo(pairs, 2);
  EXPECT_EQ(pairs[2].Key, "a");
  EXPECT_EQ(pairs[4].Key, "c");
  std::vector<std::string> keys(3);
  d.Keys().CopyTo(keys, 0);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));

  struct Case {
    const char* name;
    size_t size;
    int index;
    bool outOfRange;
  } bad[] = {{"negative index", 5, -1, true}, {"index past the end", 5, 6, true}, {"too little room", 5, 3, false}};
  for (auto& c : bad) {
    SCOPED_TRACE(c.name);
    std::vector<TestDictionary::Pair> target(c.size);
    std::vector<int> values(c.size);
    if (c.outOfRange) {
      ExpectError<ArgumentOutOfRangeException>([&] { d.CopyTo(target, c.index); }, "ArgumentOutOfRange_Index", "index");
      ExpectError<ArgumentOutOfRangeException>([&] { d.Values().CopyTo(values, c.index); }, "ArgumentOutOfRange_Index",
                                               "index");
    } else {
      ExpectError<ArgumentException>([&] { d.CopyTo(target, c.index); }, "Arg_ArrayPlusOffTooSmall");
      ExpectError<ArgumentException>([&] { d.Values().CopyTo(values, c.index); }, "Arg_ArrayPlusOffTooSmall");
    }
  }

  // Keys() and Values() hand out const views, so the cast is needed to reach the changing calls,
  // each of which must refuse.
  auto& keysView = const_cast<TestDictionary::KeyCollection&>(d.Keys());
  auto& valuesView = const_cast<TestDictionary::ValueCollection&>(d.Values());
  EXPECT_TRUE(keysView.IsReadOnly());
  ExpectError<NotSupportedException>([&] { keysView.Add("x"); }, "NotSupported_KeyCollectionSet");
  ExpectError<NotSupportedException>([&] { keysView.Remove("a"); }, "NotSupported_KeyCollectionSet");
  ExpectError<NotSupportedException>([&] { keysView.Clear(); }, "NotSupported_KeyCollectionSet");
  ExpectError<NotSupportedException>([&] { valuesView.Add(1); }, "NotSupported_ValueCollectionSet");
  ExpectError<NotSupportedException>([&] { valuesView.Remove(1); }, "NotSupported_ValueCollectionSet");
  ExpectError<NotSupportedException>([&] { valuesView.Clear(); }, "NotSupported_ValueCollectionSet");
  // The refused calls have left the dictionary as it was.
  EXPECT_EQ(d.Count(), 3);

  EXPECT_EQ((IDictionaryDebugView<std::string, int>(&d).Items().size()), 3u);
  EXPECT_EQ((DictionaryKeyCollectionDebugView<std::string, int>(&d.Keys()).Items()), keys);
  EXPECT_EQ((DictionaryValueCollectionDebugView<std::string, int>(&d.Values()).Items()), (std::vector<int>{1, 2, 3}));
  // The debug views need a target and report null by parameter name when they are made, before
  // Items is asked for.
  ExpectError<ArgumentNullException>([] { IDictionaryDebugView<std::string, int> v(nullptr); }, "Value cannot be null.",
                                     "dictionary");
  ExpectError<ArgumentNullException>([] { DictionaryKeyCollectionDebugView<std::string, int> v(nullptr); },
                                     "Value cannot be null.", "collection");
}

TEST(SerializableDictionary, NullKeysAreRefused) {
  using Ptr = std::shared_ptr<int>;
  // Uses pointers as keys because a string key has no null value to refuse.
  SerializableDictionary<Ptr, int> d;
  Ptr key = std::make_shared<int>(1);
  d.Add(key, 1);
  // Every way in that takes a key is tried, the reading ones too. In the untyped calls an empty
  // std::any stands for null.
  std::function<void()> uses[] = {
      [&] { d.Add(nullptr, 1); },
      [&] { d.Set(nullptr, 1); },
      [&] { (void)d.ContainsKey(nullptr); },
      [&] { d.Remove(nullptr); },
      [&] { (void)d[nullptr]; },
      [&] { (void)d.NonGeneric().Get(std::any()); },
      [&] { d.NonGeneric().Set(std::any(), std::any(1)); },
  };
  for (auto& use : uses) ExpectError<ArgumentNullException>(use, "Value cannot be null.", "key");
  // None of the refused calls has stored, changed or removed anything.
  EXPECT_EQ(d.Count(), 1);
  EXPECT_EQ(d[key], 1);
}

TEST(SerializableDictionary, UntypedInterfaceChecksTypes) {
  TestDictionary d;
  // The same dictionary seen through std::any, so a change made here shows in d and the other way
  // round.
  IDictionary& u = d.NonGeneric();
  EXPECT_FALSE(u.IsFixedSize());
  EXPECT_FALSE(u.IsReadOnly());
  // The key is spelled out as std::string, because a bare literal would put a const char* into the
  // std::any, which is another type.
  u.Add(std::string("a"), 1);
  u.Set(std::string("b"), 2);
  EXPECT_EQ(std::any_cast<int>(u.Get(std::string("a"))), 1);
  EXPECT_FALSE(u.Get(std::string("zz")).has_value()) << "missing key";
  EXPECT_FALSE(u.Get(42).has_value()) << "key of another type";
  EXPECT_TRUE(u.Contains(std::string("b")));
  // Reading with a key of the wrong type answers as for a missing key, while writing with one
  // throws, as the next check shows.
  EXPECT_FALSE(u.Contains(42));
  ExpectError<ArgumentException>([&] { u.Set(42, 1); }, "Arg_WrongType", "key");
  ExpectError<ArgumentException>([&] { u.Add(std::string("c"), std::string("x")); }, "Arg_WrongType", "value");
  // An int has no null, so an empty value counts as a wrong type here.
  ExpectError<ArgumentException>([&] { u.Set(std::string("c"), std::any()); }, "Arg_WrongType", "value");
  ExpectError<ArgumentException>([&] { u.Add(std::string("a"), 5); }, "Argument_AddingDuplicate");
  // Removing a key of another type does nothing and raises no error.
  u.Remove(42);
  u.Remove(std::string("b"));
  EXPECT_EQ(u.Count(), 1);

  // A null value is stored where the value type has one.
  SerializableDictionary<std::string, std::shared_ptr<int>> p;
  // A shared_ptr can be null, so the empty value that an int dictionary refuses is accepted and
  // the key is stored.
  p.NonGeneric().Set(std::string("n"), std::any());
  EXPECT_TRUE(p.ContainsKey("n"));

  // The key goes into the slot freed above, so the walk meets "a" first and "b" second.
  u.Add(std::string("b"), 2);
  auto e = u.GetEnumerator();
  ExpectError<InvalidOperationException>([&] { (void)e->Key(); }, "InvalidOperation_EnumOpCantHappen");
  ASSERT_TRUE(e->MoveNext());
  EXPECT_EQ(std::any_cast<std::string>(std::any_cast<DictionaryEntry>(e->Current()).Key), "a");
  ASSERT_TRUE(e->MoveNext());
  EXPECT_EQ(std::any_cast<int>(e->Value()), 2);
  EXPECT_FALSE(e->MoveNext());
  ExpectError<InvalidOperationException>([&] { (void)e->Entry(); }, "InvalidOperation_EnumOpCantHappen");
  // Changed through the typed side, which also makes the untyped enumerator stale, so its Reset
  // fails.
  d.Add("c", 3);
  ExpectError<InvalidOperationException>([&] { e->Reset(); }, "InvalidOperation_EnumFailedVersion");
}

TEST(SerializableDictionary, UntypedCopyAcceptsPairsEntriesAndObjects) {
  TestDictionary d;
  d.Add("a", 1), d.Add("b", 2);
  IDictionary& u = d.NonGeneric();
  Array pairs = Array::Of<TestDictionary::Pair>(3), entries = Array::Of<DictionaryEntry>(2),
        objects = Array::Of<std::any>(2);
  // Starting at 1 fills the last two places and leaves the first one empty, which the check below
  // confirms.
  u.CopyTo(&pairs, 1);
  u.CopyTo(&entries, 0);
  u.CopyTo(&objects, 0);
  EXPECT_FALSE(pairs.items[0].has_value());
  EXPECT_EQ(std::any_cast<TestDictionary::Pair>(pairs.items[2]).Key, "b");
  // The entry array receives untyped keys and values, so the value needs a second cast.
  EXPECT_EQ(std::any_cast<int>(std::any_cast<DictionaryEntry>(entries.items[1]).Value), 2);
  EXPECT_EQ((std::any_cast<TestDictionary::Pair>(objects.items[0]).Value), 1);

  Array ints = Array::Of<int>(2), square = Array::Of<TestDictionary::Pair>(4), shifted = Array::Of<std::any>(2);
  // The arrays are spoilt one way at a time. This one holds the right type and has room enough, so
  // only its rank can be the reason for the refusal.
  square.rank = 2;
  shifted.lowerBound = 1;
  ExpectError<ArgumentNullException>([&] { u.CopyTo(nullptr, 0); }, "Value cannot be null.", "array");
  ExpectError<ArgumentException>([&] { u.CopyTo(&square, 0); }, "Arg_RankMultiDimNotSupported", "array");
  ExpectError<ArgumentException>([&] { u.CopyTo(&shifted, 0); }, "Arg_NonZeroLowerBound", "array");
  ExpectError<ArgumentException>([&] { u.CopyTo(&ints, 0); }, "Argument_InvalidArrayType", "array");
  // Index 3 lies beyond the 2 places and is out of range. Index 1 is inside, but leaves one place
  // for two pairs, which is the other error.
  ExpectError<ArgumentOutOfRangeException>([&] { u.CopyTo(&objects, 3); }, "ArgumentOutOfRange_Index", "index");
  ExpectError<ArgumentException>([&] { u.CopyTo(&objects, 1); }, "Arg_ArrayPlusOffTooSmall");
}

// A key whose hash counts its calls.
struct CountedKey {
  std::string text;
  // Shared by all keys, so a test sets it to 0 just before the step it wants to measure.
  static inline int hashes = 0;
  [[nodiscard]] int32_t GetHashCode() const {
    ++hashes;
    return EqualityComparer<std::string>::GetHashCode(text);
  }
  bool operator==(const CountedKey&) const = default;
};
// Writes the key as plain text, so the counter never enters the stored form. The JSON library
// finds this pair of functions through the key's type.
void to_json(nlohmann::json& j, const CountedKey& k) { j = k.text; }
void from_json(const nlohmann::json& j, CountedKey& k) { k.text = j.get<std::string>(); }

TEST(SerializableDictionary, RestoredTableAnswersWithoutRehashing) {
  SerializableDictionary<CountedKey, int> d;
  for (int i = 0; i < 40; ++i) d.Add({Key(i)}, i);
  // Frees the slots of keys 0, 7, 14, 21, 28 and 35, so the stored table has a free list of six
  // links and not just full slots.
  for (int i = 0; i < 40; i += 7) d.Remove(CountedKey{Key(i)});
  std::string text = nlohmann::json(d).dump();

  SerializableDictionary<CountedKey, int> r;
  // Cleared after the first dictionary is built, as those additions and removals hashed keys too.
  CountedKey::hashes = 0;
  nlohmann::json::parse(text).get_to(r);
  EXPECT_EQ(CountedKey::hashes, 0) << "restoring computes no hash";
  // The raw arrays must match one by one. A restore that added the pairs again would close the
  // gaps and lose the free list.
  EXPECT_EQ(r.buckets, d.buckets);
  EXPECT_EQ(r.entriesHashCode, d.entriesHashCode);
  EXPECT_EQ(r.entriesNext, d.entriesNext);
  EXPECT_EQ(r.entriesKey, d.entriesKey);
  EXPECT_EQ(r.entriesValue, d.entriesValue);
  EXPECT_EQ(r.freeList, d.freeList);
  EXPECT_EQ(r.freeCount, d.freeCount);
  // The version is not part of the stored form, so a restored dictionary starts counting anew.
  EXPECT_EQ(r.version, 0);
  for (int i = 0; i < 40; ++i) {
    CountedKey::hashes = 0;
    EXPECT_EQ(r.ContainsKey({Key(i)}), i % 7 != 0) << i;
    // The chain is searched with the stored hash codes, so asking for one key costs one hash
    // whether it is found or not.
    EXPECT_EQ(CountedKey::hashes, 1) << "only the asked key is hashed";
  }
  // The slot freed last heads the list, and the next new key must take it.
  int freed = r.freeList;
  r.Add({"new"}, 1);
  EXPECT_EQ(r.FindEntry({"new"}), freed) << "the stored free list is used";
}

TEST(SerializableDictionary, StoredFormOfTheTestClass) {
  TestDictionary d;
  d.Add("a", 1), d.Add("b", 2), d.Add("c", 3);
  d.Remove("b");
  // The ordered JSON type keeps fields as they were written, while the plain one sorts them by
  // name and would hide a change of order.
  nlohmann::ordered_json j = d;
  std::vector<std::string> fields;
  for (auto& [k, v] : j.items()) fields.push_back(k);
  EXPECT_EQ(fields, (std::vector<std::string>{"buckets", "count", "entriesHashCode", "entriesNext", "entriesKey",
                                              "entriesValue", "freeCount", "freeList"}));
  // The removed slot stays in the stored form with the default key and a hash code of -1, so the
  // slots after it keep their positions.
  EXPECT_EQ(j["entriesKey"], nlohmann::ordered_json::parse(R"(["a", "", "c"])"));
  EXPECT_EQ(j["entriesHashCode"][1], -1);
  auto r = j.get<TestDictionary>();
  EXPECT_EQ(r["c"], 3);
  EXPECT_EQ(r.Count(), 2);
  // Storing the restored dictionary again gives the same text structure, free slot included.
  EXPECT_EQ(nlohmann::ordered_json(r), j);
}

TEST(SerializableDictionary, RestoreRefusesArraysThatDoNotFormATable) {
  TestDictionary d;
  d.Add("a", 1), d.Add("b", 2), d.Add("c", 3);
  d.Remove("b");
  // A valid form with three used slots, one of them free. Each case damages its own copy in one
  // place.
  const nlohmann::json good = d;
  struct Case {
    const char* name;
    // Breaks one rule of the table, such as a bucket that points to slot 7 when only three are
    // used, or a hash code raised by one so that its slot belongs in another bucket.
    std::function<void(nlohmann::json&)> damage;
  } cases[] = {
      {"bucket past the used slots", [](nlohmann::json& j) { j["buckets"][0] = 7; }},
      {"arrays of different lengths", [](nlohmann::json& j) { j["entriesKey"].push_back("x"); }},
      {"count beyond the capacity", [](nlohmann::json& j) { j["count"] = 9; }},
      {"link that loops",
       [](nlohmann::json& j) {
         // Any bucket in use will do. Its first slot is linked to itself, so a search that
         // followed the chain for a key not in it would never end.
         int head = -1;
         for (auto& b : j["buckets"])
           if (b.get<int>() >= 0) head = b.get<int>();
         j["entriesNext"][head] = head;
       }},
      {"free count that disagrees", [](nlohmann::json& j) { j["freeCount"] = 0; }},
      {"a slot in the wrong bucket",
       [](nlohmann::json& j) { j["entriesHashCode"][0] = j["entriesHashCode"][0].get<int>() + 1; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json j = good;
    c.damage(j);
    TestDictionary target;
    // The target already holds a key, so the checks below can show that a refused restore leaves
    // the old content whole. The arrays therefore have to be checked before any of them is taken
    // over.
    target.Add("keep", 1);
    EXPECT_THROW(j.get_to(target), std::invalid_argument);
    EXPECT_EQ(target.Count(), 1);
    EXPECT_EQ(target["keep"], 1);
  }
}

}  // namespace
