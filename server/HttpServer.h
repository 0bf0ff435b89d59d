#pragma once
// The service's network side on Boost.Beast: HTTP/1.1 with keep-alive, over plain TCP or TLS.
// A few network threads read and write every connection asynchronously, so a slow client costs a
// socket and a buffer, never a thread; each request then runs on one of the workers (as many as
// the database pool has connections) and its answer goes back on the network threads.
//
// Caps: the request head and body sizes (431 and 413, then the connection closes), the time a
// request may take to arrive whole, idle wait included (then the connection closes), the
// connections open at once (more are closed as they arrive) and the requests waiting for a
// worker (more are answered 503 at once).
//
// Shutdown (SIGTERM, SIGINT or Shutdown()): the listening socket closes, idle connections close,
// requests being handled finish and are answered with "Connection: close"; after the grace time
// whatever is left is cut.
#include <cstdint>
#include <memory>
#include <string>

#include "server/Options.h"
#include "server/Service.h"

namespace server {

/// Serves the service on the options' address.
class HttpServer {
 public:
  HttpServer(const Options& options, Service& service);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  /// Loads the TLS files (when given), binds and listens; false with the reason.
  bool Listen(std::string& error);
  /// The port listened on (after Listen).
  [[nodiscard]] uint16_t port() const;
  /// Serves until shut down (SIGTERM and SIGINT shut it down too); returns when every
  /// connection is closed or the grace time is over.
  void Run();
  /// Starts the shutdown (any thread).
  void Shutdown();

  /// The server's state (HttpServer.cpp only).
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
