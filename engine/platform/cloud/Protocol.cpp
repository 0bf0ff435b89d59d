/*
 * Turns the protocol's requests and answers into JSON and back, and holds the content checks and
 * the mapping between errors and HTTP statuses. Writers build a body without checking it; readers
 * and Check functions return an empty text for success or else the reason, so callers must test
 * for emptiness. Request readers test the shape first, then the members and their content, and
 * stop at the first failure. Request bodies must hold exactly the named members, while answers may
 * carry extra ones. A reader that fails can leave its output partly filled.
 */
#include "engine/platform/cloud/Protocol.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>

namespace engine::cloud {

const char* ErrorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::ServiceUnavailable: return "ServiceUnavailable";
    case ErrorCode::Timeout: return "Timeout";
    case ErrorCode::MalformedAnswer: return "MalformedAnswer";
    case ErrorCode::NotLoggedIn: return "NotLoggedIn";
    case ErrorCode::InvalidRequest: return "InvalidRequest";
    case ErrorCode::AccountNotFound: return "AccountNotFound";
    case ErrorCode::Internal: return "Internal";
    case ErrorCode::RateLimited: return "RateLimited";
  }
  // Reached only by a value outside the enumerators, since the switch has no default.
  return "Internal";
}

// Without a request name the report still reads as a sentence, such as "cloud request failed:
// Timeout: no answer within 5000 ms".
std::string CloudError::GenerateErrorReport() const {
  return (request.empty() ? std::string("cloud request") : request) + " failed: " + ErrorCodeName(code) + ": " +
         errorMessage;
}

std::string NewAccountId() {
  unsigned char bytes[8];
  // RAND_bytes reports success with exactly 1; on any other result the bytes must not be used.
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    // The random source failing is rare; a time-based id still keeps accounts apart.
    auto t = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    // The lowest byte of the time goes first, so the fastest-changing digits lead the identifier.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(t >> (i * 8));
  }
  static const char* kDigits = "0123456789ABCDEF";
  std::string id;
  // Each byte gives two digits, high half first: 0x3F becomes "3F", and 8 bytes become 16 digits.
  for (unsigned char b : bytes) {
    id.push_back(kDigits[b >> 4]);
    id.push_back(kDigits[b & 0xF]);
  }
  return id;
}

namespace {

bool HasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

// Lengths are counted in bytes, not characters: a key of 256 bytes passes, one of 257 does not.
std::string CheckKey(const std::string& k) {
  if (k.empty() || k.size() > kMaxKeyBytes) return "a key is empty or longer than " + std::to_string(kMaxKeyBytes);
  return {};
}

}  // namespace

// An empty list is refused here, although the stores take one to mean every record; a client
// therefore has to name what it reads.
std::string CheckKeys(const std::vector<std::string>& keys) {
  if (keys.empty()) return "no keys to read";
  if (keys.size() > kMaxKeysPerRequest) return "too many keys in one request";
  for (auto& k : keys)
    if (std::string why = CheckKey(k); !why.empty()) return why;
  return {};
}

// Stops at the first bad record in key order, so the reason names one problem even when there are
// several. An empty value passes; only an empty key is refused.
std::string CheckOperatorUpdate(const std::map<std::string, std::string>& data) {
  if (data.empty()) return "no records to update";
  if (data.size() > kMaxKeysPerRequest) return "too many keys in one request";
  for (auto& [k, v] : data) {
    if (std::string why = CheckKey(k); !why.empty()) return why;
    if (v.size() > kMaxValueBytes) return "the value of \"" + k + "\" is longer than " + std::to_string(kMaxValueBytes);
  }
  return {};
}

std::string CheckNoNul(const std::map<std::string, std::string>& data) {
  for (auto& [k, v] : data)
    if (HasNul(k) || HasNul(v)) return "a key or value holds a NUL character";
  return {};
}

std::string CheckClientUpdate(const std::map<std::string, std::string>& data) {
  // Tested before the general limits, so this reason is given even when the update breaks others
  // too.
  if (data.count(kOperatorOverrideKey))
    return std::string("the key \"") + kOperatorOverrideKey + "\" is set by operators only";
  return CheckOperatorUpdate(data);
}

