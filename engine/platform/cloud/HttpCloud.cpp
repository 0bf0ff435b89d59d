#include "engine/platform/cloud/HttpCloud.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"

namespace engine::cloud {

namespace {
struct BodySink {
  std::string* out;
  bool* overflow;
};
}  // namespace

struct HttpCloudClient::Transfer {
  Job job;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string requestBody;
  std::string answer;
  bool overflow = false;
  BodySink sink{&answer, &overflow};
  char errorText[CURL_ERROR_SIZE] = {};
  ~Transfer() {
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
  }
};

namespace {

size_t OnCappedBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  size_t n = size * count;
  if (sink->out->size() + n > HttpCloudClient::kMaxAnswerBytes) {
    *sink->overflow = true;
    return 0;  // aborts the transfer
  }
  sink->out->append(data, n);
  return n;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpCloudClient*& PrimaryClient() {
  static HttpCloudClient* primary = nullptr;
  return primary;
}

std::deque<std::function<void(HttpCloudClient&)>>& WaitingTasks() {
  static std::deque<std::function<void(HttpCloudClient&)>> tasks;
  return tasks;
}

}  // namespace

HttpCloudClient::HttpCloudClient(std::string baseUrl, std::chrono::milliseconds timeout)
    : baseUrl_(std::move(baseUrl)), pending_(timeout) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
  hookKey_ = "cloud.http." + std::to_string(reinterpret_cast<uintptr_t>(this));
  GlobalInit();
}

HttpCloudClient* HttpCloudClient::Primary() { return PrimaryClient(); }

void HttpCloudClient::WhenLoggedIn(std::function<void(HttpCloudClient&)> task) {
  if (HttpCloudClient* c = PrimaryClient()) return task(*c);
  auto& waiting = WaitingTasks();
  if (waiting.size() >= kMaxWaitingTasks) waiting.pop_front();
  waiting.push_back(std::move(task));
}

HttpCloudClient::~HttpCloudClient() {
  if (PrimaryClient() == this) PrimaryClient() = nullptr;
  if (Engine* e = Engine::Current()) e->RemoveHook(Phase::Input, hookKey_);
  transfer_.reset();
}

void HttpCloudClient::Enqueue(Job job) {
  queue_.push_back(std::move(job));
  if (Engine* e = Engine::Current(); e && !e->HasHook(Phase::Input, hookKey_))
    e->SetHook(Phase::Input, hookKey_, [this] { Pump(); });
  if (!transfer_) StartNext();
}

