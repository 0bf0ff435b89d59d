/*
 * Runs HTTP transfers on one libcurl multi handle kept in a shared State. Send checks a request,
 * loads libcurl if needed, sets up an easy handle and stores the Transfer under its id. Pump,
 * passed to Admit by Send, advances the transfers, collects finished ones and ends those past
 * their processing timeout. Pump, Abort and Shutdown all end a stored transfer through Finish,
 * which takes it out of the map, traces it, frees its handles and posts the callback. The state
 * has no lock, so these calls belong on one thread.
 */
#include "engine/platform/http/Http.h"

// The calls go through a table of the library's functions, not the type-checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/SharedLibrary.h"
#include "engine/platform/http/HttpRules.h"

namespace engine::http {
namespace {

using detail::Emit;
using detail::Refuse;
using detail::StartsWithNoCase;

using Clock = std::chrono::steady_clock;

// Slack on libcurl's own overall limit, which only backs up the processing timeout kept here.
constexpr int kOverallSlackMs = 1000;

// One request in flight. libcurl holds raw pointers to this object, its error buffer, its request
// body and its header list, so it must keep its address until Release; that is why the map stores
// it by unique_ptr.
struct Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  Request request;
  Callback callback;
  std::string body;
  bool tooLarge = false;
  Clock::time_point started;
  // Empty until Pump first sees a connection time; the processing timeout is not checked before
  // then.
  std::optional<Clock::time_point> connectedAt;
  char error[CURL_ERROR_SIZE] = {};
};

// Shutdown clears owner but keeps multi and nextId, so ids are not reused if requests are sent
// again later.
struct State {
  CURLM* multi = nullptr;
  Engine* owner = nullptr;
  uint64_t nextId = 1;
  std::map<uint64_t, std::unique_ptr<Transfer>> transfers;
};

State& S() {
  static State s;
  return s;
}

// libcurl, opened with the first request: a run that fetches nothing never maps it, its
// protocols or its TLS library.
// clang-format off
#define CURL_FUNCTIONS(X) \
  X(GlobalInit, curl_global_init) \
  X(EasyInit, curl_easy_init) \
  X(EasyCleanup, curl_easy_cleanup) \
  X(EasySetopt, curl_easy_setopt) \
  X(EasyGetinfo, curl_easy_getinfo) \
  X(EasyStrerror, curl_easy_strerror) \
  X(MultiInit, curl_multi_init) \
  X(MultiAddHandle, curl_multi_add_handle) \
  X(MultiRemoveHandle, curl_multi_remove_handle) \
  X(MultiPerform, curl_multi_perform) \
  X(MultiPoll, curl_multi_poll) \
  X(MultiInfoRead, curl_multi_info_read) \
  X(SlistAppend, curl_slist_append) \
  X(SlistFreeAll, curl_slist_free_all)
// clang-format on
VELMORA_LIBRARY_API(CurlApi, CURL_FUNCTIONS)
// The library once opened (every transfer was made through it).
const CurlApi* curl = nullptr;

// Opens and initialises libcurl once; false (why in error) when it cannot be loaded.
bool GlobalInit(std::string& error) {
  static std::once_flag once;
  static std::string why;
  // A failed load is not tried again: curl stays null and the static reason is handed out on each
  // later call.
  std::call_once(once, [] {
    curl = LateLibrary<CurlApi>(VELMORA_CURL_LIBRARY, &why);
    if (curl) curl->GlobalInit(CURL_GLOBAL_DEFAULT);
  });
  error = why;
  return curl != nullptr;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // Compares with the room left instead of adding sizes, which could overflow. With a cap of 100
  // and 90 bytes stored, a chunk of 20 exceeds the room of 10 and is refused whole; the min keeps
  // the subtraction from wrapping below zero.
  if (n > t->request.maxBodyBytes - std::min(t->body.size(), t->request.maxBodyBytes)) {
    t->tooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  t->body.append(data, n);
  return n;
}

// The easy handle leaves the multi handle before it is cleaned up, as libcurl requires, and the
// header list is freed last because the handle refers to it. Cleared pointers make a second call
// do nothing.
void Release(Transfer& t) {
  if (t.easy) {
    if (S().multi) curl->MultiRemoveHandle(S().multi, t.easy);
    curl->EasyCleanup(t.easy);
    t.easy = nullptr;
  }
  if (t.headers) {
    curl->SlistFreeAll(t.headers);
    t.headers = nullptr;
  }
}

// libcurl reports code 0 when no response has been received; that becomes an empty status rather
// than a number.
std::optional<int> StatusOf(CURL* easy) {
  long code = 0;
  if (easy && curl->EasyGetinfo(easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code > 0)
    return static_cast<int>(code);
  return std::nullopt;
}

bool Connected(CURL* easy) {
  curl_off_t t = 0;
  return easy && curl->EasyGetinfo(easy, CURLINFO_CONNECT_TIME_T, &t) == CURLE_OK && t > 0;
}

// Ends a transfer: trace, release, and its callback posted for step 2 of this frame.
void Finish(uint64_t id, Response response, bool deliver = true) {
  // An unknown id is ignored. The transfer leaves the map first, then the status is read while the
  // easy handle still exists, and the trace is written before Release. The callback is posted, not
  // called here, so it cannot change the map while Pump is working through its results.
  auto& transfers = S().transfers;
  auto it = transfers.find(id);
  if (it == transfers.end()) return;
  std::unique_ptr<Transfer> t = std::move(it->second);
  transfers.erase(it);
  if (!response.status) response.status = StatusOf(t->easy);
  // A partial body is dropped with the transfer on other outcomes.
  if (response.outcome == Outcome::Success) response.body = std::move(t->body);
  Emit(t->request, response);
  Release(*t);
  if (deliver && t->callback) Engine::Post([cb = std::move(t->callback), r = std::move(response)] { cb(r); });
}

Response FromCurl(Transfer& t, CURLcode code) {
  Response r;
  if (code == CURLE_OK) {
    r.outcome = Outcome::Success;
    return r;
  }
  // libcurl uses one code for both time limits, so the recorded connection time decides: zero
  // means the connection was never made.
  if (code == CURLE_OPERATION_TIMEDOUT) {
    bool connected = Connected(t.easy);
    r.outcome = connected ? Outcome::Timeout : Outcome::ConnectTimeout;
    r.error = connected ? "the response did not arrive in time" : "the connection could not be made in time";
    return r;
  }
  r.outcome = Outcome::Error;
  // A write error counts as too large only if WriteBody set the flag; the other code comes from
  // the limit libcurl applies itself.
  if ((code == CURLE_WRITE_ERROR && t.tooLarge) || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = detail::TooLargeError(t.request);
    r.bodyTooLarge = true;
    return r;
  }
  r.error = curl->EasyStrerror(code);
  if (t.error[0]) r.error += std::string(": ") + t.error;
  // Send has already required http or https, so on an https request this code points to a redirect
  // to a protocol that was not allowed.
  if (code == CURLE_UNSUPPORTED_PROTOCOL && StartsWithNoCase(t.request.url, "https://"))
    r.error = detail::DowngradeError(r.error);
  return r;
}

void Pump() {
  State& s = S();
  if (s.transfers.empty() || !s.multi) return;
  int running = 0;
  curl->MultiPerform(s.multi, &running);
  if (running > 0 && !Application::hasWindow()) {
    // A frame of 0.25 s gives 250 ms and is cut to 50; a zero frame time skips the wait. The
    // second perform handles what arrived during it.
    int waitMs = std::clamp(static_cast<int>(Time::unscaledDeltaTime * 1000.0f), 0, 50);
    if (waitMs > 0) {
      curl->MultiPoll(s.multi, nullptr, 0, waitMs, nullptr);
      curl->MultiPerform(s.multi, &running);
    }
  }
  // Ids and codes are copied out first because Finish removes handles from the multi handle, after
  // which libcurl's messages are no longer valid.
  std::vector<std::pair<uint64_t, CURLcode>> done;
  int left = 0;
  while (CURLMsg* m = curl->MultiInfoRead(s.multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    char* priv = nullptr;
    curl->EasyGetinfo(m->easy_handle, CURLINFO_PRIVATE, &priv);
    if (auto* t = reinterpret_cast<Transfer*>(priv)) done.emplace_back(t->id, m->data.result);
  }
  for (auto& [id, code] : done) {
    auto it = s.transfers.find(id);
    if (it != s.transfers.end()) Finish(id, FromCurl(*it->second, code));
  }
  // The processing timeout runs from the moment the connection was made.
  Clock::time_point now = Clock::now();
  // Late ids are gathered before finishing, since Finish erases from the map this loop walks.
  std::vector<uint64_t> late;
  for (auto& [id, t] : s.transfers) {
    if (!t->connectedAt) {
      curl_off_t us = 0;
      if (curl->EasyGetinfo(t->easy, CURLINFO_CONNECT_TIME_T, &us) == CURLE_OK && us > 0)
        t->connectedAt = t->started + std::chrono::microseconds(us);
    }
    if (t->connectedAt && now - *t->connectedAt > std::chrono::milliseconds(t->request.processingTimeoutMs))
      late.push_back(id);
  }
  for (uint64_t id : late) {
    Response r;
    r.outcome = Outcome::Timeout;
    r.error = "the response did not arrive in time";
    Finish(id, std::move(r));
  }
}

}  // namespace

uint64_t HttpClient::Send(Request request, Callback callback) {
  State& s = S();
  switch (detail::Admit(request, callback, s.owner, [] { Pump(); })) {
    case detail::Admission::NoEngine: return 0;
    // A refused request still uses up an id, so the caller can tell it from the 0 of a missing
    // engine.
    case detail::Admission::Refused: return s.nextId++;
    case detail::Admission::Send: break;
  }
  std::string loadError;
  if (!GlobalInit(loadError)) {
    Refuse(request, "the HTTP client could not be set up: " + loadError, std::move(callback));
    return s.nextId++;
  }
  // Created once and shared by later requests, which lets libcurl reuse open connections.
  if (!s.multi) s.multi = curl->MultiInit();
  auto t = std::make_unique<Transfer>();
  t->id = s.nextId++;
  t->request = std::move(request);
  t->callback = std::move(callback);
  t->started = Clock::now();
  t->easy = curl->EasyInit();
  if (!s.multi || !t->easy) {
    Response r;
    r.error = "the HTTP client could not be set up";
    Refuse(t->request, r.error, std::move(t->callback));
    if (t->easy) curl->EasyCleanup(t->easy);
    return t->id;
  }
  // Bound after the request has moved into the Transfer, so the pointers taken from it below stay
  // valid for the whole transfer.
  const Request& q = t->request;
  CURL* e = t->easy;
  curl->EasySetopt(e, CURLOPT_URL, q.url.c_str());
  if (q.method == "POST") {
    curl->EasySetopt(e, CURLOPT_POST, 1L);
    curl->EasySetopt(e, CURLOPT_POSTFIELDS, q.body.c_str());
    // libcurl does not copy the body given by POSTFIELDS; the explicit size lets it contain zero
    // bytes.
    curl->EasySetopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(q.body.size()));
  } else {
    curl->EasySetopt(e, CURLOPT_HTTPGET, 1L);
  }
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
  curl->EasySetopt(e, CURLOPT_NOSIGNAL, 1L);
  curl->EasySetopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(t.get()));
  curl->EasySetopt(e, CURLOPT_ERRORBUFFER, t->error);
  curl->EasySetopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
  curl->EasySetopt(e, CURLOPT_WRITEDATA, t.get());
  // Stops a transfer early when the server declares too large a length; WriteBody enforces the
  // same cap on what really arrives.
  curl->EasySetopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(q.maxBodyBytes));
  curl->EasySetopt(e, CURLOPT_FOLLOWLOCATION, q.followRedirects ? 1L : 0L);
  curl->EasySetopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, q.maxRedirects)));
  curl->EasySetopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Never downgraded: what an https address answers is not read from plain http.
  curl->EasySetopt(e, CURLOPT_REDIR_PROTOCOLS_STR, StartsWithNoCase(q.url, "https://") ? "https" : "http,https");
  curl->EasySetopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to match the host name.
  curl->EasySetopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!q.trustedCertificatesPem.empty()) {
    curl_blob trusted{const_cast<char*>(q.trustedCertificatesPem.data()), q.trustedCertificatesPem.size(),
                      CURL_BLOB_COPY};
    curl->EasySetopt(e, CURLOPT_CAINFO_BLOB, &trusted);
  }
  curl->EasySetopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  // At least 1 ms, because libcurl reads 0 as its own default, not as no time at all.
  curl->EasySetopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, q.connectTimeoutMs)));
  curl->EasySetopt(
      e, CURLOPT_TIMEOUT_MS,
      static_cast<long>(std::max(1, q.connectTimeoutMs) + std::max(1, q.processingTimeoutMs) + kOverallSlackMs));
  std::string agent = Application::productName() + "/" + Application::version();
  curl->EasySetopt(e, CURLOPT_USERAGENT, agent.c_str());
  t->headers = curl->SlistAppend(t->headers, "Cache-Control: no-cache");
  t->headers = curl->SlistAppend(t->headers, "Pragma: no-cache");
  for (const std::string& line : q.headers) t->headers = curl->SlistAppend(t->headers, line.c_str());
  // libcurl keeps a pointer to this list, so it is stored in the Transfer and freed after the
  // handle.
  curl->EasySetopt(e, CURLOPT_HTTPHEADER, t->headers);
  // Read now because t is moved into the map below.
  uint64_t id = t->id;
  if (curl->MultiAddHandle(s.multi, e) != CURLM_OK) {
    Release(*t);
    Refuse(t->request, "the transfer could not be started", std::move(t->callback));
    return id;
  }
  s.transfers.emplace(id, std::move(t));
  return id;
}

bool HttpClient::Abort(uint64_t id) {
  if (!S().transfers.contains(id)) return false;
  Response r;
  r.outcome = Outcome::Aborted;
  r.error = "the request was cancelled";
  Finish(id, std::move(r));
  return true;
}

size_t HttpClient::inFlight() { return S().transfers.size(); }

void HttpClient::Shutdown() {
  // Ids are copied first, as Finish erases from the map.
  std::vector<uint64_t> ids;
  for (auto& [id, t] : S().transfers) ids.push_back(id);
  for (uint64_t id : ids) {
    Response r;
    r.outcome = Outcome::Aborted;
    r.error = "the engine stopped";
    Finish(id, std::move(r), false);
  }
  S().owner = nullptr;
}

}  // namespace engine::http
