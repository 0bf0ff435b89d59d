/*
 * Covers the small helpers of the framework: number rounding, sorting, cloning, weighted and
 * random draws, tokens, scene waiting, quaternions, text forms, interface setters, checksums and
 * locks. Most tests compare a table of inputs with worked results. Tests that involve randomness
 * seed the engine's generator first, and some replay the same seed to work out the expected value
 * by hand. Those that need scenes or log lines use the harness through the Scenes fixture, while
 * the others call the helpers directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include "FrameworkTestSupport.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "framework/CRC32.h"
#include "framework/CollectionExtensions.h"
#include "framework/GenericUtils.h"
#include "framework/Lock.h"
#include "framework/MyRandom.h"
#include "framework/QuaternionExtensions.h"
#include "framework/ReadWriteLockSlimExtend.h"
#include "framework/SceneUtils.h"
#include "framework/UiExtensions.h"
#include "framework/WAM.h"

using com::zorbel::vornaks::CRC32;
using com::zorbel::vornaks::CrcCalculatorStream;

namespace utilities_test {
// The defaulted comparison covers every field, so a field lost in the copy makes the clone
// unequal.
struct Record {
  std::string name;
  std::vector<int> values;
  std::map<std::string, double> table;
  bool operator==(const Record&) const = default;
};
// Cloning goes through JSON, so a type needs these conversions before it can be cloned. A field
// left out of this list would not be copied.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Record, name, values, table)

// Writes a text but wants a number back: the copy cannot be made.
struct Broken {
  int n = 0;
};
inline void to_json(nlohmann::json& j, const Broken&) { j = "text"; }
// get<int> throws on the text written above, which is how the clone comes to fail.
inline void from_json(const nlohmann::json& j, Broken& b) { b.n = j.get<int>(); }
}  // namespace utilities_test

namespace {

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
TEST(Numbers, RoundingAndRemainders) {
  const std::pair<float, int> rounds[] = {{0.5f, 1}, {-0.5f, -1}, {2.5f, 3}, {-2.5f, -3},
                                          {1.4f, 1}, {-1.6f, -2}, {0, 0}};
  for (auto [v, r] : rounds) EXPECT_EQ(GenericUtils::MidRound(v), r) << v;
  struct Mod {
    int x, m, r;
  };
  // The result takes the sign of the divisor, not of the value as with the % operator: -1 % 5 is
  // -1, and adding 5 gives 4. INT_MIN leaves -2 for 7, so 5. A divisor of 0 gives 0 instead of a
  // division fault.
  const Mod mods[] = {{-1, 5, 4}, {7, 5, 2}, {-10, 5, 0}, {INT_MIN, 7, 5}, {INT_MAX, INT_MAX, 0}, {3, 0, 0}};
  for (auto c : mods) EXPECT_EQ(GenericUtils::mod(c.x, c.m), c.r) << c.x << " mod " << c.m;
  struct FMod {
    float a, b, r;
  };
  // The same rule for floats: -7.5 leaves -1.5 for 2, and adding 2 gives 0.5.
  const FMod fmods[] = {{-1, 5, 4}, {7, 5, 2}, {-7.5f, 2, 0.5f}, {5, 5, 0}, {0.25f, 1, 0.25f}};
  for (auto c : fmods) EXPECT_FLOAT_EQ(GenericUtils::fmod(c.a, c.b), c.r) << c.a << " fmod " << c.b;
}

// 20:00 on 31 January plus nine hours is 05:00 the next day, so the date and the month have to
// roll over too.
TEST(Numbers, JapanTimeIsNineHoursAhead) {
  using namespace std::chrono;
  sys_seconds utc = sys_days{2024y / 1 / 31} + 20h;
  EXPECT_EQ(GenericUtils::ToJstTime(utc), sys_days{2024y / 2 / 1} + 5h);
}

// Draws the numbers by hand, then sets the same seed again and lets the helper draw. This holds
// the helper to the order x, y, z; if it built its vector from calls in another order, the values
// would change places.
TEST(Numbers, RandomVectorsDrawXFirstWithinTheRange) {
  engine::Random::InitState(42);
  float x = engine::Random::Range(-2.0f, 3.0f), y = engine::Random::Range(-2.0f, 3.0f),
        z = engine::Random::Range(-2.0f, 3.0f);
  engine::Random::InitState(42);
  EXPECT_EQ(GenericUtils::RandomVector3(-2, 3), engine::Vector3(x, y, z));
  engine::Random::InitState(42);
  EXPECT_EQ(GenericUtils::RandomVector2(-2, 3), engine::Vector2(x, y));
}

// The position is scaled by canvas size over screen size: 540 of 1080 across an 800 wide canvas
// gives 400, and 960 of 1920 on 600 gives 300. Nothing is shifted, so zero stays zero and negative
// positions stay negative.
TEST(Numbers, CanvasPositionIsCentredOnTheCanvas) {
  engine::Screen::Reset();
  EXPECT_EQ(GenericUtils::ToCanvasPosition({0, 0, 0}, nullptr, {800, 600}), engine::Vector2(0, 0));
  EXPECT_EQ(GenericUtils::ToCanvasPosition({540, 960, 0}, nullptr, {800, 600}), engine::Vector2(400, 300));
  EXPECT_EQ(GenericUtils::ToCanvasPosition({-270, -480, 0}, nullptr, {800, 600}), engine::Vector2(-200, -150));
}

// The letters show stability: both entries with key 1 keep b before d, and those with key 2 keep a
// before c. Empty optionals and null pointers sort ahead of every value and must not be read
// through.
TEST(Sorting, InsertSortIsStableAndPutsNullsFirst) {
  std::vector<std::pair<int, char>> items = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}};
  GenericUtils::InsertSort(items, [](const std::pair<int, char>& p) { return p.first; });
  EXPECT_EQ(items, (std::vector<std::pair<int, char>>{{0, 'e'}, {1, 'b'}, {1, 'd'}, {2, 'a'}, {2, 'c'}}));
  std::vector<std::optional<int>> maybe = {3, std::nullopt, 1, std::nullopt, 2};
  GenericUtils::InsertSort(maybe);
  EXPECT_EQ(maybe, (std::vector<std::optional<int>>{std::nullopt, std::nullopt, 1, 2, 3}));
  int a = 5, b = 1;
  std::vector<int*> pointers = {&a, nullptr, &b};
  // Compared by address, the order would depend on where the compiler put the two variables.
  GenericUtils::InsertSort(pointers);
  EXPECT_EQ(pointers, (std::vector<int*>{nullptr, &b, &a})) << "pointers sort by what they point to";
  int l = 1, r = 2;
  GenericUtils::Swap(l, r);
  EXPECT_EQ(l, 2);
  EXPECT_EQ(r, 1);
}

TEST(Cloning, DeepCloneCopiesEverythingOrFails) {
  using utilities_test::Record;
  Record original{"r", {1, 2, 3}, {{"pi", 3.25}}};
  auto copy = GenericUtils::DeepClone(original);
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(*copy, original);
  // Changing the copy must leave the original at three values, which shows that the vector is not
  // shared.
  copy->values.push_back(4);
  EXPECT_EQ(original.values.size(), 3u);
  std::string error;
  // A failed clone gives an empty optional and puts the reason into the error text instead of
  // throwing.
  EXPECT_FALSE(GenericUtils::DeepClone(utilities_test::Broken{}, &error).has_value());
  EXPECT_FALSE(error.empty());
  // A null pointer clones to null; a filled one gives a new object with equal contents.
  EXPECT_EQ(GenericUtils::DeepClone(std::shared_ptr<Record>()), nullptr);
  auto shared = GenericUtils::DeepClone(std::make_shared<Record>(original));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(*shared, original);
}

// Each weight is scaled to an average of 1, and slots below 1 are filled up from larger ones. For
// {1, 1, 2} that gives 0.75, 0.75 and 1.5; slots 0 and 1 each take 0.25 from slot 2, which ends at
// 1, so both name 2 as their alias. A slot at 1 needs no alias and keeps 0.
TEST(WeightedChoice, AliasTablesAreBuiltAsDescribed) {
  struct Case {
    std::vector<float> weights;
    std::vector<float> p;
    std::vector<int> a;
  };
  const Case cases[] = {
      {{1, 1, 2}, {0.75f, 0.75f, 1.0f}, {2, 2, 0}},
      {{1, 0}, {1.0f, 0.0f}, {0, 0}},
      {{1, 2, 3, 4}, {0.4f, 0.8f, 1.0f, 0.8f}, {3, 3, 0, 2}},
      {{5}, {1.0f}, {0}},
  };
  for (const auto& c : cases) {
    WAM wam(c.weights);
    ASSERT_EQ(wam.p.size(), c.p.size());
    // The scaling leaves small float errors, so the probabilities are compared with a tolerance
    // while the aliases must match exactly.
    for (size_t i = 0; i < c.p.size(); ++i) EXPECT_NEAR(wam.p[i], c.p[i], 1e-5f) << "slot " << i;
    EXPECT_EQ(wam.a, c.a);
  }
  EXPECT_FLOAT_EQ(WAM({1, 1, 2}).wsm, 4);
}

// The weights add up to 4, so the expected shares are a quarter, a quarter, a half and nothing.
// With 40000 draws the spread of a share is about 0.0025, far inside the allowed 0.02.
TEST(WeightedChoice, DrawsFollowTheWeights) {
  engine::Random::InitState(7);
  WAM wam({1, 1, 2, 0});
  std::vector<int> counts(4);
  const int draws = 40000;
  for (int i = 0; i < draws; ++i) ++counts[static_cast<size_t>(wam.SelectOne())];
  EXPECT_NEAR(counts[2] / double(draws), 0.5, 0.02);
  EXPECT_NEAR(counts[0] / double(draws), 0.25, 0.02);
  EXPECT_EQ(counts[3], 0) << "a weight of 0 is never drawn";
  // Without weights there is no index to return, so callers must check for -1 before using the
  // result.
  EXPECT_EQ(WAM({}).SelectOne(), -1);
}

// Estimates mean and spread from many draws. The deviation comes from the mean of the squares
// minus the square of the mean; for the exponential draws the parameter is a rate, so 4 gives a
// mean of 1 / 4.
TEST(RandomDistributions, GaussianAndExponentialHaveTheirMoments) {
  engine::Random::InitState(3);
  const int n = 20000;
  double sum = 0, sq = 0, exp = 0;
  for (int i = 0; i < n; ++i) {
    double g = MyRandom::NextGaussian(10, 2);
    sum += g;
    sq += g * g;
  }
  for (int i = 0; i < n; ++i) exp += MyRandom::NextExp(4);
  double mean = sum / n;
  EXPECT_NEAR(mean, 10, 0.1);
  EXPECT_NEAR(std::sqrt(sq / n - mean * mean), 2, 0.1);
  EXPECT_NEAR(exp / n, 0.25, 0.02);
}

// Each new token takes the last id plus one, modulo 2147483647. After 2147483645 comes 2147483646,
// and the next sum reaches the modulus and becomes 0. Ids therefore repeat after a full round, and
// two tokens with the same id are equal.
TEST(Tokens, IdsCountUpAndWrapToZero) {
  Lock::currentId = 0;
  EXPECT_EQ(Lock().id(), 1);
  EXPECT_EQ(Lock::Create().id(), 2);
  Lock::currentId = 2147483645;
  EXPECT_EQ(Lock().id(), 2147483646);
  Lock wrapped;
  EXPECT_EQ(wrapped.id(), 0) << "the 2147483647th token";
  EXPECT_EQ(Lock().id(), 1);
  Lock::currentId = -1;  // the next one has id 0 again
  Lock same;
  EXPECT_EQ(same, wrapped);
  // The hash is the id itself, so equal tokens also hash alike, as unordered containers require.
  EXPECT_EQ(std::hash<Lock>()(same), 0u);
  EXPECT_EQ(std::optional<Lock>(), std::optional<Lock>()) << "two absent tokens are equal";
  EXPECT_NE(std::optional<Lock>(same), std::optional<Lock>());
  // The counter is static, so it is put back for whatever runs next in this process.
  Lock::currentId = 0;
}

class Scenes : public FrameworkTest {};

struct Marker : engine::Component {};
// Coroutines are started on a component, so the waiting tests need one that is not the type being
// waited for.
struct Host : engine::Component {};

// A path is cut after its last slash and then at the first dot, so "a/b.c.d" gives "b". An index
// outside the registered scenes, whether -1 or one past the end, gives an empty name.
TEST_F(Scenes, NamesAndLoadedScenes) {
  engine::SceneManager::Register("UtilTitle", [] {});
  EXPECT_EQ(SceneUtils::GetSceneName("Assets/Scenes/Title.unity"), "Title");
  EXPECT_EQ(SceneUtils::GetSceneName("Title"), "Title");
  EXPECT_EQ(SceneUtils::GetSceneName("a/b.c.d"), "b");
  EXPECT_EQ(SceneUtils::GetSceneName(""), "");
  auto names = engine::SceneManager::RegisteredNames();
  // Looked up by name, so the test does not depend on which other scenes are registered or in what
  // order.
  auto index = static_cast<int>(std::find(names.begin(), names.end(), "UtilTitle") - names.begin());
  EXPECT_EQ(SceneUtils::GetSceneName(index), "UtilTitle");
  EXPECT_EQ(SceneUtils::GetSceneName(-1), "");
  EXPECT_EQ(SceneUtils::GetSceneName(static_cast<int>(names.size())), "");
  EXPECT_FALSE(SceneUtils::IsSceneLoaded("UtilTitle"));
  h().Load("UtilTitle");
  EXPECT_TRUE(SceneUtils::IsSceneLoaded("UtilTitle"));
}

TEST_F(Scenes, WaitingForAnExistingTypeLoadsNothing) {
  engine::SceneManager::Register("UtilMarkers", [] { engine::GameObject::Create("M")->AddComponent<Marker>(); });
  auto* host = engine::GameObject::Create("Host")->AddComponent<Host>();
  auto* present = engine::GameObject::Create("Present")->AddComponent<Marker>();
  Marker* got = nullptr;
  host->StartCoroutine(SceneUtils::WaitForSceneLoaded<Marker>("UtilMarkers", [&](Marker* m) { got = m; }));
  // The callback has already run when StartCoroutine returns: with a Marker present, the routine
  // reaches it without waiting for a frame.
  EXPECT_EQ(got, present);
  // A few more frames would bring up a load that had been started by mistake.
  h().Step(3);
  EXPECT_FALSE(SceneUtils::IsSceneLoaded("UtilMarkers"));
}

TEST_F(Scenes, WaitingLoadsTheSceneAdditivelyAndHandsOverItsObject) {
  engine::SceneManager::Register("UtilMain", [] {});
  engine::SceneManager::Register("UtilTwoMarkers", [] {
    engine::GameObject::Create("M1")->AddComponent<Marker>();
    engine::GameObject::Create("M2")->AddComponent<Marker>();
  });
  h().Load("UtilMain");
  auto* host = engine::GameObject::Create("Host")->AddComponent<Host>();
  Marker* got = nullptr;
  host->StartCoroutine(SceneUtils::WaitForSceneLoaded<Marker>("UtilTwoMarkers", [&](Marker* m) { got = m; }));
  // No Marker exists yet, so the routine has to wait for the load and nothing can have been handed
  // over so far.
  EXPECT_EQ(got, nullptr);
  ASSERT_TRUE(h().StepUntil([&] { return got != nullptr; }, 10));
  // With two candidates the first one made is handed over, and the log reports that there were
  // several.
  EXPECT_EQ(got->gameObject()->name, "M1");
  EXPECT_TRUE(SceneUtils::IsSceneLoaded("UtilMain")) << "nothing was unloaded";
  EXPECT_TRUE(SceneUtils::IsSceneLoaded("UtilTwoMarkers"));
  EXPECT_TRUE(h().HasLog("WaitForSceneLoaded: 対象の型のオブジェクトが複数個見つかりました"));

  // The build-index form does not complain about several objects.
  engine::Destroy(got->gameObject());
  // Both markers have to go, or the second wait would find one at once and load nothing.
  engine::Destroy(engine::GameObject::Find("M2"));
  h().Step();
  // Drops the message from the first wait, so the check at the end sees only what the second one
  // logs.
  h().logs.clear();
  auto names = engine::SceneManager::RegisteredNames();
  int index = static_cast<int>(std::find(names.begin(), names.end(), "UtilTwoMarkers") - names.begin());
  got = nullptr;
  host->StartCoroutine(SceneUtils::WaitForSceneLoaded<Marker>(index, [&](Marker* m) { got = m; }));
  ASSERT_TRUE(h().StepUntil([&] { return got != nullptr; }, 10));
  EXPECT_FALSE(h().HasLog("WaitForSceneLoaded"));
}

TEST(Quaternions, MagnitudeExpPowAndWobble) {
  using engine::Quaternion;
  // The squares add up to 1 + 4 + 9 + 16 = 30.
  EXPECT_FLOAT_EQ(QuaternionExtensions::Magnitude({1, 2, 3, 4}), std::sqrt(30.0f));
  EXPECT_EQ(QuaternionExtensions::ScalarMultiply({1, 2, 3, 4}, 2), Quaternion(2, 4, 6, 8));
  // The vector part has length pi / 2, so the result has its sine, 1, along x and its cosine, 0,
  // as w.
  Quaternion e = QuaternionExtensions::Exp({1.5707964f, 0, 0, 0});
  EXPECT_NEAR(e.x, 1, 1e-6f);
  EXPECT_NEAR(e.w, 0, 1e-6f);
  // Squaring a quarter turn about z gives a half turn.
  Quaternion quarter = Quaternion::AngleAxis(90, {0, 0, 1});
  Quaternion half = QuaternionExtensions::Pow(quarter, 2);
  EXPECT_NEAR(half.z, 1, 1e-5f);
  EXPECT_NEAR(half.w, 0, 1e-5f);
  // A strength of 0 multiplies both angles to 0 and leaves only the identity turn.
  EXPECT_EQ(QuaternionExtensions::Wobble(quarter, 0), quarter * Quaternion::identity());
  // Replays the two Gaussian draws by hand: the first, times the strength, is the angle about x,
  // the second about y, and z gets none. The turn is applied on the right of the given rotation.
  engine::Random::InitState(11);
  float gx = MyRandom::NextGaussian(0, 1) * 5, gy = MyRandom::NextGaussian(0, 1) * 5;
  engine::Random::InitState(11);
  Quaternion w = QuaternionExtensions::Wobble(quarter, 5);
  Quaternion expected = quarter * Quaternion::Euler(gx, gy, 0);
  EXPECT_FLOAT_EQ(w.x, expected.x);
  EXPECT_FLOAT_EQ(w.y, expected.y);
  EXPECT_FLOAT_EQ(w.z, expected.z);
  EXPECT_FLOAT_EQ(w.w, expected.w);
}

// Strings in a list get double quotes, but dictionary keys get single ones. Booleans are written
// with a capital letter, and floats use a short form, so 12 has no decimal point and 0.1 shows no
// rounding tail.
TEST(Collections, TextForms) {
  EXPECT_EQ(ArrayExtentions::ToString(std::vector<int>{1, 2, 3}), "[1, 2, 3]");
  EXPECT_EQ(ArrayExtentions::ToString(std::vector<std::string>{"a", "b"}), "[\"a\", \"b\"]");
  EXPECT_EQ(ArrayExtentions::ToString(std::vector<float>{0.5f, 12, 0.1f}), "[0.5, 12, 0.1]");
  EXPECT_EQ(ArrayExtentions::ToString(std::vector<bool>{true, false}), "[True, False]");
  EXPECT_EQ(ArrayExtentions::ToString(std::vector<int>{}), "[]");
  EXPECT_EQ(DictionaryExtensions::ToString(std::map<std::string, int>{{"a", 1}, {"b", 2}}), "{'a': 1, 'b': 2}");
  std::map<std::string, int> m{{"a", 1}};
  EXPECT_EQ(DictionaryExtensions::Get(m, "a", 9), 1);
  // A missing key gives the caller's fallback.
  EXPECT_EQ(DictionaryExtensions::Get(m, "z", 9), 9);
  std::vector<int> seen;
  IEnumerableExtensions::ForEach(std::vector<int>{3, 1, 2}, [&](int v) { seen.push_back(v); });
  EXPECT_EQ(seen, (std::vector<int>{3, 1, 2}));
}

// Both picks return an empty optional and log their own message when the set is empty, so the
// result must be checked before it is read. The fixture is used for its log.
TEST_F(Scenes, SetPicksFailOnEmptySets) {
  EXPECT_EQ(HashSetExtensions::First(std::set<int>{}), std::nullopt);
  EXPECT_TRUE(h().HasLog("set must have at least one element."));
  EXPECT_EQ(HashSetExtensions::Choice(std::set<int>{}), std::nullopt);
  EXPECT_TRUE(h().HasLog("Index is out of bound."));
  // A std::set is ordered, so its first element is the smallest, not the one listed first.
  EXPECT_EQ(HashSetExtensions::First(std::set<int>{4, 2, 9}), 2);
  std::set<int> picked;
  // With three elements, 200 draws leave next to no chance of missing one; an off-by-one in the
  // index range would show up here.
  for (int i = 0; i < 200; ++i) picked.insert(*HashSetExtensions::Choice(std::set<int>{4, 2, 9}));
  EXPECT_EQ(picked, (std::set<int>{2, 4, 9}));
}

// The setters are templates that need only the right member names, so plain local structs can
// stand in for the engine's components. Left and bottom go to offsetMin, right and top to
// offsetMax.
TEST(UiSetters, ChangeOnlyTheirComponent) {
  struct Rect {
    engine::Vector2 anchoredPosition{1, 2}, offsetMin{3, 4}, offsetMax{5, 6};
  } r;
  RectTransformExtensions::SetAnchoredPositionX(&r, 10);
  RectTransformExtensions::SetAnchoredPositionY(&r, 20);
  RectTransformExtensions::SetLeft(&r, 30);
  RectTransformExtensions::SetBottom(&r, 40);
  RectTransformExtensions::SetRight(&r, -50);
  RectTransformExtensions::SetTop(&r, -60);
  EXPECT_EQ(r.anchoredPosition, engine::Vector2(10, 20));
  EXPECT_EQ(r.offsetMin, engine::Vector2(30, 40));
  // The right and top values are stored just as given; a caller who thinks in margins has to pass
  // them negated.
  EXPECT_EQ(r.offsetMax, engine::Vector2(-50, -60)) << "no change of sign";
  struct Coloured {
    engine::Color color{0.1f, 0.2f, 0.3f, 0.4f};
  } image, text, sprite;
  ImageExtensions::SetAlpha(&image, 0.9f);
  TextExtensions::SetAlpha(&text, 0);
  SpriteRendererExtensions::SetAlpha(&sprite, 1);
  EXPECT_EQ(image.color, engine::Color(0.1f, 0.2f, 0.3f, 0.9f));
  EXPECT_EQ(text.color, engine::Color(0.1f, 0.2f, 0.3f, 0));
  EXPECT_EQ(sprite.color, engine::Color(0.1f, 0.2f, 0.3f, 1));
  // The alpha of 0 passed in is ignored, and the image keeps the 0.9 set before.
  ImageExtensions::SetColorExcludingAlpha(&image, {1, 1, 1, 0});
  EXPECT_EQ(image.color, engine::Color(1, 1, 1, 0.9f));
  // The cast gives the template a type to work with, which a bare nullptr would not.
  ImageExtensions::SetAlpha(static_cast<Coloured*>(nullptr), 1);  // nothing to do
}

// Checks the one-call form and the byte-by-byte form against the same values. The results are
// signed, so the constants are cast to keep the same bits.
TEST(Checksums, Crc32MatchesTheStandardVectors) {
  const std::pair<std::string, uint32_t> cases[] = {
      {"", 0},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const auto& [text, crc] : cases) {
    EXPECT_EQ(CRC32::GetCrc32(text), static_cast<int32_t>(crc)) << text;
    // The running value starts with all bits set and is inverted only once, after the last byte.
    // With no bytes at all, inverting -1 gives 0, the sum of the empty text.
    int32_t reg = -1;  // all ones
    for (char c : text) reg = CRC32::ComputeCrc32(reg, static_cast<uint8_t>(c));
    EXPECT_EQ(~reg, static_cast<int32_t>(crc)) << "table steps of " << text;
  }
}

// Summing a stream must give the same result as summing the whole text at once, while the copy
// receives every byte unchanged. The data runs through all byte values, including those that are
// negative as a char.
TEST(Checksums, StreamsAreSummedBlockByBlock) {
  std::string data(20000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  std::istringstream in(data);
  std::ostringstream copy;
  CRC32 crc;
  EXPECT_EQ(crc.GetCrc32AndCopy(in, &copy), CRC32::GetCrc32(data));
  EXPECT_EQ(crc.TotalBytesRead(), 20000);
  EXPECT_EQ(copy.str(), data);

  std::istringstream digits("123456789");
  // The limit counts bytes, not calls: asking for 16 yields 5, then 0, although the stream beneath
  // still holds "6789". The sum covers only the five bytes delivered.
  CrcCalculatorStream limited(digits, 5);
  char buf[16];
  EXPECT_EQ(limited.Read(buf, 0, 16), 5);
  EXPECT_EQ(limited.Read(buf, 0, 16), 0) << "the limit is reached";
  EXPECT_EQ(limited.Crc32(), CRC32::GetCrc32("12345"));
  EXPECT_EQ(limited.Length(), 5);
  EXPECT_EQ(limited.Position(), 5);
  std::ostringstream out;
  CrcCalculatorStream writer(out);
  // Offset 2 skips "xx", so nine characters are both written and summed, which gives the known sum
  // of "123456789".
  writer.Write("xx123456789", 2, 9);
  EXPECT_EQ(out.str(), "123456789");
  EXPECT_EQ(writer.Crc32(), static_cast<int32_t>(0xCBF43926u));
  // No limit was given, so there is no length to report, and a stream built on an output can only
  // be written.
  EXPECT_EQ(writer.Length(), std::nullopt);
  EXPECT_TRUE(writer.CanWrite());
  EXPECT_FALSE(writer.CanRead());
}

// Each helper takes its lock, runs the function and lets go again, passing on a result if there is
// one. The value set under the write lock must be seen by the read that follows.
TEST(Locks, FunctionsRunUnderTheLockAndReturnTheirResult) {
  std::shared_mutex lock;
  int value = 1;
  EXPECT_EQ(com::zorbel::vornaks::ReadWriteLockSlimExtend::PerformUsingReadLock(lock, [&] { return value; }), 1);
  com::zorbel::vornaks::ReadWriteLockSlimExtend::PerformUsingWriteLock(lock, [&] { value = 2; });
  EXPECT_EQ(com::zorbel::vornaks::ReadWriteLockSlimExtend::PerformUsingUpgradeableReadLock(lock, [&] { return value; }),
            2);
  // Exclusive ownership can be had only when no shared or exclusive holder is left, so one check
  // covers all three helpers.
  EXPECT_TRUE(lock.try_lock()) << "every mode left the lock";
  // A mutex must not be destroyed while it is held.
  lock.unlock();
}

}  // namespace
