// The remote service's client against a small server on 127.0.0.1: the protocol, the session
// header, every kind of bad answer, a slow service, a refused connection and the operators' key.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CloudTestSupport.h"
#include "engine/platform/cloud/HttpCloud.h"
#include "engine/testing/LocalHttpServer.h"

namespace {

using namespace engine::cloud;
using engine::testing::HttpRequest;
using engine::testing::HttpResponse;
using engine::testing::LocalHttpServer;

// A complete answer to a login. The ticket in it is what later requests must carry in their
// authorization header.
const char* kLoginAnswer = R"({"accountId":"ACC1","newlyCreated":false,"sessionTicket":"ticket-1"})";

// Shared by the tests: the harness whose steps deliver answers, and the log their callbacks write
// to.
struct HttpCloudTest : ::testing::Test {
  engine::testing::Harness h;
  Answers a;
};

// Sends four requests in a row without waiting, then checks what the callbacks received and what
// the server saw.
TEST_F(HttpCloudTest, SpeaksTheProtocolAndCarriesTheSession) {
  LocalHttpServer server([](const HttpRequest& r) -> HttpResponse {
    if (r.path == "/api/login") return {200, kLoginAnswer};
    if (r.path == "/api/user-data/update") return {200, "{}"};
    if (r.path == "/api/user-data/get") return {200, R"({"data":{"adsItem1":"3","override":"true"}})"};
    if (r.path == "/api/title-data/get") return {200, R"({"data":{"reviewWinCount":"7"}})"};
    return {404, R"({"error":"NotFound","message":"no such path"})"};
  });
  ASSERT_TRUE(server.ok());
  // The base address ends in a slash, while other tests pass one without. The paths must come out
  // as "/api/login" and so on, with a single slash, or the server answers 404.
  HttpCloudClient client(server.url() + "/api/", std::chrono::milliseconds(5000));
  LoginResult login;
  GetUserDataResult user;
  std::map<std::string, std::string> title;
  client.LoginWithAndroidDeviceID(
      {"android-1", "Pixel 7", true},
      [&](const LoginResult& r) {
        login = r;
        a.log.push_back("login");
      },
      a.Error("login"));
  // Asked for before the login is answered. The client has to hold it back until the ticket has
  // arrived, since the header checked below depends on it.
  client.UpdateUserData(
      {{"adsItem1", "3"}, {"C_sv_00_rc", "1"}}, [&] { a.log.push_back("update"); }, a.Error("update"));
  client.GetUserData(
      {"adsItem1", "override"},
      [&](const GetUserDataResult& r) {
        user = r;
        a.log.push_back("get");
      },
      a.Error("get"));
  client.GetTitleData(
      {"reviewWinCount"},
      [&](const std::map<std::string, std::string>& r) {
        title = r;
        a.log.push_back("title");
      },
      a.Error("title"));
  // No answer may arrive inside a call; callbacks run while frames are stepped.
  EXPECT_TRUE(a.log.empty());
  ASSERT_TRUE(StepUntilReal(h, [&] { return a.log.size() == 4; }));
  EXPECT_EQ(a.log, (std::vector<std::string>{"login", "update", "get", "title"}));
  EXPECT_EQ(login.PlayFabId, "ACC1");
  EXPECT_FALSE(login.NewlyCreated);
  EXPECT_EQ(client.accountId(), "ACC1");
  EXPECT_EQ(user.Data["override"].Value, "true");
  EXPECT_EQ(title["reviewWinCount"], "7");

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].method, "POST");
  // The bodies are compared as parsed JSON, so the order of the fields and the spacing do not
  // matter.
  EXPECT_EQ(nlohmann::json::parse(requests[0].body),
            (nlohmann::json{{"deviceId", "android-1"}, {"deviceModel", "Pixel 7"}, {"createAccount", true}}));
  // There is no ticket yet at login, so the header must be absent, not merely empty.
  EXPECT_EQ(requests[0].headers.count("authorization"), 0u);
  EXPECT_EQ(nlohmann::json::parse(requests[1].body),
            (nlohmann::json{{"data", {{"C_sv_00_rc", "1"}, {"adsItem1", "3"}}}}));
  // Starts at 1 to pass over the login; the other three requests must all carry its ticket.
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(requests[i].headers["authorization"], "Bearer ticket-1");
  EXPECT_EQ(nlohmann::json::parse(requests[3].body), (nlohmann::json{{"keys", {"reviewWinCount"}}}));
}

