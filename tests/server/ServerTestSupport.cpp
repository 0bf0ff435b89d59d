/*
 * Lets tests run against real processes: SQL goes through libpqxx, PostgreSQL clusters through a
 * shell script, the server through posix_spawn and HTTP through libcurl. Results come back as
 * plain text: a cluster's address from the url file the script leaves, the server's port from its
 * captured standard output. A ServerProcess shares its pid, port and ended flag between its
 * methods; whichever call reaps the child sets the flag, and signals stop from then on. Waiting is
 * done by polling against a steady-clock deadline.
 */
#include "ServerTestSupport.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/rand.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <pqxx/pqxx>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/testing/Process.h"

extern char** environ;

namespace servertest {

namespace {

// A file that can't be opened reads as "", the same as an empty one.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Cuts the end only, so the line break closing a url file doesn't become part of the database
// name. Leading spaces stay.
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// Six random bytes become twelve hex digits, high half first: 0x3f gives "3f". With the "t_"
// prefix the name is a valid SQL identifier without quotes, as CREATE DATABASE needs here.
std::string RandomName() {
  unsigned char bytes[6];
  RAND_bytes(bytes, sizeof bytes);
  std::string out = "t_";
  for (unsigned char b : bytes) {
    static const char* d = "0123456789abcdef";
    out.push_back(d[b >> 4]);
    out.push_back(d[b & 15]);
  }
  return out;
}

// Within single quotes the shell takes everything literally except the quote itself, which has to
// close the string, appear escaped and open it again: a'b becomes 'a'\''b'.
std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out.push_back(c);
  }
  return out + "'";
}

}  // namespace

Rows Query(const std::string& url, const std::string& sql) {
  pqxx::connection c(url);
  // No transaction block is opened, because PostgreSQL refuses CREATE DATABASE and DROP DATABASE
  // inside one.
  pqxx::nontransaction n(c);
  Rows rows;
  for (const auto& row : n.exec(sql)) {
    std::vector<std::string> r;
    for (const auto& f : row) r.push_back(f.is_null() ? std::string() : f.as<std::string>());
    rows.push_back(std::move(r));
  }
  return rows;
}

std::string WithDatabase(const std::string& url, const std::string& name) {
  return url.substr(0, url.rfind('/') + 1) + name;
}

TestDatabase::TestDatabase() {
  admin_ = Trim(ReadAll(std::string(VELMORA_PG_CLUSTER_DIR) + "/url"));
  name_ = RandomName();
  // The qualified name is needed: plain Query would find the member, which takes no URL and runs
  // on url_, still empty here.
  servertest::Query(admin_, "CREATE DATABASE " + name_);
  url_ = WithDatabase(admin_, name_);
}

