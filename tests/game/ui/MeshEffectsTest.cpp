// The rainbow and gradation mesh effects: the colour table, the segment a vertex falls in, the
// direction, meshes without extent, and the blend as drawn.
#include <gtest/gtest.h>

#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/Text.h"
#include "ui/UIMeshEffects.h"

using namespace engine;

namespace {

const Color32 kRed{255, 0, 0}, kYellow{255, 255, 0}, kGreen{0, 255, 0}, kCyan{0, 255, 255}, kBlue{0, 0, 255},
    kMagenta{255, 0, 255};

// Compares in bytes, so small rounding differences in the float colours do not matter.
std::vector<Color32> Table(RainbowUIEffect& fx) {
  std::vector<Color32> out;
  for (const Color& c : fx.colors()) out.push_back(Color32::FromColor(c));
  return out;
}

// A strip of quads along a direction: one column of two vertices at each offset, the columns
// 100 units wide across the direction. The vertices start transparent grey.
VertexHelper Strip(const std::vector<float>& offsets, Vector2 along) {
  VertexHelper vh;
  // The direction turned by a quarter: {1, 0} gives {0, 1} and {0, 1} gives {-1, 0}. The direction
  // must have length 1 for the offsets to be true distances.
  Vector2 across{-along.y, along.x};
  auto at = [&](float o, float side) {
    return Vector3{along.x * o + across.x * side, along.y * o + across.y * side, 0};
  };
  // n offsets give n - 1 quads. Neighbours do not share vertices, so an inner offset has four of
  // them, which ColourAt expects to agree.
  for (size_t i = 0; i + 1 < offsets.size(); ++i) {
    UIVertex q[4];
    q[0].position = at(offsets[i], -50), q[1].position = at(offsets[i], 50);
    q[2].position = at(offsets[i + 1], 50), q[3].position = at(offsets[i + 1], -50);
    // Alpha 0 and a grey that the effects would not produce here make it visible whether a vertex
    // was painted and whether its old alpha survived.
    for (auto& v : q) v.color = {128, 128, 128, 0};
    vh.AddUIVertexQuad(q);
  }
  return vh;
}

// The colour of the vertices at an offset along the direction (all must agree).
Color32 ColourAt(const VertexHelper& vh, Vector2 along, float offset) {
  std::optional<Color32> found;
  for (const UIVertex& v : vh.vertices()) {
    // The dot product turns a position back into the offset Strip was given, whatever the side
    // across the direction. A small tolerance absorbs rounding.
    float o = v.position.x * along.x + v.position.y * along.y;
    if (std::abs(o - offset) > 0.01f) continue;
    if (found) {
      EXPECT_EQ(*found, v.color) << "vertices at offset " << offset;
    }
    found = v.color;
  }
  // A missing vertex is a failure in its own right; the default colour below only lets the test go
  // on.
  EXPECT_TRUE(found.has_value()) << "no vertex at offset " << offset;
  return found.value_or(Color32{});
}

TEST(RainbowUIEffect, ColourTableStartsAtTheHueAndClosesTheCircle) {
  struct Case {
    float startHue;
    int dividingLength;
    std::vector<Color32> table;
  } cases[] = {
      {0, 6, {kRed, kYellow, kGreen, kCyan, kBlue, kMagenta, kRed}},
      {0.25f, 4, {{128, 255, 0}, kCyan, {128, 0, 255}, kRed, {128, 255, 0}}},
      {1.25f, 4, {{128, 255, 0}, kCyan, {128, 0, 255}, kRed, {128, 255, 0}}},
      {-0.5f, 2, {kCyan, kRed, kCyan}},
  };
  // A dividing length of n gives n + 1 entries, the last repeating the first. Starting at 0.25
  // with length 4 the hues are 0.25, 0.5, 0.75, 1 and 1.25, that is lime, cyan, violet, red and
  // lime again. A start of -0.5 counts as 0.5, so it begins with cyan.
  for (auto& c : cases) {
    RainbowUIEffect fx;
    fx.startHue = c.startHue, fx.dividingLength = c.dividingLength;
    EXPECT_EQ(Table(fx), c.table) << "start hue " << c.startHue;
  }
  RainbowUIEffect whole, quarter;
  whole.startHue = 1.25f, quarter.startHue = 0.25f;
  EXPECT_EQ(whole.colors(), quarter.colors()) << "only the fraction of the start hue counts";
}

TEST(RainbowUIEffect, ColourTableIsCachedUntilItsSettingsChange) {
  RainbowUIEffect fx;
  (void)fx.colors();
  // Writing into the cache marks it: the black entry survives as long as the table is reused and
  // vanishes when it is rebuilt.
  fx._colors[3] = Color::black();  // a cached table is not rebuilt...
  EXPECT_EQ(Color32::FromColor(fx.colors()[3]), (Color32{0, 0, 0}));
  fx.dividingLength = 3;  // ...until its length no longer fits
  EXPECT_EQ(fx.colors().size(), 4u);
  // With three divisions entry 1 lies a third of the way round the circle, which is green.
  EXPECT_EQ(Color32::FromColor(fx.colors()[1]), kGreen);
  fx._colors[1] = Color::black();
  fx.startHue = 0.5f;  // or its first hue is no longer the start hue
  EXPECT_EQ(Color32::FromColor(fx.colors()[0]), kCyan);
  // Entry 1 is now at hue 0.5 + 1/3, magenta, and the black put there is gone, so the whole table
  // was rebuilt and not just its first entry.
  EXPECT_EQ(Color32::FromColor(fx.colors()[1]), kMagenta);
}

TEST(RainbowUIEffect, EachVertexTakesTheColourOfItsSegment) {
  struct Case {
    const char* name;
    float angle;
    Vector2 along;  // the direction the offsets below are measured on
    float first;    // offset of the first colour's edge
    float sign;     // +1 when the rainbow runs along `along`, -1 when against it
  } cases[] = {
      {"horizontal, left to right", 0, {1, 0}, -300, 1},
      {"vertical, bottom to top", 90, {0, 1}, -300, 1},
      {"reversed, right to left", 180, {1, 0}, 300, -1},
  };
  // Segment edges every 100 units (the table entries) and their midpoints (halfway blends).
  std::vector<float> offsets;
  // Thirteen columns from -300 to 300. With six segments over 600 units, even k falls on a segment
  // edge and odd k in the middle of a segment.
  for (int k = 0; k <= 12; ++k) offsets.push_back(-300 + 50.0f * k);
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    RainbowUIEffect fx;
    fx.angle = c.angle;
    VertexHelper vh = Strip(offsets, c.along);
    fx.ModifyMesh(vh);
    const std::vector<Color> table = fx.colors();
    for (int k = 0; k <= 6; ++k) {
      // For the reversed case the edges are counted from the right: edge 2 lies at 300 - 200 =
      // 100.
      float edge = c.first + c.sign * 100.0f * k;
      EXPECT_EQ(ColourAt(vh, c.along, edge), Color32::FromColor(table[size_t(k)])) << "edge " << k;
      // The seventh edge closes the last segment, so no middle follows it.
      if (k < 6) {
        EXPECT_EQ(ColourAt(vh, c.along, edge + c.sign * 50),
                  Color32::Lerp(Color32::FromColor(table[size_t(k)]), Color32::FromColor(table[size_t(k) + 1]), 0.5f))
            << "middle of segment " << k;
      }
    }
    for (const UIVertex& v : vh.vertices()) EXPECT_EQ(v.color.a, 255) << "the previous alpha is discarded";
    // Twelve quads come in with 4 vertices each, 48 in all, and leave as 72, because corners
    // shared by two triangles are written out for each.
    EXPECT_EQ(vh.currentVertCount(), 12 * 6) << "a triangle stream: three vertices per triangle";
  }
}

