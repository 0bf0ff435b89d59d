/*
 * Exercises the title screen as a player meets it: when a rating request or an interstitial is
 * due, how the intro ends, and what the buttons, panels, contact mail, leaderboard and language
 * list do. The two table-driven rule tests launch once and run their cases against the same live
 * game, so each case sets its flags, preferences and times before calling the TitleSc method
 * directly. The screen tests mostly tap objects by name, step the harness and read the status,
 * labels and active scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "TitleFixture.h"
#include "engine/audio/Audio.h"
#include "engine/platform/LocalLeaderboard.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/mobile/Review.h"
#include "story/ScriptData.h"

using namespace engine;

namespace {

struct ReviewRule : TitleFixture {
  // What the rating package remembers when a case begins: no request, one postponed, one refused,
  // or one whose dialog is still up.
  enum class Before { Never, AskedAgo, Refused, DialogOpen };
  // Records a request made `ago` seconds before now, answered (or left open) as given.
  void Prepare(Before before, int64_t ago) {
    // The cases share one data directory, so the stored record of the previous case is dropped
    // first; otherwise an old request or refusal could decide the next case.
    std::filesystem::remove(dir.path() + "/review.json");
    if (before == Before::Never) return;
    // The request is stamped from the fixture's clock, so winding it back and restoring it yields
    // a record of exactly the wanted age. For six hours, 1700000000 - 21600 stamps 1699978400.
    now = kNow - ago;
    ASSERT_TRUE(Review::RequestRating({}));
    now = kNow;
    // The dialog needs a step before its buttons can be tapped. DialogOpen taps neither of them,
    // which leaves the dialog up for the call under test.
    h->Step();
    if (before == Before::AskedAgo) Tap("ReviewPostpone");
    if (before == Before::Refused) Tap("ReviewRefuse");
    h->Step();
  }
};

TEST_F(ReviewRule, AReviewIsDueAfterSixHoursWithTheFlagOrMoreWinsThanTheRemoteCount) {
  Launch();
  WaitForMenu();
  const int64_t kSixHours = 6 * 3600;
  // The rows sit on both sides of each limit. Six wins pass and five do not, so the count of 5
  // must be exceeded, not just reached. An age of 21601 seconds passes while 21600 is refused,
  // even with the flag set. The flag therefore stands in for the wins but does not shorten the
  // wait.
  struct Case {
    const char* what;
    Before before;
    int64_t ago;
    bool flag;
    int winSum;
    bool requested;
    const char* log;
  } cases[] = {
      {"never asked, more wins", Before::Never, 0, false, 6, true, "Request rating"},
      {"never asked, as many wins as the remote count", Before::Never, 0, false, 5, false,
       "表示条件にあてはまりません"},
      {"never asked, the flag", Before::Never, 0, true, 0, true, "Request rating"},
      {"asked just over six hours ago", Before::AskedAgo, kSixHours + 1, false, 6, true, "Request rating"},
      {"asked exactly six hours ago", Before::AskedAgo, kSixHours, true, 6, false, "時間が経過していません"},
      {"asked an hour ago", Before::AskedAgo, 3600, true, 9, false, "時間が経過していません"},
      {"requests refused", Before::Refused, kSixHours * 10, true, 9, false,
       "CanRequestRatingではじかれました IsDisabled:True"},
      {"a dialog already open", Before::DialogOpen, kSixHours * 10, true, 9, false,
       "CanRequestRatingではじかれました IsDisabled:False"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare(c.before, c.ago);
    PlayerPrefs::SetInt("winCount_sum", c.winSum);
    TitleSc::reviewFlag = c.flag;
    // Cleared after Prepare, whose own request may log, so the checks below see only what
    // ShowRatingRequest writes.
    h->logs.clear();
    EXPECT_EQ(Title()->ShowRatingRequest(), c.requested);
    EXPECT_TRUE(h->HasLog(c.log));
    // The two sources of refusal log differently. When the title's own wins or time rule says no,
    // the general closing message follows; when the package refuses, only the CanRequestRating
    // line is expected.
    bool refusedByPackage = c.before == Before::Refused || c.before == Before::DialogOpen;
    EXPECT_EQ(h->HasLog("レビュー促進できずに終了"), !c.requested && !refusedByPackage);
    if (c.requested) {
      EXPECT_FALSE(TitleSc::reviewFlag) << "a request clears the flag";
      EXPECT_EQ(Review::LastRequestTime(), At(kNow));
      // The dialog's labels can be read only after a step has brought it on screen.
      h->Step();
      EXPECT_EQ(LabelText("ReviewDialog/Panel/Title"), ScriptDataSystemCV::Get("sys39"));
      // The message is broken into lines that fit the card.
      std::string message = LabelText("ReviewDialog/Panel/Rating/Message");
      std::replace(message.begin(), message.end(), '\n', ' ');
      EXPECT_EQ(message, ScriptDataSystemCV::Get("sys40"));
      // Closes the dialog this case opened, since one left up would make the package refuse the
      // next case.
      Tap("ReviewPostpone");
    } else {
      // A refusal leaves the flag as it was, so a request that was due by flag stays due.
      EXPECT_EQ(TitleSc::reviewFlag, c.flag);
    }
    // Here the dialog came from Prepare and not from the call, so the branch above did not close
    // it.
    if (c.before == Before::DialogOpen) Tap("ReviewPostpone");
    h->Step();
  }
}

struct InterstitialRule : TitleFixture {};

TEST_F(InterstitialRule, ShownWhenTheIntervalHasPassedOrForcedAndNeverAfterAPurchaseUnlessForced) {
  Launch();
  WaitForMenu();
  const DateTime kNever = DateTime::MinValue();
  // An advert is due when now is strictly later than the latest one plus the interval. With the
  // latest at kNow - 301 and an interval of 300 the sum is kNow - 1, so it shows; at kNow - 300
  // the sum equals kNow and it does not. Force overrides both the interval and the purchase.
  struct Case {
    const char* what;
    bool purchased, force;
    DateTime latest;
    int interval;
    bool shown;
    // Null where the case checks only the result and the state, not the message.
    const char* log;
  } cases[] = {
      {"first interstitial", false, false, kNever, 300, true,
       "TitleSc.ShowInterstitialAds: 2023-11-14 22:13:20 > 0001-01-01 00:05:00"},
      {"interval just passed", false, false, At(kNow - 301), 300, true, nullptr},
      {"interval not passed", false, false, At(kNow - 300), 300, false,
       "TitleSc.ShowInterstitialAds: 2023-11-14 22:13:20 > 2023-11-14 22:13:20"},
      {"interval not passed, forced", false, true, At(kNow - 10), 300, true, nullptr},
      {"advert removal bought", true, false, kNever, 300, false, "TitleSc.ShowInterstitialAds: has purchased"},
      {"advert removal bought, forced", true, true, At(kNow), 300, true, nullptr},
      // A negative remote interval cannot take the date below the earliest one.
      {"negative interval", false, false, kNever, -300, true,
       "TitleSc.ShowInterstitialAds: 2023-11-14 22:13:20 > 0001-01-01 00:00:00"},
      {"most negative interval", false, false, At(kNow), std::numeric_limits<int>::min(), true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written for both values, because the preference outlives a case and a purchase would
    // otherwise carry over to the next row.
    PlayerPrefs::SetInt("C_sv_00_rc", c.purchased ? 1 : 0);
    AdsManager::latestInterstitialTime = c.latest;
    TitleSc::TitleData().interstitialAdsInterval = c.interval;
    // Set in each case so that its clearing can be seen. A shown advert clears the flag and stamps
    // the current time; a refused one must leave both as they were.
    TitleSc::interstitialFlag = true;
    h->logs.clear();
    EXPECT_EQ(Title()->ShowInterstitialAds(c.force), c.shown);
    EXPECT_EQ(TitleSc::interstitialFlag, !c.shown);
    EXPECT_EQ(AdsManager::latestInterstitialTime, c.shown ? At(kNow) : c.latest);
    if (c.log) {
      EXPECT_TRUE(h->HasLog(c.log)) << c.log;
    }
  }
}

TEST_F(InterstitialRule, BackFromAGiveUpOneInterstitialAndNoneOnTheNextVisit) {
  // The flag is raised before StartUp loads, so the title finds it on arrival and shows the advert
  // without a direct call from the test.
  Launch("en", [] { TitleSc::interstitialFlag = true; });
  WaitForMenu();
  EXPECT_FALSE(TitleSc::interstitialFlag);
  EXPECT_EQ(AdsManager::latestInterstitialTime, At(kNow));
  // Moves the clock so that a second advert would be visible in the stamp: it would read kNow +
  // 3600 instead of kNow.
  now += 3600;
  SceneManager::LoadScene("TitleScene");
  // Lets the reload take place first. The old title is already in TitleLoop, so WaitForMenu could
  // otherwise be satisfied by it.
  h->Step(2);
  WaitForMenu();
  EXPECT_EQ(AdsManager::latestInterstitialTime, At(kNow)) << "no second interstitial";
}

TEST_F(InterstitialRule, ADueReviewTakesThePlaceOfTheInterstitial) {
  Launch("en", [] {
    TitleSc::interstitialFlag = true;
    // With no request on record, six wins are enough to make a review due, so both prompts compete
    // for the same visit.
    PlayerPrefs::SetInt("winCount_sum", 6);
  });
  WaitForMenu();
  EXPECT_TRUE(Review::dialogOpen());
  // The interstitial is put off, not used up: its flag stays raised and no time is stamped.
  EXPECT_TRUE(TitleSc::interstitialFlag);
  EXPECT_EQ(AdsManager::latestInterstitialTime, DateTime::MinValue());
}

struct TitleScreen : TitleFixture {};

TEST_F(TitleScreen, ATapDuringTheIntroJumpsToTheSteadyTitle) {
  Launch();
  TitleSc* t = Title();
  ASSERT_NE(t, nullptr);
  // Launch stops one step after the scene becomes active, so the intro is still running here.
  EXPECT_EQ(t->status, TitleStatus::TitleAnimeWait);
  EXPECT_EQ(t->TitleAnimator->GetCurrentAnimatorStateInfo(0).name, "TitleDemo");
  GameObject* menu = GameObject::Find("TitleCanvas/Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_LT(menu->transform()->localPosition.y, -100) << "the menu is still coming in";
  // Aimed at the world origin and not at a named button, as the tap has only to interrupt the
  // intro. Status, animator state and menu position are then checked with no step between, so the
  // jump must be complete when Tap returns.
  h->Tap({0, 0, 0});
  EXPECT_EQ(t->status, TitleStatus::TitleLoop);
  EXPECT_EQ(t->TitleAnimator->GetCurrentAnimatorStateInfo(0).name, "TitleFix");
  EXPECT_FLOAT_EQ(menu->transform()->localPosition.y, 0);
}

TEST_F(TitleScreen, TheIntroEndsByItself) {
  Launch();
  // The limit of 150 steps is half of what WaitForMenu allows, so this also bounds the length of
  // the intro.
  ASSERT_TRUE(h->StepUntil([this] { return Title()->status == TitleStatus::TitleLoop; }, 150));
  EXPECT_EQ(Title()->TitleAnimator->GetCurrentAnimatorStateInfo(0).name, "TitleFix");
}

TEST_F(TitleScreen, ALanguageChangeIsStoredAndReloadsTheTitleInThatLanguage) {
  Launch("en");
  WaitForMenu();
  // Drops the sounds of the start-up, so a se_tap found at the end can come only from the language
  // change.
  Audio::recorder()->ClearEvents();
  // A Ref turns false once its object is destroyed, which is how the test can tell a reloaded
  // scene from a title that merely changed its texts.
  Ref<TitleSc> before = Title();
  // Languages are numbered in the order of the language menu, counting from 0, so 3 is Simplified
  // Chinese.
  before->LanguageChenge(3);
  // The status and the stored preference change within the call, while the scene itself is
  // replaced in the next step.
  EXPECT_EQ(before->status, TitleStatus::NotStatus);
  EXPECT_EQ(PlayerPrefs::GetInt("LanguageData", -1), 3);
  h->Step();
  EXPECT_FALSE(before) << "the title scene was loaded again";
  ASSERT_NE(Title(), nullptr);
  EXPECT_EQ(State()->AppLanguage, 3);
  h->Step();
  auto* start = GameObject::Find("Start_BTN/Text")->GetComponent<Text>();
  EXPECT_EQ(start->text, "开始");
  // The font has to follow the language along with the text, on the button and on the logo alike.
  ASSERT_TRUE(start->font);
  EXPECT_EQ(start->font->name(), "NotoSansCJK-SC-Bold");
  EXPECT_EQ(GameObject::Find("Logo/TitleText")->GetComponent<Text>()->font->name(), "NotoSansCJK-SC-Bold");
  bool tapSound = false;
  for (auto& e : Audio::recorder()->plays()) tapSound |= e.clip == "se_tap";
  EXPECT_TRUE(tapSound);
}

TEST_F(TitleScreen, StartAndStoreFadeOutAndOpenTheirScenes) {
  struct Case {
    const char* button;
    const char* scene;
    int demoNo, score;
  } cases[] = {{"Start_BTN", "DemoMain", 0, 0}, {"Buy_BTN", "Store", 4, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Each button leaves the title scene, so every case needs a launch of its own.
    Launch();
    WaitForMenu();
    // Start values that differ from the results make each reset visible. Start_BTN takes 3, 2 and
    // 99 to 0, 0 and 0; Buy_BTN clears the stage count, sets DemoNo to 4 and keeps the score of
    // 99.
    State()->StageCount = 3, State()->DemoNo = 2, State()->Score = 99;
    Tap(c.button);
    EXPECT_NE(SceneManager::GetActiveScene().name, c.scene) << "the fade plays first";
    ASSERT_TRUE(h->StepUntil([&] { return SceneManager::GetActiveScene().name == c.scene; }, 120));
    EXPECT_EQ(State()->StageCount, 0);
    EXPECT_EQ(State()->DemoNo, c.demoNo);
    EXPECT_EQ(State()->Score, c.score);
  }
}

TEST_F(TitleScreen, PanelsOpenAndCloseFromTheMenu) {
  Launch();
  WaitForMenu();
  struct Case {
    // Object names tapped in order; status and panels are checked only after the last one.
    std::vector<const char*> taps;
    TitleStatus status;
    const char* shown;  // the panel left open, if any
  } cases[] = {
      {{"Help_BTN"}, TitleStatus::HelpStart, "HelpPanel"},
      {{"Help_BTN", "Start_BTN"}, TitleStatus::TitleLoop, nullptr},  // any press closes the help
      {{"SubMenu"}, TitleStatus::SubMenuStart, "SubMenuPanel"},
      {{"SubMenu", "Version"}, TitleStatus::TitleLoop, nullptr},  // a press on nothing closes it
      {{"SubMenu", "Language_BTN"}, TitleStatus::LaguageStart, "LanguagePanel"},
      {{"SubMenu", "Language_BTN", "LanguageTitle"}, TitleStatus::TitleLoop, nullptr},
      {{"SubMenu", "Tweet_BTN"}, TitleStatus::TitleLoop, nullptr},
      {{"Trophy_BTN"}, TitleStatus::TitleLoop, "LeaderboardScreen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taps.back());
    for (const char* name : c.taps) Tap(name);
    EXPECT_EQ(Title()->status, c.status);
    // All four panels are checked in each case, so opening the language panel must also have
    // hidden the submenu it was reached from.
    for (const char* panel : {"HelpPanel", "SubMenuPanel", "LanguagePanel", "LeaderboardScreen"})
      EXPECT_EQ(Shown(panel), c.shown && std::string(c.shown) == panel) << panel;
    // The leaderboard leaves the status at TitleLoop, so the status check on the next line would
    // not close it; it needs its own button.
    if (Shown("LeaderboardScreen")) Tap("LeaderboardClose");
    if (Title()->status != TitleStatus::TitleLoop) Tap("Version");  // a press on nothing closes a panel
    h->Step();
    ASSERT_EQ(Title()->status, TitleStatus::TitleLoop);
  }
  // Only the Tweet_BTN case may open a link, and only once; the list gathers the links of all the
  // cases.
  EXPECT_EQ(opened, std::vector<std::string>{"https://social.velmora.example/@velmora"});
}

TEST_F(TitleScreen, TheContactMailDescribesTheDeviceAndGoesToTheMailHandler) {
  // Made-up facts pin the encoding byte for byte, without a running game. A space becomes %20, a
  // line break %0A, a slash %2F, and Japanese text its UTF-8 bytes, so "Pixel 7" is sent as
  // Pixel%207.
  TitleSc::MailFacts facts{"Pixel 7", "Android OS 14 / API-34", "0.1.0", "Japanese", "0123456789abcdef", "A1B2C3D4"};
  EXPECT_EQ(
      TitleSc::MailLink("support@velmora.example", facts),
      "mailto:support@velmora.example?subject=Velmora%E3%80%80%E3%81%8A%E5%95%8F%E3%81%84%E5%90%88%E3%82%8F%E3%81%9B"
      "&body=%0A%0A---------%E4%BB%A5%E4%B8%8B%E3%81%AE%E5%86%85%E5%AE%B9%E3%81%AF%E3%81%9D%E3%81%AE%E3%81%BE%E3"
      "%81%BE%E3%81%A7---------%0A%0ADevice%20%20%20%3A%20Pixel%207%0AOS%20%20%20%20%20%20%20%3A%20Android%20OS%2014"
      "%20%2F%20API-34%0AVer%20%20%20%20%20%20%3A%200.1.0%0ALanguage%20%3A%20Japanese%0AUDID%20%20%20%20%20%3A%20012"
      "3456789abcdef%0APlayFabID%3A%20A1B2C3D4%0A");

  Launch("fr");
  WaitForMenu();
  Tap("SubMenu");
  Tap("Qes_BTN");
  EXPECT_EQ(Title()->status, TitleStatus::TitleLoop);
  EXPECT_FALSE(Shown("SubMenuPanel"));
  ASSERT_EQ(opened.size(), 1u);
  // The live link is compared with one built from the device's current facts, so this half holds
  // on any machine; the language is then checked apart, by its English name.
  EXPECT_EQ(opened[0], TitleSc::MailLink("support@velmora.example", TitleSc::CurrentMailFacts()));
  EXPECT_NE(opened[0].find("Language%20%3A%20French%0A"), std::string::npos);
  EXPECT_LE(opened[0].size(), UrlOpener::kMaxLength);
}

// The leaderboard is the game's card in the player's language, each score with its day.
TEST_F(TitleScreen, TheRankingButtonShowsTheScoreLeaderboard) {
  // The day shown depends on the time zone. kNow is 22:13 UTC, which is already 15 November in a
  // zone two hours ahead.
  engine::testing::ScopedTimeZone utc("UTC");
  struct Case {
    const char* language;
    const char* heading;
    const char* day;  // of kNow, 2023-11-14
    const char* close;
  } cases[] = {{"en", "Best scores", "14 Nov 2023", "Close"},
               {"ja", "ハイスコア", "2023/11/14", "閉じる"},
               {"fr", "Meilleurs scores", "14/11/2023", "Fermer"},
               {"ko", "최고 점수", "2023. 11. 14.", "닫기"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    h.reset();  // the last run's game ends (its cloud and its writers) before its files go
    // An emptied directory keeps the scores of an earlier language from adding rows to this one's
    // board.
    std::filesystem::remove_all(dir.path());
    Launch(c.language);
    Leaderboard::ReportScore(4200, "Score");
    // A score on another board, which must not turn up here; the missing second row below proves
    // that it does not.
    Leaderboard::ReportScore(10, "Other");
    WaitForMenu();
    Tap("Trophy_BTN");
    EXPECT_EQ(LabelText("LeaderboardScreen/Panel/Board"), c.heading);
    EXPECT_EQ(LabelText("LeaderboardScreen/Panel/Row1Score"), "4200");
    EXPECT_EQ(LabelText("LeaderboardScreen/Panel/Row1Date"), c.day);
    EXPECT_FALSE(Shown("LeaderboardScreen/Panel/Row2Score"));
    GameObject* close = GameObject::Find("LeaderboardClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->transform()->Find("Text")->gameObject()->GetComponent<Text>()->text, c.close);
  }
}

// Each language is named in its own words and letters, whatever language the title is in, and
// the one shown now is marked.
TEST_F(TitleScreen, TheLanguageMenuNamesEachLanguageInItself) {
  // The position in this list is the language's number, as used in the Lang_ object names below.
  const std::vector<std::string> names = {"日本語", "English", "繁體中文", "简体中文", "한국어", "Français"};
  for (const char* language : {"en", "ja", "fr", "zh-Hant"}) {
    SCOPED_TRACE(language);
    Launch(language);
    WaitForMenu();
    Tap("SubMenu");
    Tap("Language_BTN");
    h->Step();
    ASSERT_TRUE(Shown("LanguagePanel"));
    std::vector<std::string> shown;
    // Stays -1 if no button carries the pink sprite that marks the current language.
    int marked = -1;
    for (int n = 0; n < 6; ++n) {
      shown.push_back(LabelText("Lang_" + std::to_string(n) + "/Text"));
      auto* face = GameObject::Find("Lang_" + std::to_string(n))->GetComponent<Image>();
      if (face && face->sprite && face->sprite->name.find("pink") != std::string::npos) marked = n;
    }
    EXPECT_EQ(shown, names);
    EXPECT_EQ(marked, State()->LanguageColumn());
  }
}

}  // namespace
