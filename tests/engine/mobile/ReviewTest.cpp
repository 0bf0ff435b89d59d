/*
 * Drives the rating dialog from request to answer and checks what is recorded in review.json. The
 * fixture pins the clock to one instant and collects opened links and given answers in two
 * vectors. A test requests the dialog, steps a frame, taps buttons by name or feeds Escape, then
 * compares the vectors and the kept state. The tests that call Start again rely on the clock, the
 * link handler and the listener outlasting a restart, as they are set once in SetUp.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/mobile/Review.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"

using namespace engine;
using engine::Review;
using engine::ReviewAnswer;

namespace {

DateTime At(int64_t unixSeconds) { return DateTime::FromUnixMicros(unixSeconds * 1000000); }

// Filled by position, so the order must follow the struct. The tests expect the third text after
// one or three stars and the fourth after four or five.
ReviewDialogContent Content() {
  return {"Enjoying it?", "Do you like it?", "Tell us more.", "Rate us!", "Later", "Never",
          "Rate",         "Cancel",          "Feedback",      nullptr};
}

struct ReviewFixture : ::testing::Test {
  engine::testing::TempDir dir;
  std::unique_ptr<engine::testing::Harness> h;
  std::vector<std::string> opened;
  std::vector<ReviewAnswer> answers;

  void SetUp() override {
    Start();
    DateTime::SetClock([] { return At(1700000000); });
    // Takes the links in place of a real opener, so a test can compare what was opened and no
    // browser starts.
    UrlOpener::SetHandler([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    Review::SetStorePage("https://store.example/app");
    Review::SetFeedbackPage("mailto:support@velmora.example");
    Review::SetAnswerListener([this](ReviewAnswer a) { answers.push_back(a); });
  }
  // The handler and the listener hold this fixture's address and are static, so they must be
  // cleared before it is destroyed. The harness ends first, while both still point to a live
  // object.
  void TearDown() override {
    h.reset();
    DateTime::SetClock(nullptr);
    UrlOpener::SetHandler(nullptr);
    Review::SetAnswerListener(nullptr);
  }
  // A new run on the same data directory.
  void Start() {
    h.reset();
    h = std::make_unique<engine::testing::Harness>(engine::testing::Harness::Options{.dataDir = dir.path()});
  }
  // ASSERT returns only from this helper: when the object is missing, the failure is recorded and
  // the calling test goes on.
  void Tap(const std::string& name) {
    GameObject* go = GameObject::Find(name);
    ASSERT_NE(go, nullptr) << name;
    h->Tap(go->transform()->position());
  }
  std::string LabelText(const std::string& name) {
    GameObject* go = GameObject::Find(name);
    Text* t = go ? go->GetComponent<Text>() : nullptr;
    return t ? t->text : "<none>";
  }
};

TEST_F(ReviewFixture, ARequestShowsTheTextsAndRecordsItsTime) {
  EXPECT_TRUE(Review::CanRequestRating());
  EXPECT_FALSE(Review::IsDisabled());
  // MinValue is how a store that has never asked reports its time.
  EXPECT_EQ(Review::LastRequestTime(), DateTime::MinValue());

  ASSERT_TRUE(Review::RequestRating(Content()));
  h->Step();
  EXPECT_TRUE(Review::dialogOpen());
  EXPECT_EQ(LabelText("Title"), "Enjoying it?");
  EXPECT_EQ(LabelText("Message"), "Do you like it?");
  // The button's words sit on a child named Text, so the lookup goes through the button's
  // transform.
  EXPECT_EQ(GameObject::Find("ReviewPostpone")->transform()->Find("Text")->gameObject()->GetComponent<Text>()->text,
            "Later");
  EXPECT_EQ(Review::LastRequestTime(), At(1700000000));
  EXPECT_FALSE(Review::CanRequestRating()) << "one dialog at a time";
  EXPECT_FALSE(Review::RequestRating(Content()));

  Start();  // the time is kept in the data directory
  EXPECT_EQ(Review::LastRequestTime(), At(1700000000));
  // The clock still shows the time of the first request, so an earlier request does not by itself
  // hold back the next one; only the open dialog did.
  EXPECT_TRUE(Review::CanRequestRating());
}

// Walks through the answers on both pages. Rating and refusing end later requests, while
// postponing, cancelling and giving feedback leave them possible. Only rating and feedback open a
// link.
TEST_F(ReviewFixture, EachWayOutOfTheDialog) {
  struct Case {
    const char* star;  // null: answer on the first page
    const char* reply;
    const char* button;
    ReviewAnswer answer;
    bool disabled;
    const char* opens;
  } cases[] = {
      {nullptr, nullptr, "ReviewPostpone", ReviewAnswer::Postponed, false, nullptr},
      {nullptr, nullptr, "ReviewRefuse", ReviewAnswer::Refused, true, nullptr},
      {"ReviewStar5", "Rate us!", "ReviewRate", ReviewAnswer::Rated, true, "https://store.example/app"},
      {"ReviewStar4", "Rate us!", "ReviewCancel", ReviewAnswer::Cancelled, false, nullptr},
      {"ReviewStar3", "Tell us more.", "ReviewFeedback", ReviewAnswer::Feedback, false,
       "mailto:support@velmora.example"},
      {"ReviewStar1", "Tell us more.", "ReviewCancel", ReviewAnswer::Cancelled, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.star ? c.star : "") + " " + c.button);
    // Without this the disabled state would carry over: after the ReviewRefuse case, the request
    // of the ReviewStar5 case would be turned down.
    std::filesystem::remove(dir.path() + "/review.json");
    Start();
    opened.clear();
    answers.clear();
    ASSERT_TRUE(Review::RequestRating(Content()));
    h->Step();
    if (c.star) {
      Tap(c.star);
      EXPECT_EQ(LabelText("ReplyMessage"), c.reply);
      EXPECT_EQ(GameObject::Find("ReviewPostpone"), nullptr) << "the first page is gone";
    }
    Tap(c.button);
    h->Step();
    EXPECT_FALSE(Review::dialogOpen());
    EXPECT_EQ(GameObject::Find("ReviewDialog"), nullptr);
    // Exactly one answer per dialog; the assert also guards the index below.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], c.answer);
    EXPECT_EQ(Review::IsDisabled(), c.disabled);
    EXPECT_EQ(Review::CanRequestRating(), !c.disabled);
    // Compares the whole list, so a case with no link also fails if something was opened.
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.opens} : std::vector<std::string>{});
  }
}

// The back key leaves each page by its way out: "later" on the rating page, cancel on a reply.
TEST_F(ReviewFixture, TheBackKeyLeavesEachPageByItsWayOut) {
  // The null star stays on the first page; the other two cover both replies, as five stars and two
  // stars lead to different ones.
  const std::pair<const char*, ReviewAnswer> cases[] = {{nullptr, ReviewAnswer::Postponed},
                                                        {"ReviewStar5", ReviewAnswer::Cancelled},
                                                        {"ReviewStar2", ReviewAnswer::Cancelled}};
  for (auto& [star, answer] : cases) {
    SCOPED_TRACE(star ? star : "first page");
    std::filesystem::remove(dir.path() + "/review.json");
    Start();
    answers.clear();
    ASSERT_TRUE(Review::RequestRating(Content()));
    h->Step();
    if (star) Tap(star);
    Input::FeedKeyDown(KeyCode::Escape);
    h->Step(2);
    EXPECT_FALSE(Review::dialogOpen());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], answer);
    // Leaving by the back key counts as no refusal on any of the three pages, so the player can be
    // asked again.
    EXPECT_FALSE(Review::IsDisabled());
  }
}

TEST_F(ReviewFixture, ADamagedRecordReadsAsNeverAsked) {
  // JSON cut off in the middle of a value, as a broken write might leave it.
  std::ofstream(dir.path() + "/review.json") << "{\"lastRequest\": ";
  EXPECT_EQ(Review::LastRequestTime(), DateTime::MinValue());
  EXPECT_FALSE(Review::IsDisabled());
  EXPECT_TRUE(h->HasLog("damaged"));
  // The damaged record must not block asking, and the request has to replace it: the time read
  // next is the new one.
  EXPECT_TRUE(Review::RequestRating(Content()));
  EXPECT_EQ(Review::LastRequestTime(), At(1700000000));
}

TEST_F(ReviewFixture, ASceneChangeClosesTheDialog) {
  // An empty scene is enough, since only the change of scene matters here.
  SceneManager::Register("ReviewTestEmpty", [] {});
  ASSERT_TRUE(Review::RequestRating(Content()));
  h->Step();
  SceneManager::LoadScene("ReviewTestEmpty");
  h->Step();
  EXPECT_FALSE(Review::dialogOpen());
  // Shows that the closed dialog no longer counts as open, which would block each later request.
  EXPECT_TRUE(Review::CanRequestRating());
}

}  // namespace
