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

ErrorCode CodeForStatus(long status) {
  if (status == 400 || status == 413 || status == 403) return ErrorCode::InvalidRequest;
  if (status == 401) return ErrorCode::NotLoggedIn;
  if (status == 404) return ErrorCode::AccountNotFound;
  if (status == 408 || status == 504) return ErrorCode::Timeout;
  if (status >= 500) return ErrorCode::ServiceUnavailable;
  return ErrorCode::MalformedAnswer;
}

// A text map of the answer's "data" object; false when it is not one.
bool ReadTextMap(const nlohmann::json& answer, std::map<std::string, std::string>& out) {
  auto it = answer.find("data");
  if (it == answer.end() || !it->is_object()) return false;
  for (auto& [k, v] : it->items()) {
    if (!v.is_string()) return false;
    out[k] = v.get<std::string>();
  }
  return true;
}

}  // namespace

HttpCloudClient::HttpCloudClient(std::string baseUrl, std::chrono::milliseconds timeout)
    : baseUrl_(std::move(baseUrl)), pending_(timeout) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
  hookKey_ = "cloud.http." + std::to_string(reinterpret_cast<uintptr_t>(this));
  GlobalInit();
}

HttpCloudClient::~HttpCloudClient() {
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
      pending_.Fail(id, {CodeForStatus(status), message, {}});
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
  Job job{id,
          "/login",
          {{"deviceId", request.AndroidDeviceId},
           {"deviceModel", request.AndroidDevice},
           {"createAccount", request.CreateAccount}},
          {}};
  job.accept = [this, id, onSuccess = std::move(onSuccess)](const nlohmann::json& a) -> std::string {
    auto account = a.find("accountId");
    auto created = a.find("newlyCreated");
    auto ticket = a.find("sessionTicket");
    if (account == a.end() || !account->is_string() || account->get<std::string>().empty())
      return "the login answer has no account id";
    if (created == a.end() || !created->is_boolean()) return "the login answer has no newlyCreated flag";
    if (ticket == a.end() || !ticket->is_string() || ticket->get<std::string>().empty())
      return "the login answer has no session ticket";
    const std::string& t = ticket->get_ref<const std::string&>();
    if (t.find_first_of("\r\n") != std::string::npos) return "the session ticket holds a line break";
    session_ = t;
    LoginResult result{account->get<std::string>(), created->get<bool>()};
    pending_.Succeed(id, [this, result, onSuccess] {
      account_ = result.PlayFabId;
      if (onSuccess) onSuccess(result);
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
  Job job{id, "/user-data/update", {{"data", data}}, {}};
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
  Job job{id, "/user-data/get", {{"keys", keys}}, {}};
  job.accept = [this, id, onSuccess = std::move(onSuccess)](const nlohmann::json& a) -> std::string {
    std::map<std::string, std::string> data;
    if (!ReadTextMap(a, data)) return "the user-data answer has no \"data\" object of texts";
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
  Job job{id, "/title-data/get", {{"keys", keys}}, {}};
  job.accept = [this, id, onSuccess = std::move(onSuccess)](const nlohmann::json& a) -> std::string {
    std::map<std::string, std::string> data;
    if (!ReadTextMap(a, data)) return "the title-data answer has no \"data\" object of texts";
    pending_.Succeed(id, [data = std::move(data), onSuccess] {
      if (onSuccess) onSuccess(data);
    });
    return {};
  };
  Enqueue(std::move(job));
}

}  // namespace engine::cloud