TEST_F(HttpCloudTest, EveryBadAnswerFailsWithItsKindAndNeverSucceeds) {
  struct Case {
    const char* name;
    HttpResponse response;
    ErrorCode expected;
  };
  // A 200 whose body cannot be used is malformed. A 500, or a connection that yields no complete
  // HTTP answer, means the service is unavailable. A 400 passes on the error named in its body.
  // The ticket with a line break has to be refused because it would later be put in a header,
  // where the break would start a new one. The truncated answer promises 100 bytes and delivers
  // five.
  const Case cases[] = {
      {"not JSON", {200, "<html>hello</html>"}, ErrorCode::MalformedAnswer},
      {"a JSON array", {200, "[1,2,3]"}, ErrorCode::MalformedAnswer},
      {"no account id", {200, R"({"newlyCreated":true,"sessionTicket":"t"})"}, ErrorCode::MalformedAnswer},
      {"a numeric account id",
       {200, R"({"accountId":5,"newlyCreated":true,"sessionTicket":"t"})"},
       ErrorCode::MalformedAnswer},
      {"a ticket with a line break",
       {200, R"({"accountId":"A","newlyCreated":true,"sessionTicket":"t\r\nX: y"})"},
       ErrorCode::MalformedAnswer},
      {"a server error", {500, R"({"error":"Internal","message":"boom"})"}, ErrorCode::ServiceUnavailable},
      {"a refusal", {400, R"({"error":"InvalidRequest","message":"bad"})"}, ErrorCode::InvalidRequest},
      {"an answer of two megabytes", {200, std::string(2u << 20, ' ')}, ErrorCode::MalformedAnswer},
      {"a hang-up", HttpResponse::HangUp(), ErrorCode::ServiceUnavailable},
      {"a truncated answer", HttpResponse::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"acc"),
       ErrorCode::ServiceUnavailable},
      {"garbage instead of HTTP", HttpResponse::Raw("\x01\x02garbage\r\n\r\n"), ErrorCode::ServiceUnavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case, which gives that case's response to whatever is asked.
    LocalHttpServer server([&c](const HttpRequest&) { return c.response; });
    ASSERT_TRUE(server.ok());
    HttpCloudClient client(server.url(), std::chrono::milliseconds(5000));
    // A fresh log for each case; with a shared one the wait below would end at once on the
    // previous case's entry.
    Answers answers;
    client.LoginWithAndroidDeviceID(
        {"android-1", "Pixel 7", true}, [&](auto&) { answers.log.push_back("login"); }, answers.Error("login"));
    ASSERT_TRUE(StepUntilReal(h, [&] { return !answers.log.empty(); }));
    // Comparing the whole log also rules out a success reported next to the error.
    EXPECT_EQ(answers.log, (std::vector<std::string>{std::string("login:error:") + ErrorCodeName(c.expected)}));
    // A login that failed must leave no account behind, not even when part of its answer could be
    // read.
    EXPECT_TRUE(client.accountId().empty());
  }
}

TEST_F(HttpCloudTest, ASlowServiceTimesOut) {
  // Declared before the server, so it outlives the handler that counts in it.
  int calls = 0;
  LocalHttpServer server([&calls](const HttpRequest&) -> HttpResponse {
    // The answer itself is good but is held back for 3000 ms, ten times what the client waits, so
    // the error can come from nothing but the time-out.
    if (++calls == 1) return {200, kLoginAnswer, 3000};
    return {200, R"({"data":{}})"};
  });
  HttpCloudClient client(server.url(), std::chrono::milliseconds(300));
  client.LoginWithAndroidDeviceID(
      {"android-1", "Pixel 7", true}, [&](auto&) { a.log.push_back("login"); }, a.Error("login"));
  ASSERT_TRUE(StepUntilReal(h, [&] { return !a.log.empty(); }));
  EXPECT_EQ(a.log, (std::vector<std::string>{"login:error:Timeout"}));
}

TEST_F(HttpCloudTest, ARefusedConnectionIsUnavailable) {
  int port;
  {
    LocalHttpServer closed([](const HttpRequest&) { return HttpResponse{}; });
    // Keeps the port of a server that is gone at the end of the block. Nothing listens there any
    // more, so connecting is refused.
    port = closed.port();
  }
  HttpCloudClient client("http://127.0.0.1:" + std::to_string(port), std::chrono::milliseconds(3000));
  // No login comes first, and the error expected is still that of the connection, not that of a
  // missing session.
  client.GetTitleData(
      {"reviewWinCount"}, [&](auto&) { a.log.push_back("title"); }, a.Error("title"));
  ASSERT_TRUE(StepUntilReal(h, [&] { return !a.log.empty(); }));
  EXPECT_EQ(a.log, (std::vector<std::string>{"title:error:ServiceUnavailable"}));
}

TEST_F(HttpCloudTest, TheOperatorsKeyIsNeverSent) {
  // The server would accept anything, so a refusal can come from the client alone.
  LocalHttpServer server([](const HttpRequest&) { return HttpResponse{200, "{}"}; });
  HttpCloudClient client(server.url(), std::chrono::milliseconds(3000));
  // There is no login here either. The error is InvalidRequest and not NotLoggedIn, so the key is
  // checked before the session.
  client.UpdateUserData(
      {{"override", "true"}}, [&] { a.log.push_back("update"); }, a.Error("update"));
  ASSERT_TRUE(StepUntilReal(h, [&] { return !a.log.empty(); }));
  EXPECT_EQ(a.log, (std::vector<std::string>{"update:error:InvalidRequest"}));
  // The error alone would not show that the key stayed here; the server's empty list of requests
  // does.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