TEST(RainbowUIEffect, FarEdgeBeyondTheLastBoundaryIsLoggedAndTakesTheFirstSegment) {
  // 1.36999965 * 6 / 6 rounds below 1.36999965 in single precision: the far vertices lie past
  // the last boundary.
  engine::testing::Harness h;
  RainbowUIEffect fx;
  VertexHelper vh = Strip({0, 1.36999965f}, {1, 0});
  fx.ModifyMesh(vh);
  EXPECT_TRUE(h.HasLog("Error: dot: 1.36999"));
  EXPECT_EQ(ColourAt(vh, {1, 0}, 0), kRed);
  // Yellow is the second table entry. A vertex in the last segment would have ended on the closing
  // red, so this shows that the fallback to segment 0 was taken.
  EXPECT_EQ(ColourAt(vh, {1, 0}, 1.36999965f), kYellow) << "segment 0 at its far end";
}

TEST(MeshEffects, MeshesWithoutExtentAreLeftAsTheyWere) {
  struct Case {
    const char* name;
    VertexHelper mesh;
    float angle;
  } cases[] = {
      {"zero width along a horizontal direction", Strip({10, 10}, {1, 0}), 0},
      {"zero width on the pivot", Strip({0, 0}, {1, 0}), 0},
      {"no vertices", VertexHelper(), 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    RainbowUIEffect rainbow;
    rainbow.angle = c.angle;
    DirectionalGradation gradation;
    // A target of transparent black differs from the grey of the strip, so any blending would show
    // in the colours.
    gradation.color = {0, 0, 0, 0}, gradation.angle = c.angle;
    for (BaseMeshEffect* fx : {static_cast<BaseMeshEffect*>(&rainbow), static_cast<BaseMeshEffect*>(&gradation)}) {
      // A fresh copy for each effect, so the second does not start from what the first may have
      // changed.
      VertexHelper vh = c.mesh;
      fx->ModifyMesh(vh);
      // Must hold before the loop below indexes the vertices. An equal count also shows that the
      // quads were not turned into a triangle stream.
      ASSERT_EQ(vh.vertices().size(), c.mesh.vertices().size());
      EXPECT_EQ(vh.indices(), c.mesh.indices()) << "the mesh is not rebuilt";
      for (size_t i = 0; i < vh.vertices().size(); ++i) EXPECT_EQ(vh.vertices()[i].color, (Color32{128, 128, 128, 0}));
    }
  }
  RainbowUIEffect none;
  // This mesh does have an extent, so the zero dividing length alone must make the effect leave it
  // untouched.
  none.dividingLength = 0;
  VertexHelper vh = Strip({0, 100}, {1, 0});
  none.ModifyMesh(vh);
  EXPECT_EQ(vh.vertices()[0].color, (Color32{128, 128, 128, 0})) << "no segments: nothing to paint";
}

TEST(UIVerticesPool, SharesOneListUntilReclaimed) {
  auto a = UIVerticesPool::Get();
  // The five entries mark this list, so that the empty one further down can be told from it.
  a->resize(5);
  auto b = UIVerticesPool::Get();
  EXPECT_EQ(a, b);
  // Reclaim gives up the pool's own hold, but verticesBuffer still refers to the list without
  // owning it. While a and b keep the list alive, Get finds it there again.
  UIVerticesPool::Reclaim();
  EXPECT_EQ(UIVerticesPool::Get(), a) << "a list still in use stays the shared one";
  a.reset(), b.reset();
  // The Get call just above did not make the pool an owner again, or the list would outlive a and
  // b.
  EXPECT_TRUE(UIVerticesPool::verticesBuffer.expired()) << "nothing holds it: its memory is freed";
  EXPECT_TRUE(UIVerticesPool::Get()->empty()) << "a new list";
  EXPECT_EQ(UIVerticesPool::Get(), UIVerticesPool::Get()) << "kept between uses again";
}

TEST(DirectionalGradation, BlendsFromOwnColourToTheTarget) {
  struct Case {
    const char* name;
    Color32 own, target;
    float angle;
    Vector2 along;
    // Near, middle and far are the colours at offsets -200, 0 and 200. Halfway between 255 and 0
    // is 127.5, which is cut to 127, not rounded up.
    Color32 near, middle, far;
  } cases[] = {
      {"red to blue, left to right",
       {255, 0, 0, 255},
       {0, 0, 255, 255},
       0,
       {1, 0},
       {255, 0, 0, 255},
       {127, 0, 127, 255},
       {0, 0, 255, 255}},
      {"fade out towards the top",
       {255, 255, 255, 255},
       {255, 255, 255, 0},
       90,
       {0, 1},
       {255, 255, 255, 255},
       {255, 255, 255, 127},
       {255, 255, 255, 0}},
      {"against the direction",
       {0, 255, 0, 255},
       {0, 0, 0, 255},
       180,
       {-1, 0},
       {0, 255, 0, 255},
       {0, 127, 0, 255},
       {0, 0, 0, 255}},
  };
  // In the last case the offsets are measured along {-1, 0}, the way angle 180 points, so near is
  // at x = 200 and the blend still runs from own to target.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    VertexHelper vh = Strip({-200, 0, 200}, c.along);
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      UIVertex v;
      vh.PopulateUIVertex(v, i);
      v.color = c.own;
      // PopulateUIVertex fills a local vertex, so the new colour reaches the mesh only when it is
      // set back.
      vh.SetUIVertex(v, i);
    }
    DirectionalGradation fx;
    fx.color = c.target, fx.angle = c.angle;
    fx.ModifyMesh(vh);
    EXPECT_EQ(ColourAt(vh, c.along, -200), c.near);
    EXPECT_EQ(ColourAt(vh, c.along, 0), c.middle);
    EXPECT_EQ(ColourAt(vh, c.along, 200), c.far);
  }
}

