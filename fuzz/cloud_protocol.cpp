// The cloud protocol's readers over arbitrary text: the service's reading of every request body
// and the client's reading of every answer, after the depth-limited JSON reader.
#include "FuzzSupport.h"
#include "engine/core/Json.h"
#include "engine/platform/cloud/Protocol.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace p = engine::cloud::protocol;
  nlohmann::json body = engine::ParseJson(fuzz::Text(data, size), "fuzz");
  if (body.is_discarded()) return 0;
  engine::cloud::LoginRequest login;
  (void)p::ReadLogin(body, login);
  std::map<std::string, std::string> data_;
  (void)p::ReadUpdate(body, data_);
  std::vector<std::string> keys;
  (void)p::ReadKeys(body, keys);
  engine::cloud::ScoreSubmission submission;
  (void)p::ReadSubmit(body, submission);
  std::string board;
  int64_t count = 0;
  (void)p::ReadTop(body, board, count);
  if (!body.is_object()) return 0;
  engine::cloud::LoginResult result;
  std::string ticket;
  (void)p::ReadLoginAnswer(body, result, ticket);
  std::map<std::string, std::string> answer;
  (void)p::ReadDataAnswer(body, answer);
  engine::cloud::SubmitResult submitted;
  (void)p::ReadSubmitAnswer(body, submitted);
  engine::cloud::LeaderboardPage page;
  (void)p::ReadTopAnswer(body, page);
  return 0;
}
