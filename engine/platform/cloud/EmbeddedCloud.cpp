/*
 * Answers cloud requests from a database file: a call registers itself with pending_ on the
 * calling thread, then queues a job, and the worker runs the jobs in the order asked. A job works
 * on db_ and session_ and hands its outcome back through pending_ under the id it was given.
 * mutex_ guards jobs_, working_ and stop_ only. A login has to be queued before the other calls,
 * since their jobs answer NotLoggedIn while session_ is empty.
 */
#include "engine/platform/cloud/EmbeddedCloud.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine::cloud {

EmbeddedCloudClient::EmbeddedCloudClient(std::string databasePath, std::chrono::milliseconds timeout,
                                         std::map<std::string, std::string> titleDefaults)
    : path_(std::move(databasePath)), titleDefaults_(std::move(titleDefaults)), timeout_(timeout), pending_(timeout) {
  // The address keeps this client's hook apart from that of another client alive at the same time.
  hookKey_ = "cloud.embedded." + std::to_string(reinterpret_cast<uintptr_t>(this));
  // Started in the body, once the members are built, because Work uses the mutex and the queue at
  // once.
  if (VELMORA_HAVE_THREADS) worker_ = std::thread([this] { Work(); });
}

EmbeddedCloudClient::~EmbeddedCloudClient() {
  // The hook's function holds this, so it must be gone before the members are.
  if (Engine* e = Engine::Current()) e->RemoveHook(Phase::Input, hookKey_);
  if (!worker_.joinable()) return;
  {
    // Without the lock, stop_ could change between the worker's test and its sleep; the
    // notification would be missed and the join would never return.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void EmbeddedCloudClient::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      // Writes already asked are carried out before the worker stops, so that a purchase written
      // just before quitting still reaches the file (with the login before it); their answers reach
      // nobody, and a login or a read that no write follows is not worth waiting for.
      if (stop_ && std::none_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.writes; })) jobs_.clear();
      // An empty queue gets past the wait only after stop_, so this is the one way out. With
      // login, update, read queued at the stop, the login and the update run, then the read is
      // cleared and the loop ends here.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front().run);
      jobs_.pop_front();
      // Set under the same lock as the pop, so WaitForWorker cannot find the queue empty and the
      // worker idle while a job is in hand.
      working_ = true;
    }
    // Runs unlocked, so a slow job does not hold up Enqueue on the calling thread.
    job();
    {
      std::lock_guard lock(mutex_);
      working_ = false;
    }
    idle_.notify_all();
  }
}

void EmbeddedCloudClient::WaitForWorker() {
  std::unique_lock lock(mutex_);
  // On a time-out the frame simply goes on, and the jobs left over answer in a later one.
  idle_.wait_for(lock, timeout_, [this] { return jobs_.empty() && !working_; });
}

void EmbeddedCloudClient::Enqueue(std::function<void(CloudDatabase*, const std::string&)> job, bool writes) {
  // A failed open leaves db_ null and a failed seeding leaves seeded_ false, which is what makes
  // the next job try again. A failed seeding does not stop the job itself.
  auto run = [this, job = std::move(job)] {
    std::string error;
    if (!db_) db_ = CloudDatabase::Open(path_, error);
    if (db_ && !seeded_) seeded_ = titleDefaults_.empty() || db_->SeedTitleData(titleDefaults_).ok();
    job(db_.get(), error);
  };
  if (!worker_.joinable()) return run();  // without threads: at once (its answer comes next frame)
  // The next frame waits for it before its answers are handed out.
  if (Engine* e = Engine::Current(); answersNextFrame_ && e && !e->HasHook(Phase::Input, hookKey_))
    e->SetHook(Phase::Input, hookKey_, [this] { WaitForWorker(); });
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(run), writes});
  }
  wake_.notify_one();
}

namespace {
CloudError Unavailable(const std::string& why) { return {ErrorCode::ServiceUnavailable, why, {}}; }
}  // namespace

