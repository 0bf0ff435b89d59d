// Hostile requests against the service: missing, forged, expired and other accounts' tickets,
// bodies and heads too large, JSON too deep or too wide, SQL in keys and values, requests that are
// not HTTP, slow clients holding connections, too many connections, origins not allowed, and
// logins faster than the limits. Each is refused cleanly, stores nothing, and the service goes on
// serving everyone else.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "ServerTestSupport.h"

namespace {

using servertest::Post;
using servertest::ServerProcess;
using servertest::TestDatabase;

// A raw connection to the service.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  [[nodiscard]] bool ok() const { return fd_ >= 0; }
  bool Write(const std::string& bytes) { return ok() && send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0; }
  /// Reads until the peer closes or `waitMs` passes; true when it closed.
  bool ReadUntilClosed(std::string& out, int waitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return true;
      out.append(buf, static_cast<size_t>(n));
    }
    return false;
  }

 private:
  int fd_ = -1;
};

struct HostileRequests : ::testing::Test {
  TestDatabase db;
  std::unique_ptr<ServerProcess> server;
  std::string ticketA, accountA, ticketB, accountB;
  void Start(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--max-body", "262144", "--login-rate-ip", "0", "--login-rate-device", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    server = std::make_unique<ServerProcess>(db.url(), args);
    ASSERT_TRUE(server->serving()) << server->log();
  }
  void SetUp() override {
    Start();
    ticketA = servertest::Login(url(), "device-A", &accountA);
    ticketB = servertest::Login(url(), "device-B", &accountB);
    ASSERT_FALSE(ticketA.empty());
    ASSERT_EQ(Post(url() + "/user-data/update", R"({"data":{"adsItem1":"1"}})", ticketA).status, 200);
  }
  std::string url() const { return server->url(); }
  std::string Records() const {
    std::string out;
    for (auto& row : db.Query("SELECT account_id, key, value FROM user_data ORDER BY key, value, account_id"))
      out += row[0] + "|" + row[1] + "|" + row[2] + "\n";
    return out;
  }
  void ExpectStillServing() {
    EXPECT_EQ(servertest::Send("GET", url() + "/health", "").status, 200);
    EXPECT_EQ(Post(url() + "/user-data/get", R"({"keys":["adsItem1"]})", ticketA).body, R"({"data":{"adsItem1":"1"}})");
  }
};

