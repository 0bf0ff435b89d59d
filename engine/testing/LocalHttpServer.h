#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: it answers each GET with what the test's
// handler returns. It listens on a free port, serves every connection on its own thread, closes
// each connection after one answer, and stops by itself after its lifetime or its request limit,
// and at the latest when it is destroyed (a hung answer ends then too).
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine::testing {

/// What the server sends back for one request.
struct HttpReply {
  /// 200 with an empty body.
  HttpReply() = default;
  /// A status, a body and extra header lines.
  HttpReply(int s, std::string b, std::vector<std::pair<std::string, std::string>> h = {})
      : status(s), body(std::move(b)), headers(std::move(h)) {}
  int status = 200;
  std::string body;
  /// Extra header lines ("Location", "Content-Type", ...).
  std::vector<std::pair<std::string, std::string>> headers;
  /// Send the body in chunks, without a length.
  bool chunked = false;
  /// Send no length: the body ends when the connection closes.
  bool noLength = false;
  /// Milliseconds to wait before answering.
  int delayMs = 0;
  /// Never answer; the connection stays open until the server stops.
  bool hang = false;
  /// Send the status line and headers, then this many bytes of 'x' (chunked), then close.
  size_t streamBytes = 0;
};

/// The server.
class LocalHttpServer {
 public:
  /// Answers a request target ("/path?query").
  using Handler = std::function<HttpReply(const std::string& target)>;
  /// Starts listening; port() is 0 when it could not.
  explicit LocalHttpServer(Handler handler, int lifetimeSeconds = 60, int maxRequests = 500);
  /// Stops at once and waits for its threads.
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;
  /// The port it listens on (0: not listening).
  [[nodiscard]] int port() const { return port_; }
  /// "http://127.0.0.1:PORT" followed by the path.
  [[nodiscard]] std::string Url(const std::string& path) const;
  /// The request targets received so far, in order of arrival.
  [[nodiscard]] std::vector<std::string> requests() const;
  /// Stops accepting and answering.
  void Stop();

 private:
  void AcceptLoop(int lifetimeSeconds, int maxRequests);
  void Serve(int fd);
  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace engine::testing
