// The page's HTTP back-end: the browser's fetch, polled from the frame loop (see Http.h).
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/http/Http.h"
#include "engine/platform/http/HttpRules.h"

// The JavaScript half: one record per request in flight, filled in by the browser's promises and
// read by the frame loop. States: 0 waiting for the answer's head, 1 body arriving, 2 done,
// 3 failed, 4 body over the cap, 5 an https address answered from plain http.
// clang-format off
EM_JS(void, velmora_fetch_start, (double id, const char* method, const char* url, const char* headers,
                                  const char* body, int bodyLength, int redirects, double maxBytes), {
  const requests = Module.velmoraFetches || (Module.velmoraFetches = new Map());
  const r = {state: 0, status: 0, chunks: [], size: 0, error: "", controller: new AbortController()};
  requests.set(id, r);
  const address = UTF8ToString(url);
  const init = {method: UTF8ToString(method), cache: "no-store", credentials: "omit",
                redirect: redirects ? "follow" : "manual", signal: r.controller.signal, headers: {}};
  for (const line of JSON.parse(UTF8ToString(headers))) {
    // Splits at the first colon, so "X-A: b:c" gives the name "X-A" and the value "b:c". A line
    // with no colon, or with nothing before it, is left out.
    const colon = line.indexOf(":");
    if (colon > 0) init.headers[line.slice(0, colon).trim()] = line.slice(colon + 1).trim();
  }
  if (init.method === "POST") init.body = HEAPU8.slice(body, body + bodyLength);
  const secure = /^https:/i.test(address);
  const end = (state, error) => {
    if (r.state >= 2) return;
    r.state = state;
    r.error = error || "";
    if (state !== 2) { r.chunks = []; try { r.controller.abort(); } catch (e) {} }
  };
  fetch(address, init).then(async (answer) => {
    if (answer.type === "opaqueredirect") return end(3, "a redirect that is not followed here");
    r.status = answer.status;
    r.state = Math.max(r.state, 1);
    if (secure && /^http:/i.test(answer.url)) return end(5, "redirected to " + answer.url);
    const declared = Number(answer.headers.get("content-length"));
    if (declared > maxBytes) return end(4);
    if (!answer.body) return end(2);
    const reader = answer.body.getReader();
    for (;;) {
      // The state is read again after each wait because end() is final: a record that has ended
      // takes no more data.
      const {done, value} = await reader.read();
      if (r.state >= 2) return;
      if (done) return end(2);
      // The size is counted before the chunk is kept. With a cap of 100 and 90 bytes stored, a
      // chunk of 20 makes 110, so the request ends in state 4 and end() drops the earlier chunks.
      r.size += value.length;
      if (r.size > maxBytes) return end(4);
      r.chunks.push(value);
    }
  }).catch((e) => end(3, String(e && e.message || e)));
});

// An id with no record reads as failed, so Pump ends such a transfer instead of waiting for it.
EM_JS(int, velmora_fetch_state, (double id), {
  const r = Module.velmoraFetches && Module.velmoraFetches.get(id);
  return r ? r.state : 3;
});

EM_JS(int, velmora_fetch_status, (double id), {
  const r = Module.velmoraFetches && Module.velmoraFetches.get(id);
  return r ? r.status : 0;
});

// Zero except in state 2. This matches end(), which empties the chunks in the other final states,
// so the buffer sized from it fits what velmora_fetch_take copies.
EM_JS(double, velmora_fetch_size, (double id), {
  const r = Module.velmoraFetches && Module.velmoraFetches.get(id);
  return r && r.state === 2 ? r.size : 0;
});

// Counts UTF-8 bytes without the terminating zero; Collect adds room for it.
EM_JS(int, velmora_fetch_error_length, (double id), {
  const r = Module.velmoraFetches && Module.velmoraFetches.get(id);
  return r ? lengthBytesUTF8(r.error) : 0;
});