TEST_F(HostileRequests, MissingForgedExpiredAndMalformedTicketsAreRefused) {
  std::string before = Records();
  std::string forged(64, 'a');
  struct Case {
    const char* name;
    std::vector<std::string> headers;
  } cases[] = {
      {"no ticket", {}},
      {"a forged ticket", {"Authorization: Bearer " + forged}},
      {"a ticket of the wrong shape", {"Authorization: Bearer ' OR 1=1 --"}},
      {"another scheme", {"Authorization: Basic " + ticketA}},
      {"the hash instead of the ticket",
       {"Authorization: Bearer " + db.Query("SELECT ticket_hash FROM sessions LIMIT 1")[0][0]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> headers = c.headers;
    headers.push_back("Content-Type: application/json");
    const std::pair<const char*, const char*> others[] = {
        {"/title-data/get", R"({"keys":["reviewWinCount"]})"},
        {"/leaderboard/submit", R"({"board":"Score","score":5,"displayName":""})"},
        {"/leaderboard/top", R"({"board":"Score","count":5})"}};
    for (auto& [path, body] : others)
      EXPECT_EQ(servertest::Send("POST", url() + path, body, headers).status, 401) << path;
    auto write = servertest::Send("POST", url() + "/user-data/update", R"({"data":{"adsItem1":"99"}})", headers);
    EXPECT_EQ(write.status, 401);
    EXPECT_NE(write.body.find("\"error\":\"NotLoggedIn\""), std::string::npos) << write.body;
    auto read = servertest::Send("POST", url() + "/user-data/get", R"({"keys":["adsItem1"]})", headers);
    EXPECT_EQ(read.status, 401);
  }
  // An expired ticket is refused like an unknown one.
  db.Query("UPDATE sessions SET expires_at = now() - interval '1 second' WHERE account_id = '" + accountA + "'");
  EXPECT_EQ(Post(url() + "/user-data/update", R"({"data":{"adsItem1":"99"}})", ticketA).status, 401);
  EXPECT_EQ(Post(url() + "/user-data/get", R"({"keys":["adsItem1"]})", ticketA).status, 401);
  EXPECT_EQ(Records(), before);
  // A new login gives a working ticket again.
  ticketA = servertest::Login(url(), "device-A");
  ExpectStillServing();
}

TEST_F(HostileRequests, AnotherAccountsTicketReachesOnlyThatAccount) {
  // B's ticket names B: it reads nothing of A's and writes only B's records.
  EXPECT_EQ(Post(url() + "/user-data/get", R"({"keys":["adsItem1"]})", ticketB).body, R"({"data":{}})");
  EXPECT_EQ(Post(url() + "/user-data/update", R"({"data":{"adsItem1":"50"}})", ticketB).status, 200);
  EXPECT_EQ(Records(), accountA + "|adsItem1|1\n" + accountB + "|adsItem1|50\n");
  // Members that would name an account are not part of the protocol.
  auto named =
      Post(url() + "/user-data/update", R"({"data":{"adsItem1":"77"},"accountId":")" + accountA + R"("})", ticketB);
  EXPECT_EQ(named.status, 400);
  EXPECT_EQ(Records(), accountA + "|adsItem1|1\n" + accountB + "|adsItem1|50\n");
  ExpectStillServing();
}

TEST_F(HostileRequests, OversizedDeepAndWideRequestsAreRefusedAndStoreNothing) {
  std::string before = Records();
  auto keys = [](size_t n, bool asData) {
    nlohmann::json j = asData ? nlohmann::json::object() : nlohmann::json::array();
    for (size_t i = 0; i < n; ++i) {
      if (asData)
        j["k" + std::to_string(i)] = "v";
      else
        j.push_back("k" + std::to_string(i));
    }
    return j;
  };
  std::string deep = R"({"data":{"adsItem1":)" + std::string(5000, '[') + std::string(5000, ']') + "}}";
  nlohmann::json wide = nlohmann::json::object();
  for (int i = 0; i < 10000; ++i) wide["m" + std::to_string(i)] = 1;
  struct Case {
    const char* name;
    std::string path;
    std::string body;
    long status;
  } cases[] = {
      {"a body of a megabyte", "/user-data/update", std::string(1u << 20, ' '), 413},
      {"JSON nested 5,000 deep", "/user-data/update", deep, 400},
      {"10,000 keys to write", "/user-data/update", nlohmann::json{{"data", keys(10000, true)}}.dump(), 400},
      {"10,000 keys to read", "/user-data/get", nlohmann::json{{"keys", keys(10000, false)}}.dump(), 400},
      {"10,000 members", "/user-data/get", wide.dump(), 400},
      {"65 keys", "/user-data/update", nlohmann::json{{"data", keys(65, true)}}.dump(), 400},
      {"a key of 257 bytes", "/user-data/update", nlohmann::json{{"data", {{std::string(257, 'k'), "1"}}}}.dump(), 400},
      {"a value of 16 KiB and one byte", "/user-data/update",
       nlohmann::json{{"data", {{"adsItem1", std::string(16 * 1024 + 1, '9')}}}}.dump(), 400},
      {"a NUL in a key", "/user-data/update", R"({"data":{"a\u0000b":"1"}})", 400},
      {"a number for a text", "/user-data/update", R"({"data":{"adsItem1":5}})", 400},
      {"not JSON", "/user-data/update", "{\"data\":", 400},
      {"an array", "/user-data/update", "[]", 400},
      {"no keys", "/user-data/get", R"({"keys":[]})", 400},
      {"a device id of 300 bytes", "/login",
       nlohmann::json{{"deviceId", std::string(300, 'd')}, {"deviceModel", "m"}, {"createAccount", true}}.dump(), 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = Post(url() + c.path, c.body, ticketA);
    EXPECT_EQ(a.status, c.status) << a.body;
    if (a.status != 413) {
      EXPECT_NE(a.body.find("\"error\":\"InvalidRequest\""), std::string::npos) << a.body;
    }
  }
  // A request head larger than the cap.
  auto big = servertest::Send("POST", url() + "/user-data/get", R"({"keys":["adsItem1"]})",
                              {"Authorization: Bearer " + ticketA, "X-Filler: " + std::string(16 * 1024, 'x')});
  EXPECT_EQ(big.status, 431);
  EXPECT_EQ(Records(), before);
  EXPECT_EQ(db.Query("SELECT count(*) FROM accounts")[0][0], "2");
  ExpectStillServing();
}

TEST_F(HostileRequests, SqlInKeysValuesAndDeviceIdsIsKeptAsData) {
  const std::pair<std::string, std::string> records[] = {
      {"adsItem2", "1'); DELETE FROM user_data; --"},
      {"k\" OR \"1\"=\"1", "v"},
      {"'; DROP TABLE accounts; --", "0"},
      {"{\"a\",\"b\"}", "\\\"}"},
      {"unicode-キー", "値\n改行\ttab"},
      {"%_*?", "%"},
  };
  nlohmann::json data = nlohmann::json::object();
  for (auto& [k, v] : records) data[k] = v;
  ASSERT_EQ(Post(url() + "/user-data/update", nlohmann::json{{"data", data}}.dump(), ticketA).status, 200);
  nlohmann::json keys = nlohmann::json::array();
  for (auto& [k, v] : records) keys.push_back(k);
  auto read = Post(url() + "/user-data/get", nlohmann::json{{"keys", keys}}.dump(), ticketA);
  EXPECT_EQ(nlohmann::json::parse(read.body)["data"], data);
  std::string evilDevice = "x'); DROP TABLE sessions; --";
  std::string evilTicket = servertest::Login(url(), evilDevice);
  EXPECT_FALSE(evilTicket.empty());
  EXPECT_EQ(db.Query("SELECT device_id FROM accounts WHERE device_id LIKE 'x%'")[0][0], evilDevice);
  EXPECT_EQ(db.Query("SELECT count(*) FROM user_data WHERE account_id = '" + accountA + "'")[0][0], "7");
  EXPECT_EQ(db.Query("SELECT count(*) FROM sessions")[0][0], "3");
  ExpectStillServing();
}

TEST_F(HostileRequests, WrongMethodsPathsAndBytesThatAreNotHttp) {
  EXPECT_EQ(servertest::Send("GET", url() + "/login", "").status, 405);
  EXPECT_EQ(Post(url() + "/admin", "{}", ticketA).status, 404);
  EXPECT_EQ(Post(url() + "/../../etc/passwd", "{}", ticketA).status, 404);
  for (const char* bytes : {"\x01\x02garbage\r\n\r\n", "POST /login HTTP/9.9\r\n\r\n",
                            "POST /login HTTP/1.1\r\nContent-Length: -5\r\n\r\n"}) {
    RawConnection c(server->port());
    ASSERT_TRUE(c.Write(bytes));
    std::string answer;
    EXPECT_TRUE(c.ReadUntilClosed(answer, 10000)) << "the connection is closed after the refusal";
    EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
  }
  ExpectStillServing();
}

struct SlowClients : HostileRequests {
  void SetUp() override {
    Start({"--request-timeout-ms", "1000", "--max-connections", "40"});
    ticketA = servertest::Login(url(), "device-A", &accountA);
    ASSERT_EQ(Post(url() + "/user-data/update", R"({"data":{"adsItem1":"1"}})", ticketA).status, 200);
  }
};

TEST_F(SlowClients, SlowClientsAreCutAndOthersAreServedMeanwhile) {
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server->port()));
    ASSERT_TRUE(slow.back()->Write("POST /user-data/update HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\n"));
  }
  // Trickle a byte now and then on each while the others are served.
  for (int round = 0; round < 3; ++round) {
    for (auto& c : slow) c->Write("X");
    ExpectStillServing();
  }
  for (auto& c : slow) {
    std::string answer;
    EXPECT_TRUE(c->ReadUntilClosed(answer, 15000)) << "a request that never arrives whole is cut";
  }
  EXPECT_EQ(Records(), accountA + "|adsItem1|1\n");
  ExpectStillServing();
}

