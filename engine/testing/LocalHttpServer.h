#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: it listens on a free port, answers each request
// with what the test's handler returns (one request per connection, each connection on its own
// thread) and stops with the object, or by itself after its lifetime or its request limit. Only
// loopback is ever bound; request heads and bodies are capped (64 KiB, 1 MiB). Besides proper
// answers it can misbehave as outside servers do: garbage, a hang-up, an answer that never
// comes, bodies without a length or without an end, redirects, an answer trickled a byte at a
// time, and TLS with a self-signed certificate (made at start, trusted by nobody).
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine::testing {

/// A request as the server read it.
struct HttpRequest {
  std::string method;
  /// The request target: the path and the query ("/ads/?p=android").
  std::string path;
  /// Header names in lower case.
  std::map<std::string, std::string> headers;
  std::string body;
};

/// What the server sends back.
struct HttpResponse {
  HttpResponse() = default;
  /// A proper response, sent after a delay in milliseconds.
  HttpResponse(int status, std::string body, int delayMs = 0)
      : status(status), body(std::move(body)), delayMs(delayMs) {}
  /// Bytes sent as the whole answer.
  static HttpResponse Raw(std::string bytes) {
    HttpResponse r;
    r.raw = std::move(bytes);
    return r;
  }
  /// Closing the connection without an answer.
  static HttpResponse HangUp() {
    HttpResponse r;
    r.hangUp = true;
    return r;
  }
  /// Keeping the connection open without ever answering (until the client or the server ends).
  static HttpResponse Hang() {
    HttpResponse r;
    r.hang = true;
    return r;
  }
  /// The answer sent one byte at a time, `everyMs` milliseconds apart (a trickling server).
  static HttpResponse Trickle(std::string body, int everyMs) {
    HttpResponse r(200, std::move(body));
    r.trickleMs = everyMs;
    return r;
  }
  /// A redirect to another address.
  static HttpResponse Redirect(std::string location) {
    HttpResponse r(302, "");
    r.headers.emplace_back("Location", std::move(location));
    return r;
  }
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  /// Extra header lines.
  std::vector<std::pair<std::string, std::string>> headers;
  /// Milliseconds to wait before answering (a slow service).
  int delayMs = 0;
  /// When set, sent as the whole answer instead of a proper response (garbage, truncation).
  std::string raw;
  /// Close the connection without answering.
  bool hangUp = false;
  /// Never answer.
  bool hang = false;
  /// Send the body in chunks, without a length.
  bool chunked = false;
  /// Send no length: the body ends when the connection closes.
  bool noLength = false;
  /// After the body, this many more bytes of 'x' in chunks (a body with no end in sight).
  size_t streamBytes = 0;
  /// Announce the streamed bytes in a Content-Length instead of sending them in chunks.
  bool sizedStream = false;
  /// When above 0, every byte of the answer goes out alone, this many milliseconds apart.
  int trickleMs = 0;
};

/// The server.
class LocalHttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  /// Starts listening on 127.0.0.1 at a free port; with `tls`, every connection speaks TLS with a
  /// self-signed certificate for 127.0.0.1 and localhost.
  explicit LocalHttpServer(Handler handler, int lifetimeSeconds = 60, int maxRequests = 500, bool tls = false);
  /// Stops listening and waits for the server's threads.
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;
  /// Whether the server is listening.
  [[nodiscard]] bool ok() const { return fd_ >= 0; }
  /// The port.
  [[nodiscard]] int port() const { return port_; }
  /// "http://127.0.0.1:PORT" ("https://..." with TLS).
  [[nodiscard]] std::string url() const;
  /// With TLS: the server's certificate as PEM text, for a client that is to trust it.
  [[nodiscard]] const std::string& certificatePem() const { return certificatePem_; }
  /// The requests received so far, in order of arrival.
  [[nodiscard]] std::vector<HttpRequest> requests() const;
  /// Connections accepted so far (also those that never made a request).
  [[nodiscard]] int connections() const { return connections_; }
  /// Bytes of answers handed to the network so far, over every connection.
  [[nodiscard]] size_t bytesSent() const { return bytesSent_; }

 private:
  void Serve(int lifetimeSeconds, int maxRequests);
  struct Connection;
  void Handle(int client);
  void Answer(Connection& c, const HttpRequest& req);
  bool Send(Connection& c, const std::string& data);
  Handler handler_;
  /// The TLS context (an SSL_CTX) when serving TLS.
  void* tls_ = nullptr;
  std::string certificatePem_;
  std::atomic<int> connections_{0};
  std::atomic<size_t> bytesSent_{0};
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  std::vector<std::thread> workers_;
  std::thread thread_;
};

}  // namespace engine::testing
