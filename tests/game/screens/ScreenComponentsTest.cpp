/*
 * Tests small screen components alone on hand-made objects, then the logo components inside the
 * launched game. The first fixture publishes a state object and a font table through StartUp, and
 * the tests choose the language in that state before creating the labels under test. Objects are
 * put together between BeginBuild and EndBuild, so that a component's fields are set before it
 * starts working. The logo test uses the title fixture instead and steps whole scenes until they
 * hand over to the title.
 */
#include <gtest/gtest.h>

#include "TitleFixture.h"
#include "core/FadeControllor.h"
#include "engine/anim/Animation.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "scenes/Build.h"
#include "screens/FontAssetArray.h"
#include "screens/LogoSc.h"
#include "screens/SceneComponents.h"
#include "story/ScriptData.h"

using namespace engine;

namespace {

// A harness with a global state and a font table whose every entry is told apart: style s,
// language l has character spacing 10 s + l and the other spacings after it.
struct Components : ::testing::Test {
  engine::testing::Harness h;
  PublicValeSc* pv = nullptr;
  FontAssetArray* fonts = nullptr;
  // The face for each language index. The expectations read the same array, so table and checks
  // stay in agreement.
  const FontFace kFaces[7] = {FontFace::JP, FontFace::JP, FontFace::TC, FontFace::SC,
                              FontFace::KR, FontFace::JP, FontFace::JP};

  void SetUp() override {
    GameObject* state = GameObject::Create("PublicValue");
    pv = state->AddComponent<PublicValeSc>();
    StartUp::PV = state;
    GameObject* table = GameObject::Create("FontData");
    fonts = table->AddComponent<FontAssetArray>();
    for (int s = 0; s < FontAssetArray::kStyles; ++s) {
      auto* style = GameObject::Create("Style", table->transform())->AddComponent<FontDataArray>();
      fonts->FontAssetBase[static_cast<size_t>(s)] = style;
      for (int l = 0; l < FontDataArray::kLanguages; ++l) {
        // Style 2 in language 5 gives 25, 25.25, 25.5 and 25.75. Quarters are exact in a float, so
        // the tests can compare with plain equality.
        float base = static_cast<float>(10 * s + l);
        style->FontSet[static_cast<size_t>(l)] = {Font::Get(kFaces[l], s % 2 == 1), base, base + 0.25f, base + 0.5f,
                                                  base + 0.75f};
      }
    }
    StartUp::FtC = table;
  }
  // A label with a font chooser, after its first frame.
  Text* ChosenLabel(int style) {
    // Font_no is assigned after AddComponent, so the build bracket has to stay open until then;
    // otherwise the chooser could start with its default style.
    Engine::Current()->BeginBuild();
    Text* label = GameObject::Create("Label")->AddComponent<Text>();
    // No table entry has a negative spacing, so a label still at -1 was left alone.
    label->characterSpacing = -1;
    label->gameObject()->AddComponent<AutoFontSetting>()->Font_no = style;
    Engine::Current()->EndBuild();
    h.Step();
    return label;
  }
};

TEST_F(Components, AutoFontSettingTakesTheEntryOfItsStyleInTheCurrentLanguage) {
  struct Case {
    int style, language;
    int entryLanguage;  // -1: the label keeps its own font and spacing
  } cases[] = {
      {2, 5, 5},                                                 // style 2 in French
      {0, 0, 0},   {3, 4, 4},  {1, 2, 2}, {2, 3, 3}, {2, 9, 1},  // a stored language outside the table reads as English
      {-1, 1, -1}, {4, 1, -1},                                   // no such style
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " in " + std::to_string(c.language));
    pv->AppLanguage = c.language;
    Text* label = ChosenLabel(c.style);
    // For a style below or above the table, the label must keep its missing font and the -1
    // marker.
    if (c.entryLanguage < 0) {
      EXPECT_EQ(label->font, nullptr);
      EXPECT_EQ(label->characterSpacing, -1);
      continue;
    }
    // The language that was read counts here, not the stored one: style 2 with language 9 uses
    // entry 1, so the spacings start at 21.
    float base = static_cast<float>(10 * c.style + c.entryLanguage);
    ASSERT_TRUE(label->font);
    EXPECT_EQ(label->font, Font::Get(kFaces[c.entryLanguage], c.style % 2 == 1));
    EXPECT_EQ(label->characterSpacing, base);
    EXPECT_EQ(label->wordSpacing, base + 0.25f);
    EXPECT_EQ(label->lineSpacing, base + 0.5f);
    EXPECT_EQ(label->paragraphSpacing, base + 0.75f);
  }
}