class MeshEffectsDrawn : public UiTest {};

TEST_F(MeshEffectsDrawn, GradationShowsInTheFrame) {
  MakeImage("Backdrop", {0, 0}, {1080, 1920}, Color{0, 1, 0, 1});
  Image* bar = MakeImage("Bar", {0, 300}, {600, 200}, Color{1, 0, 0, 1});
  auto* across = bar->gameObject()->AddComponent<DirectionalGradation>();
  across->color = {0, 0, 255, 255};
  Image* column = MakeImage("Column", {0, -300}, {200, 600}, Color::white());
  auto* fade = column->gameObject()->AddComponent<DirectionalGradation>();
  // Only alpha differs from the white of the column, so the blend changes how much of the backdrop
  // shows and not the column's own colour.
  fade->color = {255, 255, 255, 0}, fade->angle = 90;
  h->Step();
  auto px = Frame();
  // Left to right: red into blue.
  Color32 left = At(*px, -290, 300), mid = At(*px, 0, 300), right = At(*px, 290, 300);
  EXPECT_GT(left.r, 240);
  EXPECT_LT(left.b, 15);
  EXPECT_NEAR(mid.r, 127, 8);
  EXPECT_NEAR(mid.b, 127, 8);
  EXPECT_LT(right.r, 15);
  EXPECT_GT(right.b, 240);
  EXPECT_LT(mid.g, 5) << "opaque: nothing of the backdrop shows";
  // Bottom to top: white fading into the green backdrop.
  Color32 bottom = At(*px, 0, -590), middle = At(*px, 0, -300), top = At(*px, 0, -10);
  EXPECT_GT(bottom.r, 240);
  // Half-transparent white over green halves red but leaves green full, since both layers have it
  // at 255.
  EXPECT_NEAR(middle.r, 127, 8);
  EXPECT_GT(middle.g, 245);
  EXPECT_LT(top.r, 15);
  EXPECT_GT(top.g, 245);
  EXPECT_EQ(At(*px, 0, 600), (Color32{0, 255, 0, 255})) << "outside the elements";
}

