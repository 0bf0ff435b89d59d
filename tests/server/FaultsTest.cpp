// The service under faults, with traffic going on: two devices of one account through two
// server processes, the server killed with SIGKILL and started again, PostgreSQL restarted, the
// database unreachable at start, and SIGTERM with a request in flight. Whatever was acknowledged
// is in the database afterwards; clients meanwhile get failures, never a hang.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <pqxx/pqxx>
#include <thread>

#include "ServerTestSupport.h"
#include "engine/platform/cloud/HttpCloud.h"

namespace {

using servertest::Post;
using servertest::ServerProcess;
using servertest::TestDatabase;

// Writers on their own threads, each logged in as a device, writing keys of their own ("w<N>-<i>"
// = i) to the servers in turn and keeping what was acknowledged.
class Traffic {
 public:
  Traffic(std::vector<std::string> servers, int writers, const std::string& device = "")
      : servers_(std::move(servers)) {
    for (int w = 0; w < writers; ++w)
      threads_.emplace_back([this, w, device] { Write(w, device.empty() ? "writer-" + std::to_string(w) : device); });
  }
  ~Traffic() { Stop(); }
  void Stop() {
    stop_ = true;
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }
  /// The acknowledged writes: key -> value.
  std::map<std::string, std::string> acknowledged() {
    std::lock_guard lock(mutex_);
    return acked_;
  }
  int failures() const { return failures_; }
  /// Waits until `n` more writes have been acknowledged (at most 30 s).
  bool WaitForMore(size_t n) {
    size_t target = acknowledged().size() + n;
    for (int i = 0; i < 3000; ++i) {
      if (acknowledged().size() >= target) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  void Write(int w, const std::string& device) {
    std::string ticket;
    for (int i = 0, turn = w; !stop_; ++turn) {
      const std::string& server = servers_[static_cast<size_t>(turn) % servers_.size()];
      if (ticket.empty()) {
        ticket = servertest::Login(server, device);
        if (ticket.empty()) {
          ++failures_;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          continue;
        }
      }
      std::string key = "w" + std::to_string(w) + "-" + std::to_string(i);
      auto a = Post(server + "/user-data/update", nlohmann::json{{"data", {{key, std::to_string(i)}}}}.dump(), ticket);
      if (a.status == 200) {
        std::lock_guard lock(mutex_);
        acked_[key] = std::to_string(i);
        ++i;
      } else {
        ++failures_;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  std::vector<std::string> servers_;
  std::atomic<bool> stop_{false};
  std::atomic<int> failures_{0};
  std::mutex mutex_;
  std::map<std::string, std::string> acked_;
  std::vector<std::thread> threads_;
};

// Every acknowledged write is in the database with its value.
void ExpectAllStored(const std::string& url, const std::map<std::string, std::string>& acked) {
  std::map<std::string, std::string> stored;
  for (auto& row : servertest::Query(url, "SELECT key, value FROM user_data")) stored[row[0]] = row[1];
  size_t missing = 0;
  for (auto& [k, v] : acked)
    if (!stored.count(k) || stored[k] != v) ++missing;
  EXPECT_EQ(missing, 0u) << "of " << acked.size() << " acknowledged writes";
}

TEST(ServiceFaults, TwoDevicesOfOneAccountThroughTwoServersLoseNoAcknowledgedWrite) {
  TestDatabase db;
  ServerProcess a(db.url()), b(db.url());
  ASSERT_TRUE(a.serving() && b.serving()) << a.log() << b.log();
  // Both writers log in as the same device: one account, two sessions.
  Traffic traffic({a.url(), b.url()}, 2, "shared-device");
  ASSERT_TRUE(traffic.WaitForMore(200));
  traffic.Stop();
  EXPECT_EQ(db.Query("SELECT count(*) FROM accounts")[0][0], "1");
  EXPECT_EQ(db.Query("SELECT count(*) FROM sessions")[0][0], "2");
  EXPECT_EQ(traffic.failures(), 0);
  ExpectAllStored(db.url(), traffic.acknowledged());
}

TEST(ServiceFaults, ConcurrentScoresThroughTwoServersKeepTheRanksExact) {
  TestDatabase db;
  ServerProcess a(db.url()), b(db.url());
  ASSERT_TRUE(a.serving() && b.serving()) << a.log() << b.log();
  // Eight writers, two per account, each sending rising and falling scores across the bands.
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int w = 0; w < 8; ++w)
    writers.emplace_back([&, w] {
      std::string ticket = servertest::Login((w % 2 ? a : b).url(), "scorer-" + std::to_string(w / 2));
      for (int i = 0; i < 25; ++i) {
        int64_t score = (w * 7919 + i * 104729) % 9000 - 500;
        auto r = Post((i % 2 ? a : b).url() + "/leaderboard/submit",
                      nlohmann::json{{"board", "Score"}, {"score", score}, {"displayName", ""}}.dump(), ticket);
        if (r.status != 200) ++failures;
      }
    });
  for (auto& t : writers) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(db.Query("SELECT count(*) FROM scores")[0][0], "4");
  // Every band holds exactly the players whose best score is in it.
  auto wrong = db.Query(
      "SELECT b.bucket FROM score_buckets b FULL JOIN (SELECT CAST(floor(score / 1000.0) AS bigint) AS bucket, "
      "count(*) AS n FROM scores GROUP BY 1) s ON s.bucket = b.bucket WHERE coalesce(b.players, 0) <> coalesce(s.n, "
      "0)");
  EXPECT_TRUE(wrong.empty()) << "band " << wrong[0][0] << " miscounted";
  // And the service's ranks are the plain count of better scores.
  for (int account = 0; account < 4; ++account) {
    std::string ticket = servertest::Login(a.url(), "scorer-" + std::to_string(account));
    auto top =
        nlohmann::json::parse(Post(a.url() + "/leaderboard/top", R"({"board":"Score","count":10})", ticket).body);
    auto expected = db.Query(
        "SELECT 1 + count(*) FROM scores WHERE score > (SELECT s.score FROM scores s JOIN accounts "
        "c ON c.id = s.account_id WHERE c.device_id = 'scorer-" +
        std::to_string(account) + "')");
    EXPECT_EQ(std::to_string(top["own"]["rank"].get<int64_t>()), expected[0][0]) << account;
  }
}

TEST(ServiceFaults, AServerKilledUnderTrafficLosesNothingAcknowledgedAndTheGameKeepsItsFrames) {
  TestDatabase db;
  auto server = std::make_unique<ServerProcess>(db.url());
  ASSERT_TRUE(server->serving()) << server->log();
  std::string listen = "127.0.0.1:" + std::to_string(server->port());
  std::string url = server->url();

  // The game's own client, driven by frames, beside writers on threads.
  engine::testing::Harness h;
  engine::cloud::HttpCloudClient client(url, std::chrono::milliseconds(2000));
  bool loggedIn = false;
  client.LoginWithAndroidDeviceID(
      {"game-device", "Pixel", true}, [&](auto&) { loggedIn = true; }, [](auto&) {});
  ASSERT_TRUE(servertest::StepUntilReal(h, [&] { return loggedIn; }));
  std::map<std::string, std::string> gameAcked;
  int gameFailures = 0, next = 0;
  bool waiting = false;
  auto pump = [&] {
    if (waiting) return;
    waiting = true;
    std::string key = "game-" + std::to_string(next), value = std::to_string(next);
    ++next;
    client.UpdateUserData(
        {{key, value}},
        [&, key, value] {
          gameAcked[key] = value;
          waiting = false;
        },
        [&](const engine::cloud::CloudError&) {
          ++gameFailures;
          waiting = false;
        });
  };
  long long frames = 0;
  auto play = [&](const std::function<bool()>& until) {
    return servertest::StepUntilReal(h, [&] {
      ++frames;
      pump();
      return until();
    });
  };

  Traffic traffic({url}, 3);
  ASSERT_TRUE(play([&] { return gameAcked.size() >= 20; }));
  ASSERT_TRUE(traffic.WaitForMore(30));
  server->Signal(SIGKILL);
  EXPECT_EQ(server->Wait(), -1);
  // While it is down the game's requests fail and its frames go on.
  long long framesBefore = frames;
  int failuresBefore = gameFailures;
  ASSERT_TRUE(play([&] { return gameFailures >= failuresBefore + 3; }));
  EXPECT_GT(frames, framesBefore + 3);

  server = std::make_unique<ServerProcess>(db.url(), std::vector<std::string>{}, listen);
  ASSERT_TRUE(server->serving()) << server->log();
  // The sessions live in the database: the same tickets work on the new process.
  size_t ackedBefore = gameAcked.size();
  ASSERT_TRUE(play([&] { return gameAcked.size() >= ackedBefore + 20; }));
  ASSERT_TRUE(traffic.WaitForMore(30));
  traffic.Stop();
  EXPECT_GT(traffic.failures(), 0) << "the writers saw the server gone";
  auto acked = traffic.acknowledged();
  acked.insert(gameAcked.begin(), gameAcked.end());
  ExpectAllStored(db.url(), acked);
}

TEST(ServiceFaults, ThePostgresRestartedUnderTrafficIsReconnectedByItself) {
  servertest::PrivateCluster cluster;
  ASSERT_TRUE(cluster.ok());
  ServerProcess server(cluster.url());
  ASSERT_TRUE(server.serving()) << server.log();
  Traffic traffic({server.url()}, 4);
  ASSERT_TRUE(traffic.WaitForMore(50));
  ASSERT_TRUE(cluster.Restart());
  // The same server process serves again, on fresh connections.
  ASSERT_TRUE(traffic.WaitForMore(100)) << server.log();
  traffic.Stop();
  EXPECT_EQ(servertest::Send("GET", server.url() + "/health", "").status, 200);
  ExpectAllStored(cluster.url(), traffic.acknowledged());
}

TEST(ServiceFaults, TheDatabaseUnreachableAtStartIsReportedAndRetried) {
  servertest::PrivateCluster cluster;
  ASSERT_TRUE(cluster.ok());
  ASSERT_TRUE(cluster.Stop());
  std::string withPassword = "postgresql://velmora:hunter2@127.0.0.1:" + std::to_string(cluster.port()) + "/postgres";
  ServerProcess server(withPassword, {"--retry-ms", "100"}, "127.0.0.1:0", std::chrono::milliseconds(0));
  for (int i = 0; i < 500 && server.log().find("is unreachable") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::string log = server.log();
  EXPECT_NE(log.find("velmora-cloud-server: the database postgresql://velmora:***@127.0.0.1:"), std::string::npos)
      << log;
  EXPECT_NE(log.find("retrying in 100 ms"), std::string::npos) << log;
  EXPECT_EQ(log.find("hunter2"), std::string::npos) << "the password stays out of the log";
  EXPECT_FALSE(server.serving());
  ASSERT_TRUE(cluster.Start());
  ASSERT_TRUE(server.WaitServing(std::chrono::milliseconds(20000))) << server.log();
  EXPECT_FALSE(servertest::Login(server.url(), "late-device").empty());
}

TEST(ServiceFaults, SigtermFinishesTheRequestInFlightThenStops) {
  TestDatabase db;
  ServerProcess server(db.url());
  ASSERT_TRUE(server.serving()) << server.log();
  std::string ticket = servertest::Login(server.url(), "device-1");
  ASSERT_EQ(Post(server.url() + "/user-data/update", R"({"data":{"adsItem1":"1"}})", ticket).status, 200);
  // Hold the record so that the next update waits inside the server.
  pqxx::connection holder(db.url());
  pqxx::work lock(holder);
  lock.exec("SELECT value FROM user_data WHERE key = 'adsItem1' FOR UPDATE");
  servertest::HttpAnswer inFlight;
  std::thread request(
      [&] { inFlight = Post(server.url() + "/user-data/update", R"({"data":{"adsItem1":"2"}})", ticket); });
  for (int i = 0; i < 500; ++i) {
    auto waiting = db.Query("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'");
    if (waiting[0][0] != "0") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  server.Signal(SIGTERM);
  for (int i = 0; i < 500 && server.log().find("shutting down") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // No new connection is taken meanwhile.
  EXPECT_EQ(servertest::Send("GET", server.url() + "/health", "", {}, 2000).status, 0);
  lock.abort();
  request.join();
  EXPECT_EQ(inFlight.status, 200);
  EXPECT_EQ(inFlight.headers["connection"], "close");
  EXPECT_EQ(server.Wait(), 0) << server.log();
  EXPECT_EQ(db.Query("SELECT value FROM user_data WHERE key = 'adsItem1'")[0][0], "2");
}

}  // namespace
