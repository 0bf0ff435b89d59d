// The title banner's shaded name and twinkling star, in the running game.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Engine.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"
#include "scenes/Scenes.h"
#include "ui/FlipAnimation.h"
#include "ui/UIMeshEffects.h"

using namespace engine;

namespace {

// Starts the game from its StartUp scene, steps until the title scene is active, then checks the
// title text's vertex colours and the star's sprites as frames pass. The data directory is
// declared before the harness, so it outlives it.
TEST(TitleEffects, NameIsShadedAndTheStarTwinkles) {
  scenes::RegisterAll();
  engine::testing::TempDir dir;
  engine::testing::Harness h(engine::testing::Harness::Options{.dataDir = dir.path()});
  h.Load("StartUp");
  ASSERT_TRUE(h.StepUntil([] { return SceneManager::GetActiveScene().name == "TitleScene"; }, 600));
  h.Step();

  GameObject* name = GameObject::Find("TitleText");
  ASSERT_TRUE(name);
  ASSERT_TRUE(name->GetComponent<DirectionalGradation>());
  const auto& verts = name->GetComponent<Text>()->mesh().vertices();
  ASSERT_FALSE(verts.empty());
  // Searches by height, so the check does not depend on the order in which the text mesh lists its
  // vertices.
  UIVertex top = verts.front(), bottom = verts.front();
  for (const UIVertex& v : verts) {
    if (v.position.y > top.position.y) top = v;
    if (v.position.y < bottom.position.y) bottom = v;
  }
  EXPECT_EQ(top.color, (Color32{255, 255, 255, 255})) << "white at the top";
  EXPECT_LT(bottom.color.b, 120) << "gold at the bottom";

  GameObject* star = GameObject::Find("Twinkle");
  ASSERT_TRUE(star);
  auto* flip = star->GetComponent<FlipAnimImage>();
  ASSERT_TRUE(flip);
  // A set drops repeats, so the check needs all four sprites within 60 frames, in whatever order
  // and for however long each shows.
  std::set<std::string> shown;
  for (int frame = 0; frame < 60; ++frame) {
    h.Step();
    if (auto s = star->GetComponent<Image>()->sprite) shown.insert(s->name);
  }
  EXPECT_EQ(shown, (std::set<std::string>{"twinkle_0", "twinkle_1", "twinkle_2", "twinkle_3"}));
}

}  // namespace