TEST_F(SlowClients, ConnectionsBeyondTheCapAreClosedOnArrival) {
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 40; ++i) held.push_back(std::make_unique<RawConnection>(server->port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  RawConnection extra(server->port());
  std::string answer;
  EXPECT_TRUE(extra.ReadUntilClosed(answer, 5000));
  EXPECT_TRUE(answer.empty());
  held.clear();
  // Once they are gone (closed by us or cut by the time-out) the service serves again.
  bool served = false;
  for (int i = 0; i < 100 && !served; ++i) {
    served = servertest::Send("GET", url() + "/health", "").status == 200;
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(served);
}

TEST_F(HostileRequests, OnlyConfiguredOriginsGetCorsAnswers) {
  Start({"--cors-origin", "https://play.example"});
  ticketA = servertest::Login(url(), "device-A");
  auto allowed = servertest::Send("POST", url() + "/user-data/get", R"({"keys":["adsItem1"]})",
                                  {"Origin: https://play.example", "Authorization: Bearer " + ticketA});
  EXPECT_EQ(allowed.status, 200);
  EXPECT_EQ(allowed.headers["access-control-allow-origin"], "https://play.example");
  auto other = servertest::Send("POST", url() + "/user-data/get", R"({"keys":["adsItem1"]})",
                                {"Origin: https://evil.example", "Authorization: Bearer " + ticketA});
  EXPECT_EQ(other.headers.count("access-control-allow-origin"), 0u);
  auto preflight = servertest::Send("OPTIONS", url() + "/user-data/get", "",
                                    {"Origin: https://play.example", "Access-Control-Request-Method: POST",
                                     "Access-Control-Request-Headers: authorization, content-type"});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.headers["access-control-allow-origin"], "https://play.example");
  EXPECT_EQ(preflight.headers["access-control-allow-headers"], "Authorization, Content-Type");
  auto refused = servertest::Send("OPTIONS", url() + "/user-data/get", "",
                                  {"Origin: https://evil.example", "Access-Control-Request-Method: POST"});
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.headers.count("access-control-allow-origin"), 0u);
}

TEST_F(HostileRequests, LoginsBeyondTheLimitsAreRefusedUntilTheBucketRefills) {
  Start({"--login-rate-ip", "6", "--login-rate-device", "3"});
  auto login = [&](const std::string& device) {
    return Post(url() + "/login",
                nlohmann::json{{"deviceId", device}, {"deviceModel", "m"}, {"createAccount", true}}.dump());
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(login("device-C").status, 200) << i;
  auto limited = login("device-C");
  EXPECT_EQ(limited.status, 429);
  EXPECT_NE(limited.body.find("\"error\":\"RateLimited\""), std::string::npos);
  EXPECT_EQ(limited.headers["retry-after"], "60");
  // Another device from the same address still has the address's last two logins.
  EXPECT_EQ(login("device-D").status, 200);
  EXPECT_EQ(login("device-E").status, 200);
  EXPECT_EQ(login("device-F").status, 429);
  EXPECT_EQ(
      db.Query("SELECT count(*) FROM accounts WHERE device_id IN ('device-C','device-D','device-E','device-F')")[0][0],
      "3");
  // Requests other than logins are not limited.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Post(url() + "/user-data/get", R"({"keys":["a"]})", ticketA).status, 200);
}

}  // namespace
