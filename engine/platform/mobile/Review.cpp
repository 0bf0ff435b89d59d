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
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

struct Record {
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
  auto j =
      file.state == StoreFile::State::Read ? ParseJson(file.content, RecordPath()) : nlohmann::json();
  if (!j.is_object()) {
    r.unreadable = !SetDamagedStoreAside("Review", RecordPath(),
                                         file.state == StoreFile::State::Read ? "not a JSON object" : file.problem);
    return r;
  }
  if (auto it = j.find("lastRequest"); it != j.end() && it->is_number_integer())
    r.lastRequest = DateTime::FromUnixMicros(it->get<int64_t>());
  if (auto it = j.find("disabled"); it != j.end() && it->is_boolean()) r.disabled = it->get<bool>();
  return r;
}

void Store(const Record& r) {
  if (r.unreadable) return;
  nlohmann::ordered_json j = {{"lastRequest", r.lastRequest.unixMicros()}, {"disabled", r.disabled}};
  WriteFileAtomic(RecordPath(), j.dump() + "\n");
}

void Close(ReviewAnswer answer) {
  if (GameObject* d = S().dialog.get()) Engine::Destroy(d);
  S().dialog = nullptr;
  if (answer == ReviewAnswer::Refused || answer == ReviewAnswer::Rated) {
    Record r = Load();
    r.disabled = true;
    Store(r);
  }
  if (answer == ReviewAnswer::Rated && !S().storePage.empty()) UrlOpener::Open(S().storePage, {"https"});
  if (answer == ReviewAnswer::Feedback && !S().feedbackPage.empty())
    UrlOpener::Open(S().feedbackPage, {"https", "mailto"});
  Log::Info(std::string("Review: ") + Review::AnswerName(answer));
  Trace::Emit("review", {{"answer", Review::AnswerName(answer)}});
  if (S().listener) S().listener(answer);
}

// The second page: the reply to the rating and its two buttons.
void ShowReply(Transform* panel, const ReviewDialogContent& c, bool high) {
  if (Transform* first = panel->Find("Rating")) first->gameObject()->SetActive(false);
  GameObject* page = GameObject::Create("Reply", panel);
  page->AddComponent<RectTransform>()->Stretch();
  ServiceDialog::MakeLabel(page->transform(), "ReplyMessage", high ? c.highRatingMessage : c.lowRatingMessage, {0, 40},
                           {820, 200}, 44, c.font);
  if (high)
    ServiceDialog::MakeButton(page->transform(), "ReviewRate", c.rateButtonText, {-200, -200}, {360, 110}, c.font,
                              [] { Close(ReviewAnswer::Rated); });
  else
    ServiceDialog::MakeButton(page->transform(), "ReviewFeedback", c.feedbackButtonText, {-200, -200}, {360, 110},
                              c.font, [] { Close(ReviewAnswer::Feedback); });
  ServiceDialog::MakeButton(page->transform(), "ReviewCancel", c.cancelButtonText, {200, -200}, {360, 110}, c.font,
                            [] { Close(ReviewAnswer::Cancelled); });
}

}  // namespace

bool Review::CanRequestRating() { return !IsDisabled() && !dialogOpen(); }

bool Review::IsDisabled() { return Load().disabled; }

DateTime Review::LastRequestTime() { return Load().lastRequest; }

bool Review::dialogOpen() { return static_cast<bool>(S().dialog); }

bool Review::RequestRating(const ReviewDialogContent& content) {
  if (!CanRequestRating()) return false;
  Record r = Load();
  r.lastRequest = DateTime::Now();
  Store(r);

  GameObject* root = ServiceDialog::MakeOverlay("ReviewDialog", 900);
  S().dialog = root;
  Transform* panel = ServiceDialog::MakePanel(root->transform(), "Panel", {0, 0}, {900, 720})->transform();
  GameObject* rating = GameObject::Create("Rating", panel);
  rating->AddComponent<RectTransform>()->Stretch();
  Transform* page = rating->transform();
  ServiceDialog::MakeLabel(panel, "Title", content.title, {0, 280}, {840, 90}, 52, content.font);
  ServiceDialog::MakeLabel(page, "Message", content.message, {0, 150}, {840, 150}, 40, content.font);
  for (int star = 1; star <= 5; ++star) {
    bool high = star >= 4;
    ServiceDialog::MakeButton(page, "ReviewStar" + std::to_string(star), "★", {-320.0f + (star - 1) * 160, 0},
                              {130, 130}, content.font, [panel = Ref<Transform>(panel), content, high] {
                                if (panel) ShowReply(panel.get(), content, high);
                              });
  }
  ServiceDialog::MakeButton(page, "ReviewPostpone", content.postponeButtonText, {-200, -200}, {360, 110}, content.font,
                            [] { Close(ReviewAnswer::Postponed); });
  ServiceDialog::MakeButton(page, "ReviewRefuse", content.refuseButtonText, {200, -200}, {360, 110}, content.font,
                            [] { Close(ReviewAnswer::Refused); });
  Trace::Emit("review", {{"shown", content.title}});
  return true;
}

void Review::SetStorePage(std::string url) { S().storePage = std::move(url); }

void Review::SetFeedbackPage(std::string url) { S().feedbackPage = std::move(url); }

void Review::SetAnswerListener(std::function<void(ReviewAnswer)> listener) { S().listener = std::move(listener); }

const char* Review::AnswerName(ReviewAnswer answer) {
  switch (answer) {
    case ReviewAnswer::Postponed: return "Postponed";
    case ReviewAnswer::Refused: return "Refused";
    case ReviewAnswer::Rated: return "Rated";
    case ReviewAnswer::Feedback: return "Feedback";
    case ReviewAnswer::Cancelled: return "Cancelled";
  }
  return "?";
}

}  // namespace engine
