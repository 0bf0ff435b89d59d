/*
 * Sends cloud requests as JSON POSTs, one at a time: a call registers with pending_, queues a job,
 * and StartNext sends it when no transfer is under way. Finish turns the response into a failure
 * or passes it to the job's accept function, then starts the next job. This strict order lets a
 * login store its ticket in session_ before the requests queued behind it are built. The client
 * whose login was delivered last is the primary one, shared by the whole process, and tasks given
 * to WhenLoggedIn wait for it.
 */
#include "engine/platform/cloud/HttpCloud.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/platform/http/Http.h"

namespace engine::cloud {

// The one exchange under way; it keeps the job, and so its accept function, until the response
// comes.
struct HttpCloudClient::Transfer {
  Job job;
  uint64_t request = 0;  // the engine's HTTP request
};

namespace {

// Null until a login's answer is delivered, and again once that client is destroyed.
HttpCloudClient*& PrimaryClient() {
  static HttpCloudClient* primary = nullptr;
  return primary;
}

// Held outside the clients, so tasks can be left before one exists and outlast one that never logs
// in.
std::deque<std::function<void(HttpCloudClient&)>>& WaitingTasks() {
  static std::deque<std::function<void(HttpCloudClient&)>> tasks;
  return tasks;
}

}  // namespace

// StartNext joins the base and the path as they are, so trailing slashes are cut here: a base
// ending in "/api//" becomes one ending in "/api".
HttpCloudClient::HttpCloudClient(std::string baseUrl, std::chrono::milliseconds timeout)
    : baseUrl_(std::move(baseUrl)), pending_(timeout) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

HttpCloudClient* HttpCloudClient::Primary() { return PrimaryClient(); }

// With a primary client the task runs before this returns; otherwise it is kept for the next
// login. A full queue drops its oldest task to make room for the new one.
void HttpCloudClient::WhenLoggedIn(std::function<void(HttpCloudClient&)> task) {
  if (HttpCloudClient* c = PrimaryClient()) return task(*c);
  auto& waiting = WaitingTasks();
  if (waiting.size() >= kMaxWaitingTasks) waiting.pop_front();
  waiting.push_back(std::move(task));
}

HttpCloudClient::~HttpCloudClient() {
  // Another client may have logged in since, and its place as primary must stay.
  if (PrimaryClient() == this) PrimaryClient() = nullptr;
  *alive_ = false;
  // The flag is already false here, so a callback that still arrives does not reach Finish.
  if (transfer_) http::HttpClient::Abort(transfer_->request);
}

void HttpCloudClient::Enqueue(Job job) {
  queue_.push_back(std::move(job));
  if (!transfer_) StartNext();
}

// Loops until a transfer has started or the queue is empty, so expired jobs and failed starts do
// not block the ones behind them.
void HttpCloudClient::StartNext() {
  while (!transfer_ && !queue_.empty()) {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    auto left = pending_.Remaining(job.id);
    if (left.count() <= 0) continue;  // already failed by its deadline
    http::Request request;
    request.url = baseUrl_ + job.path;
    request.method = "POST";
    // Text that is not valid UTF-8 gets replacement characters; the default handler would throw.
    request.body = job.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.headers = {"Content-Type: application/json", "Accept: application/json"};
    // Read when the request is built, not when it was queued, so a request waiting behind a login
    // carries the new ticket. Without a session the header is left out.
    if (!session_.empty()) request.headers.push_back("Authorization: Bearer " + session_);
    // The ticket and the body go to the configured address only; a redirect comes back as a status
    // other than 200 and fails the request.
    request.followRedirects = false;
    request.maxBodyBytes = kMaxAnswerBytes;
    // Both limits come from what is left of the request's own time, after its wait in the queue.
    // With 8000 ms left, connecting may take 5000 and processing 8000; with 3000 left, both get
    // 3000. The second cap keeps the value within an int.
    request.connectTimeoutMs = static_cast<int>(std::min<long long>(left.count(), 5000));
    request.processingTimeoutMs = static_cast<int>(std::min<long long>(left.count(), INT32_MAX));
    transfer_ = std::make_unique<Transfer>();
    transfer_->job = std::move(job);
    // The callback holds its own copy of alive_, which it can still read after the client is gone.
    transfer_->request = http::HttpClient::Send(std::move(request), [this, alive = alive_](const http::Response& r) {
      if (*alive) Finish(r);
    });
    if (transfer_->request == 0) {  // no engine runs: nothing was sent
      uint64_t id = transfer_->job.id;
      // Cleared before the failure is reported, so that the loop goes on to the next job.
      transfer_.reset();
      pending_.Fail(id, {ErrorCode::Internal, "cannot start an HTTP transfer", {}});
    }
  }
}

void HttpCloudClient::Finish(const http::Response& r) {
  // Emptying transfer_ lets StartNext send again, while the local pointer keeps the job alive for
  // the rest of this function.
  std::unique_ptr<Transfer> t = std::move(transfer_);
  if (!t) return;
  uint64_t id = t->job.id;
  // Tested before the outcome, so an oversized answer is reported as such whatever outcome comes
  // with it.
  if (r.bodyTooLarge) {
    pending_.Fail(
        id,
        {ErrorCode::MalformedAnswer, "the answer is larger than " + std::to_string(kMaxAnswerBytes) + " bytes", {}});
  } else if (r.outcome == http::Outcome::Timeout || r.outcome == http::Outcome::ConnectTimeout) {
    pending_.Fail(id, {ErrorCode::Timeout, r.error.empty() ? "timed out" : r.error, {}});
  } else if (r.outcome != http::Outcome::Success) {
    pending_.Fail(id, {ErrorCode::ServiceUnavailable, r.error, {}});
  } else {
    // A response without a status counts as 0 and so takes the failure branch below.
    const int status = r.status.value_or(0);
    nlohmann::json answer = ParseJson(r.body, "the cloud's answer to " + t->job.path);
    if (status != 200) {
      std::string message = "HTTP status " + std::to_string(status);
      // The server's own text is added when there is one: status 409 with the message "taken"
      // gives "HTTP status 409: taken".
      if (answer.is_object() && answer.contains("message") && answer["message"].is_string())
        message += ": " + answer["message"].get<std::string>();
      pending_.Fail(id, {protocol::CodeOfStatus(status), message, {}});
    } else if (!answer.is_object()) {
      // Covers valid JSON of another kind, such as an array, so accept functions are given objects
      // only.
      pending_.Fail(id, {ErrorCode::MalformedAnswer, "the answer is not a JSON object", {}});
    } else if (std::string why = t->job.accept(answer); !why.empty()) {
      // A reason returned by accept means it has not completed the request, so it is failed here;
      // an empty one means accept has already called Succeed.
      pending_.Fail(id, {ErrorCode::MalformedAnswer, why, {}});
    }
  }
  // Comes last, after accept may have changed session_, which the next request reads.
  StartNext();
}

void HttpCloudClient::LoginWithAndroidDeviceID(const LoginRequest& request,
                                               std::function<void(const LoginResult&)> onSuccess,
                                               ErrorCallback onError) {
  uint64_t id = pending_.Begin("LoginWithAndroidDeviceID", std::move(onError),
                               {{"device", request.AndroidDevice}, {"create", request.CreateAccount}});
  Job job{id, protocol::kLogin, protocol::LoginBody(request), {}};
  // An answer that cannot be read returns before session_ is touched, so an earlier session stays
  // in use.
  job.accept = [this, id, onSuccess = std::move(onSuccess)](const nlohmann::json& a) -> std::string {
    LoginResult result;
    std::string ticket;
    if (std::string why = protocol::ReadLoginAnswer(a, result, ticket); !why.empty()) return why;
    session_ = ticket;
    pending_.Succeed(id, [this, result, onSuccess] {
      account_ = result.PlayFabId;
      // Set before onSuccess, so that a WhenLoggedIn call made inside it runs at once instead of
      // being queued.
      PrimaryClient() = this;
      if (onSuccess) onSuccess(result);
      // The tasks are taken out first, so the shared queue is not being walked while they run. The
      // clear is needed because a moved-from deque is not certain to be empty.
      auto waiting = std::move(WaitingTasks());
      WaitingTasks().clear();
      // Looked up anew for each task, since onSuccess or an earlier task may have destroyed the
      // client; this is not used from here on.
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
  // Refused before it is queued, so bad data costs no transfer. Being logged in is not tested
  // here: without a session the request goes out with no ticket and the server decides.
  if (std::string why = CheckClientUpdate(data); !why.empty())
    return pending_.Fail(id, {ErrorCode::InvalidRequest, why, {}});
  Job job{id, protocol::kUserDataUpdate, protocol::UpdateBody(data), {}};
  // The content of the answer is ignored; status 200 with a JSON object is enough.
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
    // The prefix tells which read failed, as title data go through the same reader.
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
  // Unlike the data calls, nothing is checked before queueing, so a refusal comes from the server
  // as a status.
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
    // The page moves into the callback, because accept returns before the answer is handed out.
    pending_.Succeed(id, [page = std::move(page), onSuccess] {
      if (onSuccess) onSuccess(page);
    });
    return {};
  };
  Enqueue(std::move(job));
}

}  // namespace engine::cloud
