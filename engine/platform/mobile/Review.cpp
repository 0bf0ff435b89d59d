/*
 * Asks the player for a rating in two pages and remembers on disk when it asked and whether it may
 * ask again. RequestRating stores the time and shows five stars; picking one hides that page and
 * shows a reply that leads to the store page or the feedback page. Every answer button ends in
 * Close, which takes the dialog down, updates the record, opens a page if one is set, and tells
 * the listener. The record is read from the file each time it is needed, so no copy in memory can
 * go stale.
 */
#include "engine/platform/mobile/Review.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/mobile/Dialog.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

struct Record {
  // The minimum date stands for "never asked".
  DateTime lastRequest = DateTime::MinValue();
  bool disabled = false;
  // The file could not be read: it is left as it is (not written over with this record).
  bool unreadable = false;
};

struct State {
  Ref<GameObject> dialog;
  std::string storePage, feedbackPage;
  std::function<void(ReviewAnswer)> listener;
};

State& S() {
  static State state;
  return state;
}

std::string RecordPath() { return Application::persistentDataPath() + "/review.json"; }

// A missing, damaged (kept aside) or unreadable record reads as "never asked, not disabled".
Record Load() {
  Record r;
  StoreFile file = ReadStoreFile(RecordPath(), 64 * 1024);
  if (file.state == StoreFile::State::Missing) return r;
  if (file.state == StoreFile::State::Unreadable) {
    LogUnreadableStore("Review", RecordPath(), file.problem);
    r.unreadable = true;
    return r;
  }
  // A file over the size limit becomes a null value here, so it takes the same path as one that is
  // not a JSON object.
  auto j =
      file.state == StoreFile::State::Read ? ParseJson(file.content, RecordPath()) : nlohmann::json();
  if (!j.is_object()) {
    // If the damaged file cannot be moved away, the record is marked unreadable, which stops Store
    // from writing over it.
    r.unreadable = !SetDamagedStoreAside("Review", RecordPath(),
                                         file.state == StoreFile::State::Read ? "not a JSON object" : file.problem);
    return r;
  }
  // Each field is checked by itself: one that is missing or of the wrong type keeps its default
  // and does not spoil the other.
  if (auto it = j.find("lastRequest"); it != j.end() && it->is_number_integer())
    r.lastRequest = DateTime::FromUnixMicros(it->get<int64_t>());
  if (auto it = j.find("disabled"); it != j.end() && it->is_boolean()) r.disabled = it->get<bool>();
  return r;
}

void Store(const Record& r) {
  if (r.unreadable) return;
  // The time is a whole number of microseconds since the Unix epoch, the form Load converts back.
  nlohmann::ordered_json j = {{"lastRequest", r.lastRequest.unixMicros()}, {"disabled", r.disabled}};
  WriteFileAtomic(RecordPath(), j.dump() + "\n");
}

void Close(ReviewAnswer answer) {
  if (GameObject* d = S().dialog.get()) Engine::Destroy(d);
  // Cleared before the listener runs, so a listener that asks sees no dialog open.
  S().dialog = nullptr;
  // Refusing and rating end the requests for good. Postponed, Feedback and Cancelled leave them
  // possible. The record is loaded afresh so that the stored request time is kept.
  if (answer == ReviewAnswer::Refused || answer == ReviewAnswer::Rated) {
    Record r = Load();
    r.disabled = true;
    Store(r);
  }
  // Only an https link opens as the store page; feedback may also be a mailto link. With no page
  // set, the answer is still recorded and reported.
  if (answer == ReviewAnswer::Rated && !S().storePage.empty()) UrlOpener::Open(S().storePage, {"https"});
  if (answer == ReviewAnswer::Feedback && !S().feedbackPage.empty())
    UrlOpener::Open(S().feedbackPage, {"https", "mailto"});
  Log::Info(std::string("Review: ") + Review::AnswerName(answer));
  Trace::Emit("review", {{"answer", Review::AnswerName(answer)}});
  // Last, so the listener finds the record written and the dialog closed.
  if (S().listener) S().listener(answer);
}

