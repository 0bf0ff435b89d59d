// bench_cloud_load: plays many accounts against the cloud service over a fixed number of kept-alive
// connections and prints what it measured (bench/cloud-load.sh runs it against one and two
// server processes and beside pgbench; PERFORMANCE.md has the figures).
//
//   bench_cloud_load --servers URL[,URL...] --accounts N [--connections 64] [--seconds 15]
//                    [--mix player|writes]
//
// The accounts are the devices "bench-1" ... "bench-N" (bench/cloud-load.sh makes them). The
// player mix is a player's visit: a login, the user data, the title data, an update after a
// donation, a score and the board's top ten. The writes mix logs each connection in once and then
// only updates user data (the write path). Each connection takes the servers in turn.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One copy lives in main and is read by every thread through a const reference. Each connection is
// also one thread with one request in flight, so connections sets the concurrency.
struct Options {
  std::vector<std::string> servers;
  long accounts = 10000;
  int connections = 64;
  int seconds = 15;
  std::string mix = "player";
};

// libcurl may call this several times for one answer, so it appends. Returning any count other
// than size * n would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

// One kept-alive connection per server.
class Connection {
 public:
  // A handle's index is its server's index in the list, which is how Post picks it. Reusing the
  // handle is what keeps its connection open between requests.
  explicit Connection(const std::vector<std::string>& servers) {
    for (size_t i = 0; i < servers.size(); ++i) handles_.push_back(curl_easy_init());
  }
  ~Connection() {
    for (CURL* h : handles_) curl_easy_cleanup(h);
  }
  // The destructor cleans up the handles, so a copy would clean them up twice.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  /// POSTs a body; the status (0 on a transport failure) and the answer.
  long Post(size_t server, const std::string& url, const std::string& body, const std::string& ticket,
            std::string& answer) {
    CURL* h = handles_[server];
    answer.clear();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    std::string auth = "Authorization: Bearer " + ticket;
    // Login passes an empty ticket and so sends no Authorization header. The list copies the
    // string, but body is not copied by libcurl and must outlive the perform call.
    if (!ticket.empty()) headers = curl_slist_append(headers, auth.c_str());
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
    // A request that hangs ends after 30 s with status 0 and counts as an error, which also bounds
    // how long main waits in join.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 30000L);
    // Keeps libcurl from using signals for timeouts, which is needed with many threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    long status = 0;
    // An HTTP error such as 500 still performs with CURLE_OK, so its real status is returned; only
    // a failed transfer leaves 0.
    if (curl_easy_perform(h) == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    return status;
  }

 private:
  std::vector<CURL*> handles_;
};

// Each thread writes to its own tally and main merges them after the joins, so no lock is needed.
struct Tally {
  std::map<std::string, std::vector<uint32_t>> micros;  // by request
  std::map<std::string, long> errors;
};

class Player {
 public:
  // The seed depends only on the index, so a connection draws the same random sequence in every
  // run. Starting turn_ at the index spreads the first requests: with two servers, connection 0
  // begins at the first and connection 1 at the second.
  Player(const Options& o, int index, Tally& tally) : o_(o), conn_(o.servers), rng_(1000u + index), tally_(tally) {
    turn_ = static_cast<size_t>(index);
  }
  // Sends one request and books its time; the answer when it succeeded.
  bool Send(const std::string& name, const std::string& path, const nlohmann::json& body, const std::string& ticket,
            std::string& answer) {
    // The turn advances per request, not per visit, so with two servers a ticket issued by one is
    // presented to the other on the next request.
    size_t server = turn_++ % o_.servers.size();
    auto start = Clock::now();
    long status = conn_.Post(server, o_.servers[server] + path, body.dump(), ticket, answer);
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    // Booked before the status is checked, so failed requests count in the totals and percentiles
    // too.
    tally_.micros[name].push_back(static_cast<uint32_t>(us));
    if (status != 200) {
      ++tally_.errors[name];
      // The limit is per request name and per connection, so 64 connections can print up to 192
      // lines for one name.
      if (tally_.errors[name] <= 3)
        std::fprintf(stderr, "bench_cloud_load: %s answered %ld: %s\n", name.c_str(), status, answer.c_str());
      return false;
    }
    return true;
  }
  // Returns an empty string when the request fails, which Visit and Write take as having no
  // ticket.
  std::string Login(long account) {
    std::string answer;
    nlohmann::json body = {
        {"deviceId", "bench-" + std::to_string(account)}, {"deviceModel", "Bench"}, {"createAccount", true}};
    if (!Send("login", "/login", body, "", answer)) return {};
    return nlohmann::json::parse(answer, nullptr, false).value("sessionTicket", "");
  }
  long RandomAccount() { return std::uniform_int_distribution<long>(1, o_.accounts)(rng_); }
  // Only a failed login ends the visit early; the later requests are sent whatever the earlier
  // ones answered.
  void Visit() {
    std::string ticket = Login(RandomAccount());
    if (ticket.empty()) return;
    std::string answer;
    Send("user-data/get", "/user-data/get", {{"keys", {"adsItem1", "adsItem2", "adsItem3", "C_sv_00_rc", "override"}}},
         ticket, answer);
    Send("title-data/get", "/title-data/get",
         {{"keys",
           {"rewardAdsAdmob", "rewardAdsHost", "rewardAdsPangle", "interAdsAdmob", "interAdsPangle",
            "interstitialAdsInterval", "reviewWinCount", "reviewStageIndex"}}},
         ticket, answer);
    Send("user-data/update", "/user-data/update",
         {{"data", {{"adsItem1", std::to_string(++donations_)}, {"C_sv_00_rc", "1"}}}}, ticket, answer);
    Send("leaderboard/submit", "/leaderboard/submit",
         {{"board", "Score"}, {"score", std::uniform_int_distribution<int>(0, 100000)(rng_)}, {"displayName", ""}},
         ticket, answer);
    Send("leaderboard/top", "/leaderboard/top", {{"board", "Score"}, {"count", 10}}, ticket, answer);
  }
  // The ticket is kept across calls, and a failed login is tried again on the next call with
  // another random account.
  void Write() {
    if (ticket_.empty()) ticket_ = Login(RandomAccount());
    if (ticket_.empty()) return;
    std::string answer;
    Send("user-data/update", "/user-data/update",
         {{"data", {{"adsItem1", std::to_string(++donations_)}, {"C_sv_00_rc", "1"}}}}, ticket_, answer);
  }

