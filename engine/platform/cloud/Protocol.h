#pragma once
// The cloud service's protocol, defined once for the game's HTTP client (HttpCloud.h) and the
// service itself (server/): the requests, their answers, the refusals and the limits both sides
// check. Every request is a POST with a JSON object as its body and a JSON object as its answer:
//
//   /login              {"deviceId": text, "deviceModel": text, "createAccount": bool}
//                       -> {"accountId": text, "newlyCreated": bool, "sessionTicket": text}
//   /user-data/update   {"data": {key: text}}                 -> {}
//   /user-data/get      {"keys": [key]}                       -> {"data": {key: text}}
//   /title-data/get     {"keys": [key]}                       -> {"data": {key: text}}
//   /leaderboard/submit {"board": name, "score": integer, "displayName": text}
//                       -> {"rank": integer, "best": integer}
//   /leaderboard/top    {"board": name, "count": integer}
//                       -> {"entries": [{"rank", "displayName", "score"}], "own": {"rank", "score"} | null}
//
// Every request but /login carries "Authorization: Bearer <sessionTicket>" and acts for the
// ticket's account only. A refusal is a status other than 200 with {"error": name, "message":
// text}; the status tells the kind (StatusOf, CodeOfStatus) and the name is ErrorCodeName's.
// A request body with members the protocol does not name, or of the wrong types, is refused, and
// so are texts holding NUL characters.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine::cloud {

/// What went wrong with a request.
enum class ErrorCode {
  /// The back-end could not be reached (file, connection).
  ServiceUnavailable,
  /// No answer within the time-out.
  Timeout,
  /// The answer was not what the protocol promises.
  MalformedAnswer,
  /// A request before a successful login, or with a missing, forged or expired session ticket.
  NotLoggedIn,
  /// The back-end refused the request's content.
  InvalidRequest,
  /// No account for the device and the request did not ask to create one.
  AccountNotFound,
  /// The back-end failed on its side.
  Internal,
  /// Too many requests of this kind from one address or device; try again later.
  RateLimited,
};

/// The failure of a request.
struct CloudError {
  ErrorCode code = ErrorCode::Internal;
  /// What failed, in a sentence.
  std::string errorMessage;
  /// Which request failed ("LoginWithAndroidDeviceID", "UpdateUserData", ...).
  std::string request;
  /// A report for the log: the request, the code's name and the message.
  [[nodiscard]] std::string GenerateErrorReport() const;
};

/// The name of an error code ("Timeout", ...); also the "error" of a refusal on the wire.
[[nodiscard]] const char* ErrorCodeName(ErrorCode code);

/// A login with an Android-style device identifier.
struct LoginRequest {
  /// The device identifier (the Android secure id, or the desktop's stable id).
  std::string AndroidDeviceId;
  /// The device model.
  std::string AndroidDevice;
  /// Create an account when none exists for the identifier.
  bool CreateAccount = true;
};

/// The answer to a login.
struct LoginResult {
  /// The player's account identifier.
  std::string PlayFabId;
  /// Whether the account was created by this login.
  bool NewlyCreated = false;
};

/// The user-data key only operators may write: the cloud values then replace the device's.
inline constexpr const char* kOperatorOverrideKey = "override";

/// Longest key and value the back-ends accept; longer ones make the request invalid.
inline constexpr size_t kMaxKeyBytes = 256;
inline constexpr size_t kMaxValueBytes = 16 * 1024;
/// Most keys one request may carry.
inline constexpr size_t kMaxKeysPerRequest = 64;
/// Longest device identifier and device model.
inline constexpr size_t kMaxDeviceBytes = 256;

/// A fresh account identifier: 16 upper-case hexadecimal digits from the random source.
[[nodiscard]] std::string NewAccountId();

/// The checks every back-end applies to a client's user-data update; empty when it is acceptable,
/// else the reason it is refused (a reserved key, an empty or overlong key or value, too many
/// keys).
[[nodiscard]] std::string CheckClientUpdate(const std::map<std::string, std::string>& data);
/// The checks of an operator's update: those of a client's, but any key may be written.
[[nodiscard]] std::string CheckOperatorUpdate(const std::map<std::string, std::string>& data);
/// Empty unless a key or value holds a NUL character, which the service's database cannot keep
/// (the service refuses them; the embedded back-end keeps them).
[[nodiscard]] std::string CheckNoNul(const std::map<std::string, std::string>& data);
/// The checks of a list of keys to read; empty when acceptable.
[[nodiscard]] std::string CheckKeys(const std::vector<std::string>& keys);