TestDatabase::~TestDatabase() {
  // An exception leaving a destructor would end the whole test program, so a failed drop is
  // swallowed.
  try {
    // FORCE ends sessions still open on the database, which would otherwise make the drop fail.
    servertest::Query(admin_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  } catch (const std::exception&) {
  }
}

PrivateCluster::PrivateCluster() { Start(); }

// The directory still exists while this runs, since members are destroyed after the body.
PrivateCluster::~PrivateCluster() {
  engine::testing::RunCommand(std::string(VELMORA_SOURCE_DIR) + "/tools/pg-cluster.sh destroy " + dir_.path() + "/pg");
}

// The slash in the pattern picks the port out: in "u:12@h:5433/db", ":12" is followed by "@" and
// passed over, giving 5433. Before a first successful start it is 0.
int PrivateCluster::port() const {
  std::smatch m;
  static const std::regex portPattern(R"(:(\d+)/)");
  return std::regex_search(url_, m, portPattern) ? std::stoi(m[1]) : 0;
}

bool PrivateCluster::Start() {
  // The port stays the one of the first start.
  std::string fixedPort = url_.empty() ? "" : " " + std::to_string(port());
  auto r = engine::testing::RunCommand("PG_CLUSTER_FAST=1 " + std::string(VELMORA_SOURCE_DIR) +
                                       "/tools/pg-cluster.sh start " + dir_.path() + "/pg" + fixedPort);
  // After a failed later start url_ keeps its old value, so ok() stays true and only this result
  // tells.
  if (r.code != 0) return false;
  url_ = Trim(ReadAll(dir_.path() + "/pg/url"));
  return true;
}

bool PrivateCluster::Stop() {
  return engine::testing::RunCommand(std::string(VELMORA_SOURCE_DIR) + "/tools/pg-cluster.sh stop " + dir_.path() +
                                     "/pg")
             .code == 0;
}

bool PrivateCluster::Restart() {
  return engine::testing::RunCommand(std::string(VELMORA_SOURCE_DIR) + "/tools/pg-cluster.sh restart " + dir_.path() +
                                     "/pg")
             .code == 0;
}

ServerProcess::ServerProcess(const std::string& pgUrl, std::vector<std::string> extraArgs, const std::string& listen,
                             std::chrono::milliseconds wait) {
  std::vector<std::string> args = {VELMORA_CLOUD_SERVER, "--pg", pgUrl, "--listen", listen, "--pool", "4"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not change or go away before the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  std::string out = dir_.path() + "/stdout", err = dir_.path() + "/stderr";
  // Files take output without a reader, where an undrained pipe would fill up and block the
  // server. They can also be reread from the start at each poll.
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The other methods act only on a positive pid; kill with -1 would signal every process the user
  // may reach.
  if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&files);
  if (wait.count() > 0) WaitServing(wait);
}

bool ServerProcess::WaitServing(std::chrono::milliseconds wait) {
  static const std::regex serving(R"(serving https?://[^\n]*:(\d+))");
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    std::string text = ReadAll(dir_.path() + "/stdout");
    std::smatch m;
    if (std::regex_search(text, m, serving)) {
      port_ = std::stoi(m[1]);
      return true;
    }
    int status = 0;
    if (!ended_ && waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

ServerProcess::~ServerProcess() {
  // Once reaped, the pid may belong to another process, hence the check. Otherwise the blocking
  // waitpid after SIGKILL leaves no zombie.
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string ServerProcess::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void ServerProcess::Signal(int sig) const {
  if (pid_ > 0 && !ended_) kill(pid_, sig);
}

int ServerProcess::Wait(std::chrono::milliseconds wait) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (pid_ > 0 && !ended_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Checked after waitpid, so even a zero wait looks at the process once.
    if (std::chrono::steady_clock::now() > deadline) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -2;
}

std::string ServerProcess::log() const { return ReadAll(dir_.path() + "/stderr"); }

namespace {
// libcurl may deliver a body in several pieces. Returning any other count than it passed aborts
// the transfer.
size_t Collect(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}
size_t CollectHeader(char* data, size_t size, size_t n, void* user) {
  std::string line(data, size * n);
  size_t colon = line.find(':');
  // The status line "HTTP/1.1 200 OK" and the closing blank line have no colon and are skipped. A
  // repeated header keeps its last value.
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = Trim(line.substr(colon + 1));
    value.erase(0, value.find_first_not_of(' '));
    (*static_cast<std::map<std::string, std::string>*>(user))[name] = value;
  }
  return size * n;
}
}  // namespace

HttpAnswer Send(const std::string& method, const std::string& url, const std::string& body,
                const std::vector<std::string>& headers, long timeoutMs) {
  HttpAnswer a;
  CURL* c = curl_easy_init();
  curl_slist* list = nullptr;
  for (auto& h : headers) list = curl_slist_append(list, h.c_str());
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method != "GET") {
    // libcurl doesn't copy this data, so body must live until the transfer ends. The explicit size
    // lets it contain zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &a.body);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, CollectHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &a.headers);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
  // Keeps libcurl from using signals for time-outs, which is a hazard in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // A 404 or 500 is still CURLE_OK and gets its status. After a time-out the status stays 0,
  // though part of the body may be there.
  if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(c);
  return a;
}

HttpAnswer Post(const std::string& url, const std::string& body, const std::string& ticket) {
  std::vector<std::string> headers = {"Content-Type: application/json"};
  if (!ticket.empty()) headers.push_back("Authorization: Bearer " + ticket);
  return Send("POST", url, body, headers);
}

std::string Login(const std::string& serverUrl, const std::string& deviceId, std::string* accountId) {
  HttpAnswer a = Post(serverUrl + "/login",
                      nlohmann::json{{"deviceId", deviceId}, {"deviceModel", "Test"}, {"createAccount", true}}.dump());
  if (a.status != 200) return {};
  // With exceptions off, malformed JSON gives a discarded value, which the object check below
  // turns into an empty ticket.
  auto j = nlohmann::json::parse(a.body, nullptr, false);
  if (!j.is_object()) return {};
  if (accountId) *accountId = j.value("accountId", "");
  return j.value("sessionTicket", "");
}

ToolResult Tool(const std::string& pgUrl, const std::string& args) {
  // Only the URL is quoted; args reaches the shell as written, so it can hold several arguments
  // and must bring its own quoting.
  auto r = engine::testing::RunCommand(std::string(VELMORA_CLOUD_TOOL) + " --pg " + ShellQuote(pgUrl) + " " + args);
  return {r.code, r.output};
}

bool StepUntilReal(engine::testing::Harness& h, const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    h.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One last look, as the final step or sleep may have met the condition just when time ran out.
  return done();
}

}  // namespace servertest
