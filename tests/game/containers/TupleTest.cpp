// Stored tuples: equality, hashes in wrap-around arithmetic, text, and the stored form.
#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>
#include <string>

#include "ContainerTestSupport.h"
#include "framework/SerializableTuple.h"

using namespace com::zorbel::vornaks;

namespace {

using Pair = SerializableTuple<int, std::string>;
using Triple = SerializableTuple<int, int, int>;
using Quad = SerializableTuple<int, int, int, int>;

// Differences are placed in the first and in the last item, so a comparison that stops early or
// starts late is caught. Equal tuples must also hash alike; for unequal ones nothing is asked of
// the hashes, since collisions are allowed.
TEST(SerializableTuple, EqualityComparesEveryItem) {
  struct Case {
    Quad a, b;
    bool equal;
  } cases[] = {
      {{1, 2, 3, 4}, {1, 2, 3, 4}, true},
      {{1, 2, 3, 4}, {0, 2, 3, 4}, false},
      {{1, 2, 3, 4}, {1, 2, 3, 5}, false},
      {{}, {0, 0, 0, 0}, true},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.a.Equals(c.b), c.equal) << c.a.ToString() << " " << c.b.ToString();
    if (c.equal) {
      EXPECT_EQ(c.a.GetHashCode(), c.b.GetHashCode());
    }
  }
  EXPECT_FALSE(Quad(1, 2, 3, 4).Equals(nullptr));
  Pair p(1, "x");
  EXPECT_TRUE(p.Equals(Pair(1, "x")));
  EXPECT_EQ(p.GetHashCode(), Pair(1, "x").GetHashCode());
  EXPECT_FALSE(p.Equals(Pair(1, "y")));
  EXPECT_FALSE(Triple(1, 2, 3) == Triple(1, 2, 4));
  EXPECT_EQ(p.Item1(), 1);
  EXPECT_EQ(p.Item2(), "x");
}

TEST(SerializableTuple, HashesCombineItemHashes) {
  // Integers hash to themselves, so the combinations can be worked out by hand.
  EXPECT_EQ((SerializableTuple<int, int>(1, 2).GetHashCode()), (1 * 33) ^ 2);
  // Worked out: 1 * 33 ^ 2 = 35, then 35 * 33 = 1155, and 1155 ^ 3 = 1152.
  EXPECT_EQ(Triple(1, 2, 3).GetHashCode(), (((1 * 33) ^ 2) * 33) ^ 3);
  // With four items the third is itself multiplied by 33 before it is mixed in: 1155 ^ 99 = 1248,
  // then 1248 ^ 4 = 1252. It is not the three-item pattern continued by one more step.
  EXPECT_EQ(Quad(1, 2, 3, 4).GetHashCode(), ((((1 * 33) ^ 2) * 33) ^ (3 * 33)) ^ 4);
  // 32-bit wrap-around: INT_MAX * 33 = 0x7FFFFFFF * 33 mod 2^32 = 0x7FFFFFDF.
  EXPECT_EQ((SerializableTuple<int, int>(INT_MAX, 0).GetHashCode()), 0x7FFFFFDF);
  // The leading zeros contribute nothing, which isolates the wrap-around of the third item's own
  // multiplication.
  EXPECT_EQ(Quad(0, 0, INT_MAX, 1).GetHashCode(), 0x7FFFFFDF ^ 1);
  // A tuple is a usable key of the stored dictionary.
  SerializableDictionary<Pair, int> d;
  // The entry is looked up with a separately built pair, so it is found by value.
  d.Add(Pair(1, "x"), 10);
  EXPECT_EQ(d[Pair(1, "x")], 10);
  EXPECT_FALSE(d.ContainsKey(Pair(1, "y")));
}

TEST(SerializableTuple, TextForms) {
  EXPECT_EQ(Pair(1, "x").ToString(), "(1, x)");
  // Strings appear without quotes and booleans with a capital letter. The extra parentheses keep
  // the commas between the template arguments from splitting the macro's arguments.
  EXPECT_EQ((SerializableTuple<std::string, float, bool>("a", 0.5f, true).ToString()), "(a, 0.5, True)");
  EXPECT_EQ(Quad(1, -2, 3, 4).ToString(), "(1, -2, 3, 4)");
}

TEST(SerializableTuple, StoredFormRoundTrips) {
  nlohmann::json j = Quad(1, 2, 3, 4);
  EXPECT_EQ(j, nlohmann::json::parse(R"({"item1":1,"item2":2,"item3":3,"item4":4})"));
  EXPECT_TRUE(j.get<Quad>().Equals(Quad(1, 2, 3, 4)));
  nlohmann::json p = Pair(7, "seven");
  // Just the two items are stored, with no extra fields such as a hash.
  EXPECT_EQ(p.size(), 2u);
  EXPECT_TRUE(p.get<Pair>().Equals(Pair(7, "seven")));
}

}  // namespace
