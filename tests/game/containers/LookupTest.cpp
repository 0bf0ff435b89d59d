// The stored multi-map: order of elements and groupings, snapshots that fail after a change,
// copies, trimming and the stored form.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ContainerTestSupport.h"

using namespace com::zorbel::vornaks;

namespace {

// Walks the collection that operator[] returns, so the result shows that collection's order; a
// missing key gives an empty vector.
std::vector<int> Elements(const TestLookup& l, const std::string& key) {
  std::vector<int> out;
  for (int v : l[key]) out.push_back(v);
  return out;
}

// Takes one key from each grouping as the lookup enumerates them. A key split over two groupings
// would show up twice, so comparing the whole vector also checks that groups are merged.
std::vector<std::string> GroupKeys(const TestLookup& l) {
  std::vector<std::string> out;
  for (const auto& g : l) out.push_back(g.Key);
  return out;
}

// (a, 1), (b, 2), (a, 3)
TestLookup Example() {
  TestLookup l;
  l.Add("a", 1);
  l.Add("b", 2);
  l.Add("a", 3);
  return l;
}

TEST(SerializableLookup, KeepsEveryElementOfAKeyOldestFirst) {
  TestLookup l = Example();
  EXPECT_EQ(l.Count(), 3);
  // The parentheses around the vector are needed: without them the preprocessor would split the
  // macro's arguments at the comma inside the braces.
  EXPECT_EQ(Elements(l, "a"), (std::vector<int>{1, 3}));
  EXPECT_EQ(Elements(l, "b"), (std::vector<int>{2}));
  int v = 0;
  EXPECT_TRUE(l.TryGetValue("a", v));
  EXPECT_EQ(v, 3) << "the newest pair answers";
  // Groups come in the order their keys were first added, and each holds its own elements oldest
  // first. Flattened, the example therefore reads 1, 3, 2 and not the insertion order 1, 2, 3.
  EXPECT_EQ(GroupKeys(l), (std::vector<std::string>{"a", "b"}));
  std::vector<int> grouped;
  for (const auto& g : l)
    for (int e : g) grouped.push_back(e);
  EXPECT_EQ(grouped, (std::vector<int>{1, 3, 2}));

  // A missing key is no error.
  EXPECT_FALSE(l.Contains("z"));
  // v still holds 3 from the successful call above, so the 0 expected next proves that a miss
  // overwrites the output.
  EXPECT_FALSE(l.TryGetValue("z", v));
  EXPECT_EQ(v, 0);
  EXPECT_EQ(l["z"].Count(), 0);
  EXPECT_EQ(l.FindEntry("z"), -1);
  // Slots are listed newest first, the reverse of what operator[] yields: "a" went into slots 0
  // and 2, so the answer is 2, 0.
  EXPECT_EQ(l.FindEntries("a"), (std::vector<int>{2, 0}));

  // The same pair twice is kept twice.
  l.Add("b", 2);
  EXPECT_EQ(Elements(l, "b"), (std::vector<int>{2, 2}));
  EXPECT_EQ(GroupKeys(l), (std::vector<std::string>{"a", "b"}));
}

TEST(SerializableLookup, GroupsOnlyTheUsedSlots) {
  TestLookup l;
  // Capacity 3 with a single pair leaves two slots that hold only default keys, which is the state
  // this test needs.
  ASSERT_EQ(l.capacity(), 3);
  l.Add("x", 1);
  EXPECT_EQ(GroupKeys(l), (std::vector<std::string>{"x"})) << "the unused slots' default keys are no group";
  // A key equal to the default one is a real group once it has been added, so unused slots cannot
  // be told apart by comparing keys.
  TestLookup withEmptyKey;
  withEmptyKey.Add("", 5);
  EXPECT_EQ(GroupKeys(withEmptyKey), (std::vector<std::string>{""}));
}

TEST(SerializableLookup, GrowsThroughThePrimeSequence) {
  TestLookup l;
  std::vector<int> capacities{l.capacity()};
  for (int i = 0; i < 40; ++i) {
    l.Add(i % 2 ? "odd" : "even", i);
    // Records a capacity only when it changes, so the vector lists each growth step once. Forty
    // pairs do not fit into 37 slots, which forces the last step to 89.
    if (l.capacity() != capacities.back()) capacities.push_back(l.capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{3, 7, 17, 37, 89}));
  auto odd = Elements(l, "odd");
  ASSERT_EQ(odd.size(), 20u);
  // The odd numbers were added as 1, 3, up to 39, so element i must be 2 * i + 1. This shows that
  // repeated growth keeps the order within a key.
  for (size_t i = 0; i < odd.size(); ++i) EXPECT_EQ(odd[i], int(2 * i + 1));
}

// Each case takes a snapshot of "a", moves its enumerator onto the first element and only then
// applies the change. Adding to "b" invalidates the snapshot of "a" too, because changes are
// tracked for the whole lookup and not per key.
TEST(SerializableLookup, CollectionsFailAfterAnyChange) {
  struct Case {
    const char* name;
    std::function<void(TestLookup&)> change;
    bool invalidates;
  } cases[] = {
      {"add to the same key", [](TestLookup& l) { l.Add("a", 9); }, true},
      {"add to another key", [](TestLookup& l) { l.Add("b", 9); }, true},
      {"clear", [](TestLookup& l) { l.Clear(); }, true},
      {"reads", [](TestLookup& l) { (void)l["b"].Count(), (void)l.Contains("a"); }, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestLookup l = Example();
    auto a = l["a"];
    auto e = a.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 1);
    c.change(l);
    // Exactly large enough for the two elements, so CopyTo can fail only because of the change and
    // not for lack of room.
    std::vector<int> target(2);
    if (c.invalidates) {
      ExpectError<InvalidOperationException>([&] { e.MoveNext(); }, "InvalidOperation_EnumFailedVersion");
      ExpectError<InvalidOperationException>([&] { a.CopyTo(target, 0); }, "InvalidOperation_EnumFailedVersion");
      ExpectError<InvalidOperationException>([&] { (void)a.Contains(1); }, "InvalidOperation_EnumFailedVersion");
      EXPECT_EQ(a.Count(), 2) << "the snapshot's size is still known";
    } else {
      ASSERT_TRUE(e.MoveNext());
      EXPECT_EQ(e.Current(), 3);
      EXPECT_FALSE(e.MoveNext());
    }
  }
  // A grouping reads its key afresh, so it sees later pairs.
  TestLookup l = Example();
  auto groups = l.GetEnumerator();
  ASSERT_TRUE(groups.MoveNext());
  // The grouping is taken before the add but enumerated after it, and still yields the new 5. The
  // outer enumerator is not advanced again after the change.
  auto group = groups.Current();
  l.Add("a", 5);
  std::vector<int> seen;
  for (int v : group) seen.push_back(v);
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 5}));
}

