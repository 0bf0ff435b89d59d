// The phone's own screens drawn through a dialog skin: the purchase sheet, the leaderboard and
// the share notice ask the skin for their card, labels, buttons and words (the game's look and
// language), keep their object names whatever the skin, and fall back to the plain look and the
// English words for every hook left empty. The share notice also says where the picture went and
// opens its folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/platform/LocalLeaderboard.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/iap/InAppPurchasing.h"
#include "engine/platform/mobile/Dialog.h"
#include "engine/platform/mobile/Leaderboard.h"
#include "engine/platform/mobile/MobileServices.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// The skin, the address handler and the state of MobileServices are static, so they are set and
// cleared around each test.
struct DialogSkinTest : ::testing::Test {
  engine::testing::Harness h;
  std::vector<std::string> made;  // what the skin was asked for, in order
  // Filled by the handler that SetUp installs, in the order the addresses were to be opened.
  std::vector<std::string> opened;

  void SetUp() override {
    MobileServices::Reset();
    UrlOpener::SetHandler([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    // The hooks and the handler capture this fixture, so they have to be gone before it is
    // destroyed.
    ServiceDialog::SetSkin({});
    UrlOpener::SetHandler(nullptr);
    MobileServices::Reset();
  }
  // A skin that draws plain parts and records each request; its words are "<word>!".
  void UseRecordingSkin() {
    DialogSkin skin;
    // The panel has to carry the name it was asked for and hold the heading as a child, because
    // the tests find labels by paths such as "IapDialog/Panel/IapHeading".
    skin.card = [this](Transform* parent, const DialogCard& c) {
      made.push_back("card " + c.name + " " + std::to_string(static_cast<int>(c.kind)) + " " + c.heading);
      GameObject* card = ServiceDialog::MakePanel(parent, c.name, c.position, c.size);
      ServiceDialog::MakeLabel(card->transform(), c.headingName, c.heading, {0, 0}, {100, 50}, 40, nullptr);
      return card;
    };
    skin.label = [this](Transform* parent, const std::string& name, const std::string& text, Vector2 at, Vector2 size,
                        float fontSize, DialogLabelRole role) {
      // The role is recorded as its number, as in "label IapPrice 1".
      made.push_back("label " + name + " " + std::to_string(static_cast<int>(role)));
      return ServiceDialog::MakeLabel(parent, name, text, at, size, fontSize, nullptr);
    };
    skin.button = [this](Transform* parent, const std::string& name, const std::string& caption, Vector2 at,
                         Vector2 size, DialogButtonRole role, std::function<void()> onClick) {
      made.push_back("button " + name + " " + std::to_string(static_cast<int>(role)));
      // The click action has to be passed on to the button, or a press would do nothing.
      return ServiceDialog::MakeButton(parent, name, caption, at, size, nullptr, std::move(onClick));
    };
    // The enum's number followed by the subject gives each word a distinct text without tying the
    // tests to any wording.
    skin.word = [](DialogWord word, const std::string& subject) {
      if (word == DialogWord::LeaderboardEmpty) return std::string();  // the plain word
      return std::to_string(static_cast<int>(word)) + "!" + subject;
    };
    skin.date = [](const DateTime&) { return std::string("the day"); };
    // Selects the "fr" title of the product in the purchase test.
    skin.language = [] { return std::string("fr"); };
    ServiceDialog::SetSkin(std::move(skin));
  }
  static std::string Caption(const std::string& button) {
    GameObject* go = GameObject::Find(button);
    Transform* text = go ? go->transform()->Find("Text") : nullptr;
    return text ? text->gameObject()->GetComponent<Text>()->text : "<none>";
  }
  static std::string LabelText(const std::string& path) {
    GameObject* go = GameObject::Find(path);
    Text* t = go ? go->GetComponent<Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // Builds the same text as the skin's word hook; the two must change together.
  static std::string Word(DialogWord w, const std::string& subject = "") {
    return std::to_string(static_cast<int>(w)) + "!" + subject;
  }
};

TEST_F(DialogSkinTest, ThePurchaseSheetIsDrawnAndWordedByTheSkinInThePlayersLanguage) {
  // Without a skin the sheet shows the plain title "Tea" and not the "en" text, so the two cases
  // can be told apart.
  iap::Catalog::Add({"p.tea", "Tea", "¥120", {{"en", "A cup of tea"}, {"fr", "Une tasse de thé"}, {"ja", "お茶"}}});
  // The skinned case leaves heading, ok and cancel empty because its expected texts come from
  // Word. The plain case has to run first: a skin stays set until TearDown.
  struct Case {
    bool skinned;
    const char* heading;
    const char* title;
    const char* ok;
    const char* cancel;
  } cases[] = {
      {false, "Confirm your purchase", "Tea", "Buy", "Cancel"},
      {true, "", "Une tasse de thé", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skinned ? "skinned" : "plain");
    made.clear();
    if (c.skinned) UseRecordingSkin();
    bool cancelled = false;
    iap::Purchasing::Purchase(
        "p.tea", [](const iap::Product&) {},
        [&cancelled](const std::string&, iap::PurchaseFailureReason r) {
          // Only a cancellation by the user counts; a purchase that failed for another reason
          // leaves the flag false.
          cancelled = r == iap::PurchaseFailureReason::UserCancelled;
        });
    h.Step();
    ASSERT_NE(GameObject::Find("IapDialog"), nullptr);
    EXPECT_EQ(LabelText("IapDialog/Panel/IapHeading"), c.skinned ? Word(DialogWord::PurchaseHeading) : c.heading);
    EXPECT_EQ(LabelText("IapDialog/Panel/IapTitle"), c.title);
    EXPECT_EQ(LabelText("IapDialog/Panel/IapPrice"), "¥120");
    EXPECT_EQ(Caption("IapOK"), c.skinned ? Word(DialogWord::PurchaseConfirm) : c.ok);
    EXPECT_EQ(Caption("IapCancel"), c.skinned ? Word(DialogWord::Cancel) : c.cancel);
    if (c.skinned) {
      // The whole list is compared, so the order of the requests matters too. The heading has no
      // label entry, because the card hook draws it itself.
      EXPECT_EQ(made, (std::vector<std::string>{"card Panel 0 " + Word(DialogWord::PurchaseHeading), "label IapTitle 0",
                                                "label IapPrice 1", "button IapOK 0", "button IapCancel 1"}));
    }
    // The back key cancels it.
    Input::FeedKeyDown(KeyCode::Escape);
    h.Step(2);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(GameObject::Find("IapDialog"), nullptr);
  }
}

TEST_F(DialogSkinTest, TheLeaderboardAsksTheSkinForItsHeadingDatesAndEmptyText) {
  UseRecordingSkin();
  LeaderboardScreen::Show("Score");
  h.Step();
  EXPECT_EQ(LabelText("LeaderboardScreen/Panel/Board"), Word(DialogWord::LeaderboardHeading, "Score"));
  EXPECT_EQ(LabelText("LeaderboardScreen/Panel/Empty"), "No scores yet") << "an empty answer is the plain word";
  EXPECT_EQ(Caption("LeaderboardClose"), Word(DialogWord::Close));
  Leaderboard::ReportScore(42, "Score");
  // Shown again without closing the first screen, which must bring in the score just reported.
  LeaderboardScreen::Show("Score");
  h.Step();
  EXPECT_EQ(LabelText("LeaderboardScreen/Panel/Row1Score"), "42");
  // The text comes from the skin's date hook, so the result does not depend on the day the test
  // runs.
  EXPECT_EQ(LabelText("LeaderboardScreen/Panel/Row1Date"), "the day");
  // Searched for one by one, since the list also holds the requests of the first Show.
  EXPECT_NE(std::find(made.begin(), made.end(), "label Row1Score 1"), made.end());
  EXPECT_NE(std::find(made.begin(), made.end(), "label Row1Date 2"), made.end());
  EXPECT_NE(std::find(made.begin(), made.end(), "button LeaderboardClose 1"), made.end());
}

TEST_F(DialogSkinTest, AShareSaysWhereThePictureWentOffersItsFolderAndGoesByItself) {
  UseRecordingSkin();
  std::string picture = Application::persistentDataPath() + "/share/image.png";
  std::filesystem::create_directories(Application::persistentDataPath() + "/share");
  ASSERT_TRUE(MobileServices::ShareImage(picture, "hello", ""));
  h.Step();
  ASSERT_TRUE(MobileServices::noticeShown());
  EXPECT_EQ(LabelText("ShareNotice/Panel/ShareHeading"), Word(DialogWord::ShareSaved));
  // Made absolute and normalised, to match the form in which the notice shows the place.
  std::string absolute = std::filesystem::absolute(picture).lexically_normal().string();
  EXPECT_EQ(LabelText("ShareNotice/Panel/SharePlace"), absolute) << "the data directory is not under the home folder";
  EXPECT_EQ(Caption("ShareOpenFolder"), Word(DialogWord::ShareOpenFolder));
  // The notice takes no press beside its card: it has no backdrop.
  EXPECT_EQ(GameObject::Find("ShareNotice/Backdrop"), nullptr);

  GameObject* open = GameObject::Find("ShareOpenFolder");
  ASSERT_NE(open, nullptr);
  // The press goes through the input at the button's position, so the button must also be
  // reachable on screen.
  h.Tap(open->transform()->position());
  // The link is to the folder that holds the picture, not to the picture.
  EXPECT_EQ(opened,
            (std::vector<std::string>{UrlOpener::FileLink(std::filesystem::path(absolute).parent_path().string())}));
  EXPECT_TRUE(MobileServices::noticeShown()) << "opening the folder leaves the notice";

  // At 60 frames a second, a notice of 5 seconds would take 302 frames here, two of them to spare.
  h.Step(static_cast<int>(MobileServices::kNoticeSeconds * 60) + 2);
  EXPECT_FALSE(MobileServices::noticeShown()) << "it goes by itself";
  EXPECT_EQ(GameObject::Find("ShareNotice"), nullptr);

  // A share without a picture says so, has nothing to open, and the back key closes it.
  ASSERT_TRUE(MobileServices::ShareImage("", "hello", ""));
  h.Step();
  EXPECT_EQ(LabelText("ShareNotice/Panel/ShareHeading"), Word(DialogWord::ShareNoPicture));
  // Without a picture there is no folder to offer, so the button is left out altogether.
  EXPECT_EQ(GameObject::Find("ShareOpenFolder"), nullptr);
  Input::FeedKeyDown(KeyCode::Escape);
  h.Step(2);
  EXPECT_FALSE(MobileServices::noticeShown());
}

TEST_F(DialogSkinTest, APlaceUnderTheHomeFolderIsShownFromTheTilde) {
  const char* home = std::getenv("HOME");
  // Copied before HOME is changed, because setenv may invalidate the pointer that getenv returned.
  std::string oldHome = home ? home : "";
  // The data directory itself plays the home folder, so the part of the path before
  // "/share/image.png" shrinks to "~".
  setenv("HOME", Application::persistentDataPath().c_str(), 1);
  ASSERT_TRUE(MobileServices::ShareImage(Application::persistentDataPath() + "/share/image.png", "hello", ""));
  h.Step();
  EXPECT_EQ(LabelText("ShareNotice/Panel/SharePlace"), "~/share/image.png");
  // The old pointer is only tested for null here, not read. A variable that was not set before is
  // removed again, since an empty HOME is not the same as none.
  if (home)
    setenv("HOME", oldHome.c_str(), 1);
  else
    unsetenv("HOME");
}

}  // namespace
