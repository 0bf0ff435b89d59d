/*
 * Turns one parsed request into one response by passing it through checks ordered from cheap to
 * costly. Handle wraps Dispatch, so that failures thrown as std::exception become a plain refusal
 * and the CORS and cache headers go on refusals too. Dispatch settles preflights and the health
 * check first, then path, method and the login limit by address, and only then parses the body.
 * Calls other than login pass the ticket's hash to the store, which decides whether the session is
 * live. The two rate limiters are the state changed here across requests.
 */
#include "server/Service.h"

#include <algorithm>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "server/Tickets.h"

namespace server {

namespace protocol = engine::cloud::protocol;
using engine::cloud::ErrorCode;

namespace {

// The replace handler swaps invalid UTF-8 for the replacement character; the default one would
// throw on a stored string with bad bytes.
Response Answer(const nlohmann::json& body) {
  return {200, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), {}};
}

template <class T>
Response Failed(const Outcome<T>& outcome) {
  return Service::Refusal(outcome.error.code, outcome.error.errorMessage);
}

// The hash of the request's bearer ticket; empty when there is none of the right shape.
std::string TicketHash(const std::string& authorization) {
  // The scheme must match exactly, case and single space included. The shape test comes before
  // hashing, so a malformed ticket ends as an empty hash and never reaches the store.
  static const std::string kScheme = "Bearer ";
  if (authorization.size() <= kScheme.size() || authorization.compare(0, kScheme.size(), kScheme) != 0) return {};
  std::string ticket = authorization.substr(kScheme.size());
  return IsTicketShape(ticket) ? HashTicket(ticket) : std::string();
}

}  // namespace

// Both the store and the options are held by reference and must outlive the service.
Service::Service(PgStore& store, const Options& options)
    : store_(store), options_(options), perAddress_(options.loginsPerAddress), perDevice_(options.loginsPerDevice) {}

Response Service::Refusal(ErrorCode code, const std::string& message, int status) {
  Response r{status ? status : protocol::StatusOf(code), protocol::ErrorBody(code, message).dump(), {}};
  // A bucket refills completely in a minute, so 60 seconds is enough even for an emptied one.
  if (code == ErrorCode::RateLimited) r.headers.emplace_back("Retry-After", "60");
  return r;
}

std::string Service::ClientAddress(const Request& request) const {
  if (options_.trustProxy && !request.forwardedFor.empty()) {
    // Each proxy appends the address it saw, so the last entry comes from the nearest one, while
    // earlier ones may be the client's own text. "a, b" gives "b"; without a comma rfind returns
    // npos, and npos + 1 is 0, which keeps the whole value.
    std::string last = request.forwardedFor.substr(request.forwardedFor.rfind(',') + 1);
    last.erase(0, last.find_first_not_of(' '));
    last.erase(last.find_last_not_of(' ') + 1);
    if (!last.empty()) return last;
  }
  return request.peer;
}

bool Service::Cors(const Request& request, Response& response) const {
  // Without an Origin header there is nothing to allow, so this succeeds and adds no headers.
  if (request.origin.empty()) return true;
  bool any = std::find(options_.corsOrigins.begin(), options_.corsOrigins.end(), "*") != options_.corsOrigins.end();
  if (!any &&
      std::find(options_.corsOrigins.begin(), options_.corsOrigins.end(), request.origin) == options_.corsOrigins.end())
    return false;
  // The origin itself is echoed even when "*" is configured, so the answer differs by origin and
  // Vary tells caches to keep them apart.
  response.headers.emplace_back("Access-Control-Allow-Origin", request.origin);
  response.headers.emplace_back("Vary", "Origin");
  return true;
}

Response Service::Handle(const Request& request) {
  Response response;
  try {
    response = Dispatch(request);
  } catch (const std::exception& e) {
    // The exception's text goes to the log only; the client gets a fixed message.
    engine::Log::Error(std::string("service: ") + request.target + ": " + e.what());
    response = Refusal(ErrorCode::Internal, "the service failed");
  }
  // Dispatch has already put these headers on a preflight's answer, and a second
  // Access-Control-Allow-Origin would make browsers reject it. For other methods the result is
  // ignored: an origin not on the list gets its answer without the headers.
  if (request.method != "OPTIONS") Cors(request, response);
  response.headers.emplace_back("Cache-Control", "no-store");
  return response;
}