TEST_F(Components, TheGamesFontTableGivesStyleTwoInFrenchItsBoldLatinSpacing) {
  scenes::RegisterAll();
  GameObject* table = Instantiate("FontData");
  // Replaces the fixture's numbered table and must come before the label is made, because the
  // label chooses its font in its first frame.
  StartUp::FtC = table;
  pv->AppLanguage = 5;
  Text* label = ChosenLabel(2);
  const FontAssetSet* entry = table->GetComponent<FontAssetArray>()->Entry(2, 5);
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(label->font);
  EXPECT_EQ(label->font->name(), "NotoSansCJK-JP-Bold");
  EXPECT_EQ(label->characterSpacing, entry->SpacingOpt_Character);
  EXPECT_EQ(label->wordSpacing, entry->SpacingOpt_Word);
  EXPECT_GT(label->wordSpacing, 0) << "Latin headings space their words";
  // A gap anywhere in the game's table would leave some style without a font in some language.
  for (int s = 0; s < FontAssetArray::kStyles; ++s)
    for (int l = 0; l < FontDataArray::kLanguages; ++l)
      EXPECT_TRUE(table->GetComponent<FontAssetArray>()->Entry(s, l)->FontAssetData) << s << "/" << l;
}

TEST_F(Components, IgnoreTouchLetsATapReachTheButtonBehindIt) {
  // Both objects are centred on the tap and Front is created later, so it lies on top. As a plain
  // Button it takes the tap; as IgnoreTouch it lets Behind be both selected and clicked.
  struct Case {
    bool frontIgnores;
    const char* selected;
  } cases[] = {{true, "Behind"}, {false, "Front"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    GameObject* canvas = scenes::MakeCanvas("Canvas" + std::string(c.selected));
    Button* behind = scenes::MakeButton(canvas->transform(), "Behind", "Behind", "", {0, 0}, {400, 400});
    Image* frontImage = scenes::MakeImage(canvas->transform(), "Front", {0, 0}, {300, 300}, Color::white());
    Button* front = c.frontIgnores ? frontImage->gameObject()->AddComponent<IgnoreTouch>()
                                   : frontImage->gameObject()->AddComponent<Button>();
    int behindClicks = 0, frontClicks = 0;
    behind->onClick.Connect([&] { ++behindClicks; });
    front->onClick.Connect([&] { ++frontClicks; });
    h.Step();
    h.Tap({0, 0, 0});
    GameObject* selected = EventSystem::current()->currentSelectedGameObject();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->name, c.selected);
    EXPECT_EQ(behindClicks, c.frontIgnores ? 1 : 0);
    EXPECT_EQ(frontClicks, c.frontIgnores ? 0 : 1);
    // The canvas goes before the next case, so its buttons can't receive the next tap at the same
    // spot.
    Destroy(canvas);
    h.Step();
  }
}

TEST_F(Components, StoreLabelsShowTheKeysTextOrKeepTheirOwnAndPricesFollowTheStore) {
  ScriptDataSystemCV::Init();
  pv->AppLanguage = 4;
  struct Case {
    const char* key;
    // The first row's text is only a starting value; the loop below replaces it with the text of
    // the row whose ID is sys20, in language 4.
    std::string want;
  } cases[] = {{"sys20", ScriptDataSystemCV::ScData[0].ScriptBody[4]}, {"no-such-key", "as placed"}};
  for (auto& row : ScriptDataSystemCV::ScData)
    if (row.ScriptID_Name == "sys20") cases[0].want = row.ScriptBody[4];
  for (const Case& c : cases) {
    Engine::Current()->BeginBuild();
    Text* key = GameObject::Create("TitleId")->AddComponent<Text>();
    key->text = c.key;
    Text* label = GameObject::Create("Label")->AddComponent<Text>();
    label->text = "as placed";
    label->gameObject()->AddComponent<StoreStringSet>()->TitleId = key;
    Engine::Current()->EndBuild();
    h.Step();
    EXPECT_EQ(label->text, c.want) << c.key;
    // The key is taken over even when no text belongs to it.
    EXPECT_EQ(label->gameObject()->GetComponent<StoreStringSet>()->ID_Name, c.key);
  }

  Engine::Current()->BeginBuild();
  Text* price = GameObject::Create("PriceId")->AddComponent<Text>();
  price->text = "¥120";
  Text* shown = GameObject::Create("Price")->AddComponent<Text>();
  shown->gameObject()->AddComponent<PriceStringSet>()->PriceId = price;
  Engine::Current()->EndBuild();
  h.Step();
  EXPECT_EQ(shown->text, "¥120");
  // Changed after the first copy, so a component that read the price only once would fail here.
  price->text = "$0.99";
  h.Step();
  EXPECT_EQ(shown->text, "$0.99");
}

