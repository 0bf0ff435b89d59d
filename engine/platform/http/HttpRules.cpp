/*
 * Decides whether a request may go out, and ends the ones that may not. Admit is the gate: it ties
 * the back-end's state to the running engine, sees that the per-frame pump is hooked in, then
 * tests the method and the address. A request that fails a test goes to Refuse, which traces and
 * logs it and queues its callback; one that passes is left to the caller to send.
 */
#include "engine/platform/http/HttpRules.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine::http {
namespace {
constexpr size_t kMaxUrlLength = 8192;
}  // namespace

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Success: return "success";
    case Outcome::Error: return "error";
    case Outcome::Aborted: return "aborted";
    case Outcome::ConnectTimeout: return "connect_timeout";
    case Outcome::Timeout: return "timeout";
  }
  return "error";
}

uint64_t HttpClient::Get(Request request, Callback callback) {
  request.method = "GET";
  return Send(std::move(request), std::move(callback));
}

namespace detail {

// The callback comes by reference because it is moved from only when the request is refused; after
// Send or NoEngine the caller still holds it.
Admission Admit(const Request& request, Callback& callback, Engine*& owner, void (*pump)()) {
  Engine* engine = Engine::Current();
  if (!engine) {
    Log::Error("http: no engine runs; " + request.url.substr(0, 200) + " was not requested");
    return Admission::NoEngine;
  }
  if (owner != engine) {
    HttpClient::Shutdown();  // requests of an engine that has gone have nobody left to answer
    owner = engine;
  }
  if (!engine->HasHook(Phase::Input, "http")) engine->SetHook(Phase::Input, "http", pump);
  if (request.method != "GET" && request.method != "POST") {
    Refuse(request, "only GET and POST are sent", std::move(callback));
    return Admission::Refused;
  }
  if (std::string why = Refusal(request.url); !why.empty()) {
    Refuse(request, why, std::move(callback));
    return Admission::Refused;
  }
  return Admission::Send;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::string Refusal(const std::string& url) {
  if (url.empty()) return "no address";
  if (url.size() > kMaxUrlLength) return "address longer than " + std::to_string(kMaxUrlLength) + " bytes";
  // As unsigned char, the bytes from 0x80 up read as 128 to 255 and pass; as signed values they
  // would be negative and fall under the 0x20 test.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return "address holds a space or a control character";
  if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://"))
    return "only http:// and https:// addresses are fetched";
  return "";
}

void Emit(const Request& request, const Response& r) {
  Trace::Emit("http", {{"method", request.method},
                       {"url", request.url},
                       {"status", r.status ? nlohmann::ordered_json(*r.status) : nlohmann::ordered_json()},
                       {"outcome", OutcomeName(r.outcome)}});
}

void Refuse(const Request& request, const std::string& why, Callback callback) {
  Response r;
  r.outcome = Outcome::Error;
  r.error = "refused: " + why;
  // Tracing and logging come first, because r is moved into the posted closure below.
  Emit(request, r);
  Log::Warning("http: " + r.error + " (" + request.url.substr(0, 200) + ")");
  if (callback) Engine::Post([cb = std::move(callback), r = std::move(r)] { cb(r); });
}

std::string TooLargeError(const Request& request) {
  return "response body larger than " + std::to_string(request.maxBodyBytes) + " bytes";
}

std::string DowngradeError(const std::string& detail) {
  return "refused: an https address is only redirected to https (" + detail + ")";
}

}  // namespace detail
}  // namespace engine::http