/// A score for a leaderboard.
struct ScoreSubmission {
  /// The board's name: 1 to 64 letters, digits, '_' or '-'.
  std::string board;
  int64_t score = 0;
  /// The name shown beside the player's scores; empty keeps the one the account has.
  std::string displayName;
};

/// The answer to a submission: the account's best score on the board and its rank.
struct SubmitResult {
  int64_t rank = 0;
  int64_t best = 0;
};

/// One line of a leaderboard.
struct LeaderboardEntry {
  /// 1 for the best score; equal scores share a rank.
  int64_t rank = 0;
  std::string displayName;
  int64_t score = 0;
};

/// The best scores of a board and the caller's own place.
struct LeaderboardPage {
  std::vector<LeaderboardEntry> entries;
  /// The caller's rank and best score; absent when the caller has no score on the board.
  std::optional<LeaderboardEntry> own;
};

/// Most lines of a leaderboard page.
inline constexpr int64_t kMaxLeaderboardCount = 100;
/// Longest display name in bytes.
inline constexpr size_t kMaxDisplayNameBytes = 32;

namespace protocol {

inline constexpr const char* kLogin = "/login";
inline constexpr const char* kUserDataUpdate = "/user-data/update";
inline constexpr const char* kUserDataGet = "/user-data/get";
inline constexpr const char* kTitleDataGet = "/title-data/get";
inline constexpr const char* kLeaderboardSubmit = "/leaderboard/submit";
inline constexpr const char* kLeaderboardTop = "/leaderboard/top";

/// The HTTP status a refusal of that kind is sent with.
[[nodiscard]] int StatusOf(ErrorCode code);
/// The kind of a refusal from its HTTP status (any status other than 200).
[[nodiscard]] ErrorCode CodeOfStatus(long status);
/// The body of a refusal.
[[nodiscard]] nlohmann::json ErrorBody(ErrorCode code, const std::string& message);

// Requests: the client writes them (…Body), the service reads them (Read…; empty when the body
// fits the protocol, else the reason it is refused).
[[nodiscard]] nlohmann::json LoginBody(const LoginRequest& request);
[[nodiscard]] std::string ReadLogin(const nlohmann::json& body, LoginRequest& out);
[[nodiscard]] nlohmann::json UpdateBody(const std::map<std::string, std::string>& data);
[[nodiscard]] std::string ReadUpdate(const nlohmann::json& body, std::map<std::string, std::string>& out);
[[nodiscard]] nlohmann::json KeysBody(const std::vector<std::string>& keys);
[[nodiscard]] std::string ReadKeys(const nlohmann::json& body, std::vector<std::string>& out);
[[nodiscard]] nlohmann::json SubmitBody(const ScoreSubmission& submission);
[[nodiscard]] std::string ReadSubmit(const nlohmann::json& body, ScoreSubmission& out);
[[nodiscard]] nlohmann::json TopBody(const std::string& board, int64_t count);
[[nodiscard]] std::string ReadTop(const nlohmann::json& body, std::string& board, int64_t& count);

// Answers: the service writes them (…Answer), the client reads them (Read…Answer; empty when the
// answer fits the protocol, else what is wrong with it).
[[nodiscard]] nlohmann::json LoginAnswer(const LoginResult& result, const std::string& sessionTicket);
[[nodiscard]] std::string ReadLoginAnswer(const nlohmann::json& answer, LoginResult& out, std::string& sessionTicket);
[[nodiscard]] nlohmann::json DataAnswer(const std::map<std::string, std::string>& data);
[[nodiscard]] std::string ReadDataAnswer(const nlohmann::json& answer, std::map<std::string, std::string>& out);
[[nodiscard]] nlohmann::json SubmitAnswer(const SubmitResult& result);
[[nodiscard]] std::string ReadSubmitAnswer(const nlohmann::json& answer, SubmitResult& out);
[[nodiscard]] nlohmann::json TopAnswer(const LeaderboardPage& page);
[[nodiscard]] std::string ReadTopAnswer(const nlohmann::json& answer, LeaderboardPage& out);

/// Whether a text may be shown as a display name: 1 to kMaxDisplayNameBytes bytes, no control
/// characters.
[[nodiscard]] bool IsDisplayName(const std::string& name);
/// Whether a text is a board name.
[[nodiscard]] bool IsBoardName(const std::string& name);

}  // namespace protocol
}  // namespace engine::cloud