TEST_F(Components, FrameRateSettingSetsTheRateWhenItsObjectIsCreated) {
  struct Case {
    int count;  // 0: left at its default
    int want;
  } cases[] = {{0, 20}, {60, 60}, {30, 30}};
  for (const Case& c : cases) {
    // A rate no case expects, so neither the starting value nor the result of the case before can
    // pass the check.
    Time::targetFrameRate = 1;
    Engine::Current()->BeginBuild();
    auto* setting = GameObject::Create("Rate")->AddComponent<FrameRateSetting>();
    // Set after AddComponent but before EndBuild, and still honoured: the rate is applied when the
    // build ends, without waiting for a frame.
    if (c.count) setting->FrameRateCount = c.count;
    Engine::Current()->EndBuild();
    EXPECT_EQ(Time::targetFrameRate, c.want) << "before the first frame";
  }
}

struct Logos : TitleFixture {};

// Both logo components open the title when their animation passes its end; only LogoSc arrives
// with the fade and stops its animation.
TEST_F(Logos, LogoScenesOpenTheTitleWhenTheirAnimationEnds) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "TestLogoClip";
  // Half a second long, so the title is due soon after normalized time 1. The clip and controller
  // are registered first because the scenes below look the controller up by name.
  clip->length = 0.5f;
  AnimationLibrary::AddClip(clip);
  auto controller = std::make_shared<AnimatorController>();
  controller->name = "TestLogo";
  controller->layers.push_back({"Base", "TestLogoClip", {{"TestLogoClip", clip, 1}}});
  AnimationLibrary::AddController(controller);
  SceneManager::Register("TestLogoSc", [] {
    GameObject* logo = GameObject::Create("Logo");
    // The animator sits on a child, as the logo components and the search further down look for it
    // below the Logo object.
    GameObject::Create("Art", logo->transform())->AddComponent<Animator>()->controller =
        AnimationLibrary::Controller("TestLogo");
    logo->AddComponent<LogoSc>();
  });
  SceneManager::Register("TestLogoQ7Sc", [] {
    GameObject* logo = GameObject::Create("Logo");
    GameObject::Create("Art", logo->transform())->AddComponent<Animator>()->controller =
        AnimationLibrary::Controller("TestLogo");
    logo->AddComponent<LogoQ7Sc>();
  });
  struct Case {
    const char* scene;
    bool fades;
  } cases[] = {{"TestLogoSc", true}, {"TestLogoQ7Sc", false}, {"LogoScene", true}};
  // The loop needs the running game: it plays states on the fade object held by StartUp and
  // expects the title to open.
  Launch();
  WaitForMenu();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    auto* fade = StartUp::FSc->GetComponent<Animator>();
    fade->Play("FadeOut", 0, 5);  // a finished fade-out, to see whether the scene plays the arrival
    SceneManager::LoadScene(c.scene);
    h->Step(2);
    ASSERT_EQ(SceneManager::GetActiveScene().name, c.scene);
    EXPECT_EQ(fade->GetCurrentAnimatorStateInfo(0).name, c.fades ? "FadeArrive" : "FadeOut");
    // Held as a Ref and tested before each read, since the animator belongs to a scene that is
    // about to be replaced.
    Ref<Animator> art = GameObject::Find("Logo")->GetComponentInChildren<Animator>();
    int frames = 0;
    // The limit of 600 frames turns a logo that never leaves into a failed scene check instead of
    // an endless loop.
    while (SceneManager::GetActiveScene().name == c.scene && frames < 600) {
      // Read before the step, because that step may load the title and take the animator away. On
      // leaving, t is thus the last time seen in the logo scene and must already be past 1.
      float t = art ? art->GetCurrentAnimatorStateInfo(0).normalizedTime : 0;
      h->Step();
      ++frames;
      if (SceneManager::GetActiveScene().name != c.scene) {
        EXPECT_GT(t, 1.0f) << "left only after the end of the animation";
      }
    }
    EXPECT_EQ(SceneManager::GetActiveScene().name, "TitleScene");
    h->Step(2);  // the title starts
  }
}

}  // namespace