TEST(SerializableLookup, CollectionCopiesAndIsReadOnly) {
  TestLookup l = Example();
  auto a = l["a"];
  std::vector<int> five{9, 9, 9, 9, 9};
  // Two elements from index 3 end exactly at the array's length, 3 + 2 = 5. Index 4 would need six
  // places and is refused below.
  a.CopyTo(five, 3);
  EXPECT_EQ(five, (std::vector<int>{9, 9, 9, 1, 3}));
  ExpectError<ArgumentException>([&] { a.CopyTo(five, 4); }, "Arg_ArrayPlusOffTooSmall");
  ExpectError<ArgumentOutOfRangeException>([&] { a.CopyTo(five, -1); }, "ArgumentOutOfRange_Index", "arrayIndex");
  EXPECT_EQ(five, (std::vector<int>{9, 9, 9, 1, 3})) << "a refused copy writes nothing";

  EXPECT_TRUE(a.Contains(3));
  EXPECT_FALSE(a.Contains(2));
  EXPECT_TRUE(a.IsReadOnly());
  EXPECT_THROW(a.Add(4), NotSupportedException);
  EXPECT_THROW(a.Remove(1), NotSupportedException);
  EXPECT_THROW(a.Clear(), NotSupportedException);
  // The three refused calls left the lookup behind the collection unchanged.
  EXPECT_EQ(l.Count(), 3);
}