namespace protocol {

// Not the inverse of CodeOfStatus: Internal is sent as 500, which the other side reads back as
// ServiceUnavailable. The exact name survives only in the "error" member of the body.
int StatusOf(ErrorCode code) {
  switch (code) {
    case ErrorCode::InvalidRequest: return 400;
    case ErrorCode::NotLoggedIn: return 401;
    case ErrorCode::AccountNotFound: return 404;
    case ErrorCode::Timeout: return 408;
    case ErrorCode::RateLimited: return 429;
    case ErrorCode::ServiceUnavailable: return 503;
    case ErrorCode::MalformedAnswer:
    case ErrorCode::Internal: return 500;
  }
  return 500;
}

// Folds many statuses into few kinds, and the order matters: 504 has to be matched as Timeout
// before the test for 500 and above would claim it. What is left over, such as an unfollowed 302
// or a 204, counts as MalformedAnswer.
ErrorCode CodeOfStatus(long status) {
  if (status == 400 || status == 413 || status == 403 || status == 405 || status == 431)
    return ErrorCode::InvalidRequest;
  if (status == 401) return ErrorCode::NotLoggedIn;
  if (status == 404) return ErrorCode::AccountNotFound;
  if (status == 408 || status == 504) return ErrorCode::Timeout;
  if (status == 429) return ErrorCode::RateLimited;
  if (status >= 500) return ErrorCode::ServiceUnavailable;
  return ErrorCode::MalformedAnswer;
}

nlohmann::json ErrorBody(ErrorCode code, const std::string& message) {
  return {{"error", ErrorCodeName(code)}, {"message", message}};
}

namespace {

// Empty when `body` is an object with exactly these members.
std::string Members(const nlohmann::json& body, std::initializer_list<const char*> names) {
  if (!body.is_object()) return "the body is not a JSON object";
  for (const char* n : names)
    if (!body.contains(n)) return std::string("the body has no \"") + n + "\"";
  // Once every name is present, an equal count proves there are no others, because object keys are
  // unique: {"keys": [], "x": 1} has "keys" but counts 2 instead of 1. This relies on callers
  // passing distinct names.
  if (body.size() != names.size()) return "the body has members the request does not take";
  return {};
}

// The text is copied to out before its length and content are checked, so out may hold a refused
// text on failure. The limit is in bytes.
std::string ReadText(const nlohmann::json& v, const char* name, size_t maxBytes, std::string& out) {
  if (!v.is_string()) return std::string("\"") + name + "\" is not a text";
  out = v.get<std::string>();
  if (out.size() > maxBytes) return std::string("\"") + name + "\" is longer than " + std::to_string(maxBytes);
  if (HasNul(out)) return std::string("\"") + name + "\" holds a NUL character";
  return {};
}

std::string ReadInteger(const nlohmann::json& v, const char* name, int64_t& out) {
  // The parser keeps non-negative integers as unsigned, so a value above INT64_MAX would change
  // when read as signed. 9223372036854775807 passes and 9223372036854775808 is refused; 5.0 is a
  // floating-point number and is refused as well.
  if (v.is_number_integer() && !(v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX))) {
    out = v.get<int64_t>();
    return {};
  }
  return std::string("\"") + name + "\" is not a whole number";
}

// Checks types and the number of keys only; key and value lengths are left to the caller. Entries
// are added to out, which is not cleared first.
std::string ReadTextMap(const nlohmann::json& v, const char* name, std::map<std::string, std::string>& out) {
  if (!v.is_object()) return std::string("\"") + name + "\" is not an object";
  if (v.size() > kMaxKeysPerRequest) return "too many keys in one request";
  for (auto& [k, value] : v.items()) {
    if (!value.is_string()) return "the value of \"" + k + "\" is not a text";
    out[k] = value.get<std::string>();
  }
  return {};
}

}  // namespace

