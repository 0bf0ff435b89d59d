#include "engine/platform/cloud/HttpCloud.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/platform/http/Http.h"

namespace engine::cloud {

struct HttpCloudClient::Transfer {
  Job job;
  uint64_t request = 0;  // the engine's HTTP request
};

namespace {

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
}

HttpCloudClient::~HttpCloudClient() {
  *alive_ = false;
  if (transfer_) http::HttpClient::Abort(transfer_->request);
}

void HttpCloudClient::Enqueue(Job job) {
  queue_.push_back(std::move(job));
  if (!transfer_) StartNext();
}

void HttpCloudClient::StartNext() {
  while (!transfer_ && !queue_.empty()) {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    auto left = pending_.Remaining(job.id);
    if (left.count() <= 0) continue;  // already failed by its deadline
    http::Request request;
    request.url = baseUrl_ + job.path;
    request.method = "POST";
    request.body = job.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.headers = {"Content-Type: application/json", "Accept: application/json"};
    if (!session_.empty()) request.headers.push_back("Authorization: Bearer " + session_);
    request.followRedirects = false;
    request.maxBodyBytes = kMaxAnswerBytes;
    request.connectTimeoutMs = static_cast<int>(std::min<long long>(left.count(), 5000));
    request.processingTimeoutMs = static_cast<int>(std::min<long long>(left.count(), INT32_MAX));
    transfer_ = std::make_unique<Transfer>();
    transfer_->job = std::move(job);
    transfer_->request = http::HttpClient::Send(std::move(request), [this, alive = alive_](const http::Response& r) {
      if (*alive) Finish(r);
    });
    if (transfer_->request == 0) {  // no engine runs: nothing was sent
      uint64_t id = transfer_->job.id;
      transfer_.reset();
      pending_.Fail(id, {ErrorCode::Internal, "cannot start an HTTP transfer", {}});
    }
  }
}

void HttpCloudClient::Finish(const http::Response& r) {
  std::unique_ptr<Transfer> t = std::move(transfer_);
  if (!t) return;
  uint64_t id = t->job.id;
  if (r.bodyTooLarge) {
    pending_.Fail(
        id,
        {ErrorCode::MalformedAnswer, "the answer is larger than " + std::to_string(kMaxAnswerBytes) + " bytes", {}});
  } else if (r.outcome == http::Outcome::Timeout || r.outcome == http::Outcome::ConnectTimeout) {
    pending_.Fail(id, {ErrorCode::Timeout, r.error.empty() ? "timed out" : r.error, {}});
  } else if (r.outcome != http::Outcome::Success) {
    pending_.Fail(id, {ErrorCode::ServiceUnavailable, r.error, {}});
  } else {
    const int status = r.status.value_or(0);
    nlohmann::json answer = ParseJson(r.body, "the cloud's answer to " + t->job.path);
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