// Trimming shrinks the storage to the number of pairs and rewrites the slots group by group, with
// keys in order of first appearance and values oldest first. In the second case c1, a2, c3, b4, a5
// becomes c1, c3, a2, a5, b4.
TEST(SerializableLookup, TrimExcessOrdersSlotsByKey) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> pairs;
    std::vector<std::string> keys;
    std::vector<int> values;
  } cases[] = {
      {"the example", {{"a", 1}, {"b", 2}, {"a", 3}}, {"a", "a", "b"}, {1, 3, 2}},
      {"after growth", {{"c", 1}, {"a", 2}, {"c", 3}, {"b", 4}, {"a", 5}}, {"c", "c", "a", "a", "b"}, {1, 3, 2, 5, 4}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestLookup l;
    for (auto& [k, v] : c.pairs) l.Add(k, v);
    int version = l.version;
    l.TrimExcess();
    EXPECT_EQ(l.capacity(), static_cast<int>(c.pairs.size()));
    // Trimming moves pairs between slots but does not count as a change, so the version stays.
    EXPECT_EQ(l.version, version);
    EXPECT_EQ(l.entriesKey, c.keys);
    EXPECT_EQ(l.entriesValue, c.values);
    int newest = 0;
    for (auto& [k, v] : c.pairs) {
      EXPECT_TRUE(l.TryGetValue(k, newest));
      // The slots have moved, so the links between them must have been rebuilt: the single-value
      // answer has to match the last element of the full list for every key.
      EXPECT_EQ(Elements(l, k).back(), newest);
    }
  }
  // With no pairs, trimming goes down to capacity 0. The next add must then allocate again and
  // starts at 3, the first size of the growth sequence.
  TestLookup empty;
  empty.TrimExcess();
  EXPECT_EQ(empty.capacity(), 0);
  EXPECT_FALSE(empty.Contains("a")) << "an empty lookup answers without dividing by its capacity";
  empty.Add("a", 1);
  EXPECT_EQ(empty.capacity(), 3);
}

TEST(SerializableLookup, ClearEmptiesAndNullKeysAreRefused) {
  TestLookup l = Example();
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  // Clear drops the pairs but keeps the allocated slots.
  EXPECT_EQ(l.capacity(), 3);
  EXPECT_FALSE(l.Contains("a"));
  EXPECT_TRUE(GroupKeys(l).empty());
  l.Add("a", 4);
  EXPECT_EQ(Elements(l, "a"), (std::vector<int>{4}));

  // Strings cannot be null, so a pointer key is used to reach the null checks. The final count of
  // 1 shows that the refused add stored nothing.
  SerializableLookup<std::shared_ptr<int>, int> p;
  p.Add(std::make_shared<int>(1), 1);
  ExpectError<ArgumentNullException>([&] { p.Add(nullptr, 1); }, "Value cannot be null.", "key");
  ExpectError<ArgumentNullException>([&] { (void)p[nullptr]; }, "Value cannot be null.", "key");
  ExpectError<ArgumentNullException>([&] { (void)p.Contains(nullptr); }, "Value cannot be null.", "key");
  EXPECT_EQ(p.Count(), 1);
}

TEST(SerializableLookup, StoredFormRoundTrips) {
  TestLookup l = Example();
  // The fourth pair exceeds the initial capacity of 3, so the stored form is taken from a lookup
  // that has already grown.
  l.Add("c", 4);
  // The ordered JSON type keeps fields in the order they were written, which the comparison below
  // relies on; the plain type would sort them by name.
  nlohmann::ordered_json j = l;
  std::vector<std::string> fields;
  for (auto& [k, v] : j.items()) fields.push_back(k);
  EXPECT_EQ(fields, (std::vector<std::string>{"buckets", "count", "entriesHashCode", "entriesNext", "entriesKey",
                                              "entriesValue"}));
  auto r = nlohmann::ordered_json::parse(j.dump()).get<TestLookup>();
  // The version is not among the stored fields, so a loaded lookup starts again at 0.
  EXPECT_EQ(r.version, 0);
  EXPECT_EQ(r.entriesNext, l.entriesNext);
  EXPECT_EQ(Elements(r, "a"), (std::vector<int>{1, 3}));
  EXPECT_EQ(GroupKeys(r), (std::vector<std::string>{"a", "b", "c"}));

  // Each damage breaks a rule that loading must check. Links lead from newer slots to older ones,
  // which guarantees that a walk ends; pointing slot 0 at slot 2 could send it round in circles.
  // Only four pairs exist, so a bucket value of 6 leads past them, and the parallel arrays must
  // agree in length.
  struct Case {
    const char* name;
    std::function<void(nlohmann::ordered_json&)> damage;
  } cases[] = {
      {"link to a newer slot", [](nlohmann::ordered_json& d) { d["entriesNext"][0] = 2; }},
      {"bucket past the pairs", [](nlohmann::ordered_json& d) { d["buckets"][0] = 6; }},
      {"short array", [](nlohmann::ordered_json& d) { d["entriesValue"].erase(0); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps the damages from adding up.
    nlohmann::ordered_json d = j;
    c.damage(d);
    TestLookup target = Example();
    EXPECT_THROW(d.get_to(target), std::invalid_argument);
    // A refused load must leave the target's previous pairs in place.
    EXPECT_EQ(Elements(target, "a"), (std::vector<int>{1, 3}));
  }
}

}  // namespace