// The second page: the reply to the rating and its two buttons.
void ShowReply(Transform* panel, const ReviewDialogContent& c, bool high) {
  // Hidden and not destroyed: the star whose click is being handled belongs to this page. It goes
  // when the whole dialog is destroyed.
  if (Transform* first = panel->Find("Rating")) first->gameObject()->SetActive(false);
  GameObject* page = GameObject::Create("Reply", panel);
  page->AddComponent<RectTransform>()->Stretch();
  using Dialog = ServiceDialog;
  Dialog::Label(page->transform(), "ReplyMessage", high ? c.highRatingMessage : c.lowRatingMessage, {0, 40}, {780, 220},
                44, DialogLabelRole::Body, c.font);
  // The rating decides which confirm button appears, so a low rating leads to feedback and never
  // to the store page.
  if (high)
    Dialog::Action(
        page->transform(), "ReviewRate", c.rateButtonText, {-200, -230}, {360, 116}, DialogButtonRole::Confirm,
        [] { Close(ReviewAnswer::Rated); }, c.font);
  else
    Dialog::Action(
        page->transform(), "ReviewFeedback", c.feedbackButtonText, {-200, -230}, {360, 116}, DialogButtonRole::Confirm,
        [] { Close(ReviewAnswer::Feedback); }, c.font);
  Dialog::Action(
      page->transform(), "ReviewCancel", c.cancelButtonText, {200, -230}, {360, 116}, DialogButtonRole::Dismiss,
      [] { Close(ReviewAnswer::Cancelled); }, c.font)
      ->gameObject()
      ->AddComponent<BackKey>();
}

}  // namespace

// Reads the record file on each call, so it suits a single moment in the game better than every
// frame.
bool Review::CanRequestRating() { return !IsDisabled() && !dialogOpen(); }

bool Review::IsDisabled() { return Load().disabled; }

DateTime Review::LastRequestTime() { return Load().lastRequest; }

bool Review::dialogOpen() { return static_cast<bool>(S().dialog); }

bool Review::RequestRating(const ReviewDialogContent& content) {
  // Only a disabled record or an open dialog stops a request. The time since the last one is not
  // looked at; a caller that wants a pause between requests can compare LastRequestTime.
  if (!CanRequestRating()) return false;
  Record r = Load();
  r.lastRequest = DateTime::Now();
  // Stored before the dialog is built, so a request counts even if the player leaves without
  // answering.
  Store(r);

  GameObject* root = ServiceDialog::MakeOverlay("ReviewDialog", 900);
  S().dialog = root;
  using Dialog = ServiceDialog;
  DialogCard card{"Panel", DialogKind::Review, {0, 0}, {900, 720}, "Title", content.title, content.font};
  Transform* panel = Dialog::Card(root->transform(), card)->transform();
  GameObject* rating = GameObject::Create("Rating", panel);
  rating->AddComponent<RectTransform>()->Stretch();
  Transform* page = rating->transform();
  Dialog::Label(page, "Message", content.message, {0, 110}, {780, 150}, 40, DialogLabelRole::Body, content.font);
  for (int star = 1; star <= 5; ++star) {
    // Four and five stars count as high, one to three as low.
    bool high = star >= 4;
    // Stars are 150 apart around the centre: the first at -300, the third at 0, the fifth at 300.
    // The handler owns a copy of the content, since the click comes after this function has
    // returned, and tests its panel handle before use.
    Dialog::Action(
        page, "ReviewStar" + std::to_string(star), "★", {-300.0f + (star - 1) * 150, -50}, {130, 130},
        DialogButtonRole::Choice,
        [panel = Ref<Transform>(panel), content, high] {
          if (panel) ShowReply(panel.get(), content, high);
        },
        content.font);
  }
  Dialog::Action(
      page, "ReviewPostpone", content.postponeButtonText, {-200, -230}, {360, 116}, DialogButtonRole::Dismiss,
      [] { Close(ReviewAnswer::Postponed); }, content.font)
      ->gameObject()
      ->AddComponent<BackKey>();
  Dialog::Action(
      page, "ReviewRefuse", content.refuseButtonText, {200, -230}, {360, 116}, DialogButtonRole::Dismiss,
      [] { Close(ReviewAnswer::Refused); }, content.font);
  Trace::Emit("review", {{"shown", content.title}});
  return true;
}

void Review::SetStorePage(std::string url) { S().storePage = std::move(url); }

void Review::SetFeedbackPage(std::string url) { S().feedbackPage = std::move(url); }

// One listener at a time: a new one replaces the last, and an empty one turns the calls off.
void Review::SetAnswerListener(std::function<void(ReviewAnswer)> listener) { S().listener = std::move(listener); }

const char* Review::AnswerName(ReviewAnswer answer) {
  switch (answer) {
    case ReviewAnswer::Postponed: return "Postponed";
    case ReviewAnswer::Refused: return "Refused";
    case ReviewAnswer::Rated: return "Rated";
    case ReviewAnswer::Feedback: return "Feedback";
    case ReviewAnswer::Cancelled: return "Cancelled";
  }
  // Reached only by a value that none of the cases names.
  return "?";
}

}  // namespace engine
