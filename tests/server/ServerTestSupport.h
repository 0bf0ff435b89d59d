#pragma once
// What the cloud service's tests share: a database of their own on the suite's PostgreSQL
// cluster (started by the CTest fixture with tools/pg-cluster.sh), a private cluster for tests
// that restart it, the service run as a real process, and plain HTTP requests to it.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "engine/testing/Harness.h"

namespace servertest {

/// Rows of a query, each a list of texts (NULL as "").
using Rows = std::vector<std::vector<std::string>>;
/// Runs SQL on a database (outside any test transaction).
Rows Query(const std::string& url, const std::string& sql);
/// The URL with another database name.
std::string WithDatabase(const std::string& url, const std::string& name);

/// A fresh database on the suite's cluster, dropped with the object.
class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;
  [[nodiscard]] const std::string& url() const { return url_; }
  Rows Query(const std::string& sql) const { return servertest::Query(url_, sql); }

 private:
  std::string admin_;
  std::string name_;
  std::string url_;
};

/// A cluster of the test's own (tools/pg-cluster.sh), destroyed with the object.
class PrivateCluster {
 public:
  PrivateCluster();
  ~PrivateCluster();
  PrivateCluster(const PrivateCluster&) = delete;
  PrivateCluster& operator=(const PrivateCluster&) = delete;
  [[nodiscard]] bool ok() const { return !url_.empty(); }
  [[nodiscard]] const std::string& url() const { return url_; }
  /// The port it listens (or will listen) on.
  [[nodiscard]] int port() const;
  bool Start();
  bool Stop();
  bool Restart();

 private:
  engine::testing::TempDir dir_;
  std::string url_;
};

/// velmora-cloud-server run as a child process; killed with the object.
class ServerProcess {
 public:
  /// Starts the server on the database with extra arguments; `listen` "127.0.0.1:0" takes a
  /// free port. Waits up to `wait` for it to print the address it serves on (zero: no wait).
  ServerProcess(const std::string& pgUrl, std::vector<std::string> extraArgs = {},
                const std::string& listen = "127.0.0.1:0",
                std::chrono::milliseconds wait = std::chrono::milliseconds(20000));
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  /// Whether it is serving (printed its address).
  [[nodiscard]] bool serving() const { return port_ != 0; }
  /// Waits for it to serve; false after `wait`.
  bool WaitServing(std::chrono::milliseconds wait);
  [[nodiscard]] int port() const { return port_; }
  /// http://127.0.0.1:PORT
  [[nodiscard]] std::string url() const;
  [[nodiscard]] pid_t pid() const { return pid_; }
  /// Sends a signal.
  void Signal(int sig) const;
  /// Waits for the process to end (up to `wait`); its exit code, -1 when killed by a signal,
  /// -2 when still running.
  int Wait(std::chrono::milliseconds wait = std::chrono::milliseconds(20000));
  /// What it wrote to standard error (its log) so far.
  [[nodiscard]] std::string log() const;

 private:
  engine::testing::TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool ended_ = false;
};

/// An HTTP answer.
struct HttpAnswer {
  /// 0 when no answer came (refused, reset, time-out).
  long status = 0;
  std::string body;
  /// Header names in lower case.
  std::map<std::string, std::string> headers;
};

/// Sends one request (libcurl, a fresh connection) and waits for the answer.
HttpAnswer Send(const std::string& method, const std::string& url, const std::string& body,
                const std::vector<std::string>& headers = {}, long timeoutMs = 10000);
/// POST with a JSON body, with the session ticket when one is given.
HttpAnswer Post(const std::string& url, const std::string& body, const std::string& ticket = "");
/// Logs a device in; the session ticket (empty on failure).
std::string Login(const std::string& serverUrl, const std::string& deviceId, std::string* accountId = nullptr);

/// The operators' tool on a database: its exit code and output.
struct ToolResult {
  int code;
  std::string output;
};
ToolResult Tool(const std::string& pgUrl, const std::string& args);

/// Steps frames with real time passing until the condition holds (at most `limit`).
bool StepUntilReal(engine::testing::Harness& h, const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(20000));

}  // namespace servertest