 private:
  const Options& o_;
  Connection conn_;
  std::mt19937 rng_;
  Tally& tally_;
  size_t turn_ = 0;
  long donations_ = 0;
  std::string ticket_;
};

// Picks the element at index p * size, capped at the last: of 50 samples, 0.5 gives index 25 and
// 0.99 gives index 49, the largest. It reorders v instead of sorting it fully, which does not
// disturb a later call on the same samples.
uint32_t Percentile(std::vector<uint32_t>& v, double p) {
  if (v.empty()) return 0;
  size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(i), v.end());
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Options are read as name and value pairs; unknown names are skipped together with their value.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--servers") {
      for (size_t start = 0; start <= v.size();) {
        size_t comma = v.find(',', start);
        o.servers.push_back(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (a == "--accounts") {
      o.accounts = std::stol(v);
    } else if (a == "--connections") {
      o.connections = std::stoi(v);
    } else if (a == "--seconds") {
      o.seconds = std::stoi(v);
    } else if (a == "--mix") {
      o.mix = v;
    }
  }
  if (o.servers.empty() || o.accounts < 1 || (o.mix != "player" && o.mix != "writes")) {
    std::fputs(
        "usage: bench_cloud_load --servers URL[,URL...] --accounts N [--connections 64] [--seconds 15] "
        "[--mix player|writes]\n",
        stderr);
    return 2;
  }
  // Must run before the threads start, as each of them creates curl handles.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // Sized once up front, because the players hold references to the elements while they run.
  std::vector<Tally> tallies(static_cast<size_t>(o.connections));
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  auto start = Clock::now();
  for (int c = 0; c < o.connections; ++c)
    threads.emplace_back([&, c] {
      Player p(o, c, tallies[static_cast<size_t>(c)]);
      while (!stop) o.mix == "player" ? p.Visit() : p.Write();
    });
  std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
  // The flag is looked at only between visits or writes, so those under way finish first. The
  // elapsed time is taken after the joins to cover them: a 15 s run whose last visit ends at 15.4
  // s is divided by 15.4.
  stop = true;
  for (auto& t : threads) t.join();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  Tally all;
  for (auto& t : tallies) {
    // The samples themselves are joined, since percentiles of separate connections cannot be
    // combined into one.
    for (auto& [name, v] : t.micros) all.micros[name].insert(all.micros[name].end(), v.begin(), v.end());
    for (auto& [name, n] : t.errors) all.errors[name] += n;
  }
  std::vector<uint32_t> every;
  long errors = 0;
  std::printf("%-20s %10s %10s %9s %9s %7s\n", "request", "count", "per s", "p50 ms", "p99 ms", "errors");
  for (auto& [name, v] : all.micros) {
    every.insert(every.end(), v.begin(), v.end());
    // Every error also booked a time under the same name, so going through micros misses none.
    errors += all.errors[name];
    size_t n = v.size();
    std::printf("%-20s %10zu %10.0f %9.2f %9.2f %7ld\n", name.c_str(), n, static_cast<double>(n) / seconds,
                Percentile(v, 0.5) / 1000.0, Percentile(v, 0.99) / 1000.0, all.errors[name]);
  }
  size_t n = every.size();
  std::printf("%-20s %10zu %10.0f %9.2f %9.2f %7ld\n", "all", n, static_cast<double>(n) / seconds,
              Percentile(every, 0.5) / 1000.0, Percentile(every, 0.99) / 1000.0, errors);
  curl_global_cleanup();
  // A single failed request makes the exit code 1; bad usage gives 2.
  return errors == 0 ? 0 : 1;
}