Response Service::Dispatch(const Request& request) {
  const std::string path = request.target.substr(0, request.target.find('?'));
  if (request.method == "OPTIONS") {
    Response r{204, "", {}};
    // Cors accepts an empty origin, so a preflight without one has to be refused separately.
    if (request.origin.empty() || !Cors(request, r))
      return Refusal(ErrorCode::InvalidRequest, "origin not allowed", 403);
    r.headers.emplace_back("Access-Control-Allow-Methods", "POST");
    r.headers.emplace_back("Access-Control-Allow-Headers", "Authorization, Content-Type");
    r.headers.emplace_back("Access-Control-Max-Age", "600");
    return r;
  }
  if (path == "/health") {
    if (request.method != "GET") return Refusal(ErrorCode::InvalidRequest, "use GET", 405);
    auto ping = store_.Ping();
    if (!ping) return Failed(ping);
    return Answer({{"status", "ok"}});
  }
  static const char* const kPaths[] = {
      protocol::kLogin,        protocol::kUserDataUpdate,    protocol::kUserDataGet,
      protocol::kTitleDataGet, protocol::kLeaderboardSubmit, protocol::kLeaderboardTop};
  if (std::find(std::begin(kPaths), std::end(kPaths), path) == std::end(kPaths))
    return Refusal(ErrorCode::InvalidRequest, "no such request: " + path.substr(0, 100), 404);
  if (request.method != "POST") return Refusal(ErrorCode::InvalidRequest, "use POST", 405);
  // Counted before the body is parsed, so a flood of logins from one address costs no parsing.
  // Malformed logins use up tokens too.
  if (path == protocol::kLogin && !perAddress_.Allow(ClientAddress(request)))
    return Refusal(ErrorCode::RateLimited, "too many logins from this address; try again later");

  std::string why;
  nlohmann::json body = engine::ParseJson(request.body, "a request to " + path, &why);
  if (body.is_discarded()) return Refusal(ErrorCode::InvalidRequest, "the body is not JSON: " + why.substr(0, 200));

  if (path == protocol::kLogin) {
    engine::cloud::LoginRequest login;
    if (why = protocol::ReadLogin(body, login); !why.empty()) return Refusal(ErrorCode::InvalidRequest, why);
    // The device id is known only after parsing. A login refused here has already spent a token of
    // its address.
    if (!perDevice_.Allow(login.AndroidDeviceId))
      return Refusal(ErrorCode::RateLimited, "too many logins of this device; try again later");
    auto session = store_.Login(login);
    if (!session) return Failed(session);
    return Answer(protocol::LoginAnswer(session.value->result, session.value->ticket));
  }

  std::string ticketHash = TicketHash(request.authorization);
  if (ticketHash.empty()) return Refusal(ErrorCode::NotLoggedIn, "no session ticket; log in first");

  if (path == protocol::kUserDataUpdate) {
    std::map<std::string, std::string> data;
    if (why = protocol::ReadUpdate(body, data); !why.empty()) return Refusal(ErrorCode::InvalidRequest, why);
    auto r = store_.UpdatePlayerData(ticketHash, data);
    return r ? Answer(nlohmann::json::object()) : Failed(r);
  }
  if (path == protocol::kUserDataGet || path == protocol::kTitleDataGet) {
    std::vector<std::string> keys;
    if (why = protocol::ReadKeys(body, keys); !why.empty()) return Refusal(ErrorCode::InvalidRequest, why);
    // Both reads take the same list of keys and give the same form of answer; only the store call
    // differs.
    auto r =
        path == protocol::kUserDataGet ? store_.PlayerData(ticketHash, keys) : store_.TitleDataFor(ticketHash, keys);
    return r ? Answer(protocol::DataAnswer(*r.value)) : Failed(r);
  }
  if (path == protocol::kLeaderboardSubmit) {
    engine::cloud::ScoreSubmission submission;
    if (why = protocol::ReadSubmit(body, submission); !why.empty()) return Refusal(ErrorCode::InvalidRequest, why);
    auto r = store_.SubmitScore(ticketHash, submission);
    return r ? Answer(protocol::SubmitAnswer(*r.value)) : Failed(r);
  }
  // Only the leaderboard's top request is left, since kPaths admitted the path and the branches
  // above returned for the others. A path added to kPaths without its own branch would be handled
  // as this one.
  std::string board;
  int64_t count = 0;
  if (why = protocol::ReadTop(body, board, count); !why.empty()) return Refusal(ErrorCode::InvalidRequest, why);
  auto r = store_.Leaderboard(ticketHash, board, count);
  return r ? Answer(protocol::TopAnswer(*r.value)) : Failed(r);
}

}  // namespace server