// Plain ASCII ranges keep the result independent of the locale: "daily_1" is accepted, "daily 1"
// is not because of its space.
bool IsBoardName(const std::string& name) {
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// The unsigned parameter matters: as signed values, bytes from 0x80 up would be negative and count
// as below 0x20. This way UTF-8 letters pass, though a two-byte letter uses two of the 32 bytes.
bool IsDisplayName(const std::string& name) {
  return !name.empty() && name.size() <= kMaxDisplayNameBytes &&
         std::none_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

nlohmann::json LoginBody(const LoginRequest& request) {
  return {{"deviceId", request.AndroidDeviceId},
          {"deviceModel", request.AndroidDevice},
          {"createAccount", request.CreateAccount}};
}

std::string ReadLogin(const nlohmann::json& body, LoginRequest& out) {
  // Has to come first: reading a missing member of a const JSON object with [] is undefined, and
  // this check guarantees that the three exist.
  if (std::string why = Members(body, {"deviceId", "deviceModel", "createAccount"}); !why.empty()) return why;
  if (std::string why = ReadText(body["deviceId"], "deviceId", kMaxDeviceBytes, out.AndroidDeviceId); !why.empty())
    return why;
  // Only the device id must be non-empty; an empty device model is accepted.
  if (out.AndroidDeviceId.empty()) return "the device id is empty";
  if (std::string why = ReadText(body["deviceModel"], "deviceModel", kMaxDeviceBytes, out.AndroidDevice); !why.empty())
    return why;
  if (!body["createAccount"].is_boolean()) return "\"createAccount\" is not true or false";
  out.CreateAccount = body["createAccount"].get<bool>();
  return {};
}

// The doubled braces make an object with one member; an empty map still gives {"data": {}}, which
// ReadUpdate then refuses for having no records.
nlohmann::json UpdateBody(const std::map<std::string, std::string>& data) { return {{"data", data}}; }

std::string ReadUpdate(const nlohmann::json& body, std::map<std::string, std::string>& out) {
  if (std::string why = Members(body, {"data"}); !why.empty()) return why;
  if (std::string why = ReadTextMap(body["data"], "data", out); !why.empty()) return why;
  if (std::string why = CheckNoNul(out); !why.empty()) return why;
  // Applies the client's rules, so the operators' key cannot be written through this request.
  return CheckClientUpdate(out);
}

nlohmann::json KeysBody(const std::vector<std::string>& keys) { return {{"keys", keys}}; }

// Appends to out, so callers should pass an empty list: CheckKeys at the end judges the whole of
// it, including anything already there. Repeated keys are kept.
std::string ReadKeys(const nlohmann::json& body, std::vector<std::string>& out) {
  if (std::string why = Members(body, {"keys"}); !why.empty()) return why;
  const nlohmann::json& keys = body["keys"];
  if (!keys.is_array()) return "\"keys\" is not a list";
  // Repeats a limit of CheckKeys so that an overlong list is refused before any of it is copied.
  if (keys.size() > kMaxKeysPerRequest) return "too many keys in one request";
  for (auto& k : keys) {
    if (!k.is_string()) return "a key is not a text";
    out.push_back(k.get<std::string>());
    if (HasNul(out.back())) return "a key holds a NUL character";
  }
  return CheckKeys(out);
}

nlohmann::json SubmitBody(const ScoreSubmission& s) {
  return {{"board", s.board}, {"score", s.score}, {"displayName", s.displayName}};
}

// Zero and negative scores are accepted; only the integer's range limits them.
std::string ReadSubmit(const nlohmann::json& body, ScoreSubmission& out) {
  if (std::string why = Members(body, {"board", "score", "displayName"}); !why.empty()) return why;
  if (std::string why = ReadText(body["board"], "board", 64, out.board); !why.empty()) return why;
  if (!IsBoardName(out.board)) return "the board's name is not 1 to 64 letters, digits, '_' or '-'";
  if (std::string why = ReadInteger(body["score"], "score", out.score); !why.empty()) return why;
  if (std::string why = ReadText(body["displayName"], "displayName", kMaxDisplayNameBytes, out.displayName);
      !why.empty())
    return why;
  // IsDisplayName refuses an empty text, but here empty is a valid request to keep the current
  // name, hence the separate test.
  if (!out.displayName.empty() && !IsDisplayName(out.displayName)) return "the display name holds control characters";
  return {};
}

nlohmann::json TopBody(const std::string& board, int64_t count) { return {{"board", board}, {"count", count}}; }

std::string ReadTop(const nlohmann::json& body, std::string& board, int64_t& count) {
  if (std::string why = Members(body, {"board", "count"}); !why.empty()) return why;
  if (std::string why = ReadText(body["board"], "board", 64, board); !why.empty()) return why;
  if (!IsBoardName(board)) return "the board's name is not 1 to 64 letters, digits, '_' or '-'";
  if (std::string why = ReadInteger(body["count"], "count", count); !why.empty()) return why;
  // Both ends are included: 1 and 100 pass, 0 and 101 are refused.
  if (count < 1 || count > kMaxLeaderboardCount)
    return "\"count\" is not between 1 and " + std::to_string(kMaxLeaderboardCount);
  return {};
}

nlohmann::json LoginAnswer(const LoginResult& result, const std::string& sessionTicket) {
  return {{"accountId", result.PlayFabId}, {"newlyCreated", result.NewlyCreated}, {"sessionTicket", sessionTicket}};
}

// The outputs are written only after every check has passed, so a refused answer leaves the
// caller's account and ticket as they were. An answer that is not an object finds no members and
// fails at the first check.
std::string ReadLoginAnswer(const nlohmann::json& a, LoginResult& out, std::string& sessionTicket) {
  auto account = a.find("accountId");
  auto created = a.find("newlyCreated");
  auto ticket = a.find("sessionTicket");
  if (account == a.end() || !account->is_string() || account->get<std::string>().empty())
    return "the login answer has no account id";
  if (created == a.end() || !created->is_boolean()) return "the login answer has no newlyCreated flag";
  if (ticket == a.end() || !ticket->is_string() || ticket->get<std::string>().empty())
    return "the login answer has no session ticket";
  const std::string& t = ticket->get_ref<const std::string&>();
  // The ticket is sent in the Authorization header, where a line break would end the header early.
  if (t.find_first_of("\r\n") != std::string::npos) return "the session ticket holds a line break";
  out = {account->get<std::string>(), created->get<bool>()};
  sessionTicket = t;
  return {};
}

nlohmann::json DataAnswer(const std::map<std::string, std::string>& data) { return {{"data", data}}; }

// Unlike the request readers, this sets no limits on keys or values. Entries read before a bad one
// stay in out.
std::string ReadDataAnswer(const nlohmann::json& a, std::map<std::string, std::string>& out) {
  auto it = a.find("data");
  if (it == a.end() || !it->is_object()) return "the answer has no \"data\" object of texts";
  for (auto& [k, v] : it->items()) {
    if (!v.is_string()) return "the answer has no \"data\" object of texts";
    out[k] = v.get<std::string>();
  }
  return {};
}

nlohmann::json SubmitAnswer(const SubmitResult& r) { return {{"rank", r.rank}, {"best", r.best}}; }

std::string ReadSubmitAnswer(const nlohmann::json& a, SubmitResult& out) {
  // contains is false for anything but an object, which makes the [] after it valid. Ranks start
  // at 1, so 0 is refused, while the best score may be any integer.
  if (!a.contains("rank") || !ReadInteger(a["rank"], "rank", out.rank).empty() || out.rank < 1)
    return "the submission's answer has no rank";
  if (!a.contains("best") || !ReadInteger(a["best"], "best", out.best).empty())
    return "the submission's answer has no best score";
  return {};
}

namespace {
nlohmann::json EntryJson(const LeaderboardEntry& e) {
  return {{"rank", e.rank}, {"displayName", e.displayName}, {"score", e.score}};
}
}  // namespace

nlohmann::json TopAnswer(const LeaderboardPage& page) {
  // Made an array explicitly, because a default JSON value is null and ReadTopAnswer would refuse
  // a board without scores.
  nlohmann::json entries = nlohmann::json::array();
  for (auto& e : page.entries) entries.push_back(EntryJson(e));
  // Null says that the caller has no score; the member itself must be sent, since the reader
  // treats its absence as an error.
  nlohmann::json own = nullptr;
  if (page.own) own = {{"rank", page.own->rank}, {"score", page.own->score}};
  return {{"entries", entries}, {"own", own}};
}

// One bad entry refuses the whole page, with the entries before it already added to out.
std::string ReadTopAnswer(const nlohmann::json& a, LeaderboardPage& out) {
  auto entries = a.find("entries");
  if (entries == a.end() || !entries->is_array()) return "the leaderboard answer has no entries";
  for (auto& e : *entries) {
    LeaderboardEntry entry;
    // The order of the tests matters: the type and the members are confirmed before [] reads them.
    if (!e.is_object() || !e.contains("rank") || !e.contains("score") || !e.contains("displayName") ||
        !e["displayName"].is_string() || !ReadInteger(e["rank"], "rank", entry.rank).empty() ||
        !ReadInteger(e["score"], "score", entry.score).empty())
      return "a leaderboard entry is not a rank, a name and a score";
    entry.displayName = e["displayName"].get<std::string>();
    out.entries.push_back(std::move(entry));
  }
  auto own = a.find("own");
  if (own == a.end()) return "the leaderboard answer has no \"own\"";
  if (!own->is_null()) {
    // The name stays empty here, as the answer carries only the caller's rank and score.
    LeaderboardEntry mine;
    if (!own->is_object() || !own->contains("rank") || !own->contains("score") ||
        !ReadInteger((*own)["rank"], "rank", mine.rank).empty() ||
        !ReadInteger((*own)["score"], "score", mine.score).empty())
      return "the caller's place is not a rank and a score";
    out.own = std::move(mine);
  }
  return {};
}

}  // namespace protocol
}  // namespace engine::cloud