void HttpCloudClient::StartNext() {
  while (!transfer_ && !queue_.empty()) {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    auto left = pending_.Remaining(job.id);
    if (left.count() <= 0) continue;  // already failed by its deadline
    auto t = std::make_unique<Transfer>();
    t->job = std::move(job);
    t->multi = curl_multi_init();
    t->easy = curl_easy_init();
    if (!t->multi || !t->easy) {
      pending_.Fail(t->job.id, {ErrorCode::Internal, "cannot start an HTTP transfer", {}});
      continue;
    }
    t->requestBody = t->job.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    t->headers = curl_slist_append(t->headers, "Content-Type: application/json");
    t->headers = curl_slist_append(t->headers, "Accept: application/json");
    if (!session_.empty()) t->headers = curl_slist_append(t->headers, ("Authorization: Bearer " + session_).c_str());
    std::string url = baseUrl_ + t->job.path;
    curl_easy_setopt(t->easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(t->easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(t->easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(t->easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(t->easy, CURLOPT_POST, 1L);
    curl_easy_setopt(t->easy, CURLOPT_POSTFIELDS, t->requestBody.c_str());
    curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->requestBody.size()));
    curl_easy_setopt(t->easy, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, OnCappedBody);
    curl_easy_setopt(t->easy, CURLOPT_WRITEDATA, &t->sink);
    curl_easy_setopt(t->easy, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    curl_easy_setopt(t->easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min<long long>(left.count(), 5000)));
    curl_multi_add_handle(t->multi, t->easy);
    transfer_ = std::move(t);
    Pump();
  }
}

void HttpCloudClient::Pump() {
  if (!transfer_) return;
  int running = 0;
  curl_multi_perform(transfer_->multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(transfer_->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    long status = 0;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
    Finish(status, msg->data.result, transfer_->errorText);
    return;
  }
}

void HttpCloudClient::Finish(long status, int curlCode, const std::string& curlError) {
  std::unique_ptr<Transfer> t = std::move(transfer_);
  uint64_t id = t->job.id;
  auto code = static_cast<CURLcode>(curlCode);
  if (t->overflow) {
    pending_.Fail(
        id,
        {ErrorCode::MalformedAnswer, "the answer is larger than " + std::to_string(kMaxAnswerBytes) + " bytes", {}});
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    pending_.Fail(id, {ErrorCode::Timeout, curlError.empty() ? "timed out" : curlError, {}});
  } else if (code != CURLE_OK) {
    pending_.Fail(
        id, {ErrorCode::ServiceUnavailable, curlError.empty() ? std::string(curl_easy_strerror(code)) : curlError, {}});
  } else {
    nlohmann::json answer = ParseJson(t->answer, "the cloud's answer to " + t->job.path);
    if (status != 200) {
      std::string message = "HTTP status " + std::to_string(status);
      if (answer.is_object() && answer.contains("message") && answer["message"].is_string())
        message += ": " + answer["message"].get<std::string>();
      pending_.Fail(id, {protocol::CodeOfStatus(status), message, {}});
    } else if (!answer.is_object()) {
      pending_.Fail(id, {ErrorCode::MalformedAnswer, "the answer is not a JSON object", {}});
    } else if (std::string why = t->job.accept(answer); !why.empty()) {
      pending_.Fail(id, {ErrorCode::MalformedAnswer, why, {}});
    }
  }
  StartNext();
}

void HttpCloudClient::LoginWithAndroidDeviceID(const LoginRequest& request,
                                               std::function<void(const LoginResult&)> onSuccess,
                                               ErrorCallback onError) {
  uint64_t id = pending_.Begin("LoginWithAndroidDeviceID", std::move(onError),
                               {{"device", request.AndroidDevice}, {"create", request.CreateAccount}});
  Job job{id, protocol::kLogin, protocol::LoginBody(request), {}};
  job.accept = [this, id, onSuccess = std::move(onSuccess)](const nlohmann::json& a) -> std::string {
    LoginResult result;
    std::string ticket;
    if (std::string why = protocol::ReadLoginAnswer(a, result, ticket); !why.empty()) return why;
    session_ = ticket;
    pending_.Succeed(id, [this, result, onSuccess] {
      account_ = result.PlayFabId;
      PrimaryClient() = this;
      if (onSuccess) onSuccess(result);
      auto waiting = std::move(WaitingTasks());
      WaitingTasks().clear();
      for (auto& task : waiting)
        if (PrimaryClient()) task(*PrimaryClient());
    });
    return {};
  };
  Enqueue(std::move(job));
}

void HttpCloudClient::UpdateUserData(const std::map<std::string, std::string>& data, std::function<void()> onSuccess,
                                     ErrorCallback onError) {
  nlohmann::ordered_json keys = nlohmann::ordered_json::array();
  for (auto& [k, v] : data) keys.push_back(k);
  uint64_t id = pending_.Begin("UpdateUserData", std::move(onError), {{"keys", keys}});
  if (std::string why = CheckClientUpdate(data); !why.empty())
    return pending_.Fail(id, {ErrorCode::InvalidRequest, why, {}});
  Job job{id, protocol::kUserDataUpdate, protocol::UpdateBody(data), {}};
  job.accept = [this, id, onSuccess = std::move(onSuccess)](const nlohmann::json&) -> std::string {
    pending_.Succeed(id, onSuccess);
    return {};
  };
  Enqueue(std::move(job));
}

void HttpCloudClient::GetUserData(const std::vector<std::string>& keys,
                                  std::function<void(const GetUserDataResult&)> onSuccess, ErrorCallback onError) {
  uint64_t id = pending_.Begin("GetUserData", std::move(onError), {{"keys", keys}});
  if (std::string why = CheckKeys(keys); !why.empty()) return pending_.Fail(id, {ErrorCode::InvalidRequest, why, {}});
  Job job{id, protocol::kUserDataGet, protocol::KeysBody(keys), {}};
  job.accept = [this, id, onSuccess = std::move(onSuccess)](const nlohmann::json& a) -> std::string {
    std::map<std::string, std::string> data;
    if (std::string why = protocol::ReadDataAnswer(a, data); !why.empty()) return "user data: " + why;
    GetUserDataResult result;
    for (auto& [k, v] : data) result.Data[k] = UserDataRecord{v};
    pending_.Succeed(id, [result = std::move(result), onSuccess] {
      if (onSuccess) onSuccess(result);
    });
    return {};
  };
  Enqueue(std::move(job));
}

void HttpCloudClient::GetTitleData(const std::vector<std::string>& keys,
                                   std::function<void(const std::map<std::string, std::string>&)> onSuccess,
                                   ErrorCallback onError) {
  uint64_t id = pending_.Begin("GetTitleData", std::move(onError), {{"keys", keys}});
  if (std::string why = CheckKeys(keys); !why.empty()) return pending_.Fail(id, {ErrorCode::InvalidRequest, why, {}});
  Job job{id, protocol::kTitleDataGet, protocol::KeysBody(keys), {}};
  job.accept = [this, id, onSuccess = std::move(onSuccess)](const nlohmann::json& a) -> std::string {
    std::map<std::string, std::string> data;
    if (std::string why = protocol::ReadDataAnswer(a, data); !why.empty()) return "title data: " + why;
    pending_.Succeed(id, [data = std::move(data), onSuccess] {
      if (onSuccess) onSuccess(data);
    });
    return {};
  };
  Enqueue(std::move(job));
}

void HttpCloudClient::SubmitScore(const ScoreSubmission& submission, std::function<void(const SubmitResult&)> onSuccess,
                                  ErrorCallback onError) {
  uint64_t id =
      pending_.Begin("SubmitScore", std::move(onError), {{"board", submission.board}, {"score", submission.score}});
  Job job{id, protocol::kLeaderboardSubmit, protocol::SubmitBody(submission), {}};
  job.accept = [this, id, onSuccess = std::move(onSuccess)](const nlohmann::json& a) -> std::string {
    SubmitResult result;
    if (std::string why = protocol::ReadSubmitAnswer(a, result); !why.empty()) return why;
    pending_.Succeed(id, [result, onSuccess] {
      if (onSuccess) onSuccess(result);
    });
    return {};
  };
  Enqueue(std::move(job));
}

void HttpCloudClient::GetLeaderboard(const std::string& board, int64_t count,
                                     std::function<void(const LeaderboardPage&)> onSuccess, ErrorCallback onError) {
  uint64_t id = pending_.Begin("GetLeaderboard", std::move(onError), {{"board", board}, {"count", count}});
  Job job{id, protocol::kLeaderboardTop, protocol::TopBody(board, count), {}};
  job.accept = [this, id, onSuccess = std::move(onSuccess)](const nlohmann::json& a) -> std::string {
    LeaderboardPage page;
    if (std::string why = protocol::ReadTopAnswer(a, page); !why.empty()) return why;
    pending_.Succeed(id, [page = std::move(page), onSuccess] {
      if (onSuccess) onSuccess(page);
    });
    return {};
  };
  Enqueue(std::move(job));
}

}  // namespace engine::cloud