TEST_F(MeshEffectsDrawn, RainbowRunsAcrossATextLabel) {
  auto* label = Element("Rainbow", {0, 0}, {1000, 200})->AddComponent<Text>();
  label->text = "IIIIIIIIIIIIIIII";
  label->fontSize = 80;
  auto* fx = label->gameObject()->AddComponent<RainbowUIEffect>();
  h->Step();
  const auto& verts = label->mesh().vertices();
  ASSERT_FALSE(verts.empty());
  // A copy, not a reference: its position is still needed after the label has built its mesh
  // again.
  auto leftmost = verts.front();
  for (const UIVertex& v : verts)
    if (v.position.x < leftmost.position.x) leftmost = v;
  EXPECT_EQ(leftmost.color, kRed);
  int greenish = 0;
  // Looks for colours near pure green anywhere in the label, as the glyph vertices need not fall
  // exactly on a segment edge.
  for (const UIVertex& v : verts) greenish += v.color.g > 200 && v.color.r < 60;
  EXPECT_GT(greenish, 0) << "the middle of the label is green";
  fx->startHue = 0.5f;
  // The hue is a plain field, so changing it does not by itself rebuild the mesh; marking the
  // vertices dirty makes the next step run the effect again.
  fx->SetVerticesDirty();
  h->Step();
  // The text and its layout have not changed, so the leftmost vertices can be found by exactly the
  // same x. Their colour moves from red to cyan, half the circle on.
  for (const UIVertex& v : label->mesh().vertices())
    if (v.position.x == leftmost.position.x) {
      EXPECT_EQ(v.color, kCyan);
    }
}

}  // namespace