void EmbeddedCloudClient::LoginWithAndroidDeviceID(const LoginRequest& request,
                                                   std::function<void(const LoginResult&)> onSuccess,
                                                   ErrorCallback onError) {
  // Begin comes first because the job needs the id, and without threads it runs inside Enqueue.
  uint64_t id = pending_.Begin("LoginWithAndroidDeviceID", std::move(onError),
                               {{"device", request.AndroidDevice}, {"create", request.CreateAccount}});
  Enqueue(
      [this, id, request, onSuccess = std::move(onSuccess)](CloudDatabase* db, const std::string& openError) {
        if (!db) return pending_.Fail(id, Unavailable(openError));
        auto r = db->Login(request.AndroidDeviceId, request.AndroidDevice, request.CreateAccount);
        if (!r) return pending_.Fail(id, r.error);
        // Set on the worker at once, while account_ waits for the answer to be handed out. An
        // update queued right behind the login therefore finds its session. A failed login leaves
        // the earlier session in place.
        session_ = r.value->PlayFabId;
        pending_.Succeed(id, [this, result = *r.value, onSuccess] {
          account_ = result.PlayFabId;
          if (onSuccess) onSuccess(result);
        });
      },
      false);
}

void EmbeddedCloudClient::UpdateUserData(const std::map<std::string, std::string>& data,
                                         std::function<void()> onSuccess, ErrorCallback onError) {
  nlohmann::ordered_json keys = nlohmann::ordered_json::array();
  for (auto& [k, v] : data) keys.push_back(k);
  uint64_t id = pending_.Begin("UpdateUserData", std::move(onError), {{"keys", keys}});
  // The job takes its own copy of the data, as the caller's map may be gone when the worker gets
  // to it.
  Enqueue(
      [this, id, data, onSuccess = std::move(onSuccess)](CloudDatabase* db, const std::string& openError) {
        if (session_.empty()) return pending_.Fail(id, {ErrorCode::NotLoggedIn, "not logged in", {}});
        if (!db) return pending_.Fail(id, Unavailable(openError));
        auto r = db->UpdateUserData(session_, data, Writer::Client);
        if (!r) return pending_.Fail(id, r.error);
        pending_.Succeed(id, onSuccess);
      },
      true);
}

void EmbeddedCloudClient::GetUserData(const std::vector<std::string>& keys,
                                      std::function<void(const GetUserDataResult&)> onSuccess, ErrorCallback onError) {
  uint64_t id = pending_.Begin("GetUserData", std::move(onError), {{"keys", keys}});
  Enqueue(
      [this, id, keys, onSuccess = std::move(onSuccess)](CloudDatabase* db, const std::string& openError) {
        if (session_.empty()) return pending_.Fail(id, {ErrorCode::NotLoggedIn, "not logged in", {}});
        if (!db) return pending_.Fail(id, Unavailable(openError));
        if (keys.empty()) return pending_.Fail(id, {ErrorCode::InvalidRequest, "no keys to read", {}});
        auto r = db->GetUserData(session_, keys);
        if (!r) return pending_.Fail(id, r.error);
        GetUserDataResult result;
        for (auto& [k, v] : *r.value) result.Data[k] = UserDataRecord{v};
        pending_.Succeed(id, [result = std::move(result), onSuccess] {
          if (onSuccess) onSuccess(result);
        });
      },
      false);
}

void EmbeddedCloudClient::GetTitleData(const std::vector<std::string>& keys,
                                       std::function<void(const std::map<std::string, std::string>&)> onSuccess,
                                       ErrorCallback onError) {
  uint64_t id = pending_.Begin("GetTitleData", std::move(onError), {{"keys", keys}});
  Enqueue(
      [this, id, keys, onSuccess = std::move(onSuccess)](CloudDatabase* db, const std::string& openError) {
        // Title data belong to no account, yet reading them needs a login too. This test precedes
        // the one of the database, so a missing login is reported even when the file cannot be
        // opened.
        if (session_.empty()) return pending_.Fail(id, {ErrorCode::NotLoggedIn, "not logged in", {}});
        if (!db) return pending_.Fail(id, Unavailable(openError));
        if (keys.empty()) return pending_.Fail(id, {ErrorCode::InvalidRequest, "no keys to read", {}});
        auto r = db->GetTitleData(keys);
        if (!r) return pending_.Fail(id, r.error);
        pending_.Succeed(id, [data = std::move(*r.value), onSuccess] {
          if (onSuccess) onSuccess(data);
        });
      },
      false);
}

}  // namespace engine::cloud