// Copies the body (or the error text) into the buffer and forgets the request.
EM_JS(void, velmora_fetch_take, (double id, char* body, char* error, int errorSize), {
  const r = Module.velmoraFetches && Module.velmoraFetches.get(id);
  if (!r) return;
  Module.velmoraFetches.delete(id);
  if (errorSize > 0) stringToUTF8(r.error, error, errorSize);
  let at = body;
  for (const c of r.chunks) { HEAPU8.set(c, at); at += c.length; }
});

// The record is deleted before the abort. Promises that settle afterwards still write to their own
// record, but it can no longer be looked up by id.
EM_JS(void, velmora_fetch_abort, (double id), {
  const r = Module.velmoraFetches && Module.velmoraFetches.get(id);
  if (!r) return;
  Module.velmoraFetches.delete(id);
  try { r.controller.abort(); } catch (e) {}
});
// clang-format on

namespace engine::http {
namespace {

using Clock = std::chrono::steady_clock;
using detail::Emit;
using detail::Refuse;

// The C++ half of a request; status, body and error stay in the JavaScript record of the same id
// until Collect takes them.
struct Transfer {
  uint64_t id = 0;
  Request request;
  Callback callback;
  Clock::time_point started;
  // The frame time at which Pump first saw the answer's head; empty while none has been seen.
  std::optional<Clock::time_point> headAt;
};

// Shutdown clears owner but leaves nextId running, so a late promise cannot meet a new request
// with an old id.
struct State {
  Engine* owner = nullptr;
  uint64_t nextId = 1;
  std::map<uint64_t, std::unique_ptr<Transfer>> transfers;
};

State& S() {
  static State s;
  return s;
}

// JavaScript numbers are doubles, which hold whole numbers exactly up to 2^53; ids count up from
// 1.
double JsId(uint64_t id) { return static_cast<double>(id); }

// Ends a transfer: trace, and its callback posted for step 2 of this frame.
void Finish(uint64_t id, Response response, bool deliver = true) {
  auto& transfers = S().transfers;
  auto it = transfers.find(id);
  // Does not touch the JavaScript record: callers must have taken or aborted it already, or it
  // would stay in the page's map.
  if (it == transfers.end()) return;
  std::unique_ptr<Transfer> t = std::move(it->second);
  transfers.erase(it);
  Emit(t->request, response);
  if (deliver && t->callback) Engine::Post([cb = std::move(t->callback), r = std::move(response)] { cb(r); });
}

// The answer the browser finished (state 2 to 5), read out of JavaScript.
Response Collect(const Transfer& t, int state) {
  // Status, size and error length must be read before velmora_fetch_take, which deletes the
  // record.
  Response r;
  if (int status = velmora_fetch_status(JsId(t.id)); status > 0) r.status = status;
  const size_t size = static_cast<size_t>(velmora_fetch_size(JsId(t.id)));
  // One extra byte holds the terminator that stringToUTF8 writes. A 6-byte message uses a 7-byte
  // buffer and is cut back to 6 below.
  std::string error(static_cast<size_t>(velmora_fetch_error_length(JsId(t.id))) + 1, '\0');
  r.body.resize(size);
  velmora_fetch_take(JsId(t.id), r.body.data(), error.data(), static_cast<int>(error.size()));
  error.resize(error.size() - 1);
  switch (state) {
    // Success returns at once; the other states fall through to the shared Error ending.
    case 2: r.outcome = Outcome::Success; return r;
    case 4:
      r.error = detail::TooLargeError(t.request);
      r.bodyTooLarge = true;
      break;
    case 5: r.error = detail::DowngradeError(error); break;
    default: r.error = error.empty() ? "the request failed" : error; break;
  }
  r.outcome = Outcome::Error;
  r.body.clear();
  return r;
}

void Pump() {
  State& s = S();
  if (s.transfers.empty()) return;
  const Clock::time_point now = Clock::now();
  // Results are held back until the loop ends, because Finish erases from the map being walked.
  std::vector<std::pair<uint64_t, Response>> done;
  for (auto& [id, t] : s.transfers) {
    const int state = velmora_fetch_state(JsId(id));
    // Checked before the time limits, so an answer that is already complete is delivered even when
    // this frame comes late.
    if (state >= 2) {
      done.emplace_back(id, Collect(*t, state));
      continue;
    }
    if (state == 1 && !t->headAt) t->headAt = now;
    const auto processing = std::chrono::milliseconds(std::max(1, t->request.processingTimeoutMs));
    const auto connect = std::chrono::milliseconds(std::max(1, t->request.connectTimeoutMs));
    // With both limits at 2000 ms, a request with no head is late after 4000 ms. If the head was
    // seen at 1500 ms, the body has until 3500 ms, counted from the start.
    const bool late = t->headAt ? now - *t->headAt > processing : now - t->started > connect + processing;
    if (!late) continue;
    velmora_fetch_abort(JsId(id));
    Response r;
    r.outcome = Outcome::Timeout;
    r.error = "the response did not arrive in time";
    if (t->headAt) r.status = velmora_fetch_status(JsId(id));
    done.emplace_back(id, std::move(r));
  }
  for (auto& [id, r] : done) Finish(id, std::move(r));
}

}  // namespace

uint64_t HttpClient::Send(Request request, Callback callback) {
  State& s = S();
  switch (detail::Admit(request, callback, s.owner, [] { Pump(); })) {
    case detail::Admission::NoEngine: return 0;
    // A refused request still gets an id of its own; 0 is kept for a missing engine.
    case detail::Admission::Refused: return s.nextId++;
    case detail::Admission::Send: break;
  }
  auto t = std::make_unique<Transfer>();
  t->id = s.nextId++;
  t->request = std::move(request);
  t->callback = std::move(callback);
  t->started = Clock::now();
  const Request& q = t->request;
  // Passed as one JSON array, so the JavaScript side gets the separate lines back without needing
  // a separator of its own.
  const std::string headers = nlohmann::json(q.headers).dump();
  // The browser accepts no redirect count, so the limit shrinks to yes or no: 0 means manual, and
  // a redirect then ends the request in Error.
  const bool follow = q.followRedirects && q.maxRedirects > 0;
  // The JavaScript side copies the strings and the body during this call and keeps no pointer into
  // C++ memory.
  velmora_fetch_start(JsId(t->id), q.method.c_str(), q.url.c_str(), headers.c_str(), q.body.data(),
                      static_cast<int>(q.body.size()), follow ? 1 : 0, static_cast<double>(q.maxBodyBytes));
  uint64_t id = t->id;
  // Stored after the start, yet no answer can be missed: promises settle once control is back with
  // the browser, and Pump reads the state by polling.
  s.transfers.emplace(id, std::move(t));
  return id;
}

bool HttpClient::Abort(uint64_t id) {
  if (!S().transfers.contains(id)) return false;
  // Stops the browser's work and drops its record first, since Finish handles the C++ half alone.
  velmora_fetch_abort(JsId(id));
  Response r;
  r.outcome = Outcome::Aborted;
  r.error = "the request was cancelled";
  Finish(id, std::move(r));
  return true;
}

size_t HttpClient::inFlight() { return S().transfers.size(); }

void HttpClient::Shutdown() {
  // Ids are copied because Finish erases from the map.
  std::vector<uint64_t> ids;
  for (auto& [id, t] : S().transfers) ids.push_back(id);
  for (uint64_t id : ids) {
    velmora_fetch_abort(JsId(id));
    Response r;
    r.outcome = Outcome::Aborted;
    r.error = "the engine stopped";
    // With deliver off the request is still traced, but its callback is destroyed without being
    // called.
    Finish(id, std::move(r), false);
  }
  S().owner = nullptr;
}

}  // namespace engine::http
