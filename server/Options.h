#pragma once
// The service's command line.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace server {

/// Everything the command line sets.
struct Options {
  /// libpq connection URL of the database.
  std::string pg;
  std::string host = "127.0.0.1";
  uint16_t port = 8080;
  /// Database connections per process (also the number of request workers).
  size_t pool = 16;
  /// Threads that read and write the network.
  int ioThreads = 2;
  /// Web pages (origins, "https://example.org") allowed to call the service; "*" for any.
  std::vector<std::string> corsOrigins;
  /// Certificate chain and private key (PEM) to serve HTTPS; empty: plain HTTP.
  std::string tlsCert;
  std::string tlsKey;
  /// Largest request body and request head in bytes.
  size_t maxBody = 64 * 1024;
  size_t maxHeader = 8 * 1024;
  /// Most connections open at once; more are closed on arrival.
  size_t maxConnections = 10000;
  /// A connection's next request must have arrived whole within this time (the idle wait of a
  /// kept-alive connection included); answers must be taken within it too.
  std::chrono::milliseconds requestTimeout{15000};
  /// Requests waiting for a worker beyond this many are answered 503 at once.
  size_t maxQueued = 1024;
  std::chrono::seconds sessionLifetime{7 * 24 * 3600};
  /// Logins per minute per client address and per device id; 0 turns a limit off.
  double loginsPerAddress = 60;
  double loginsPerDevice = 10;
  /// The client's address is the last one of X-Forwarded-For (behind a reverse proxy only).
  bool trustProxy = false;
  /// Wait between attempts to reach the database at start.
  std::chrono::milliseconds retry{2000};
  /// The default title data to seed (assets/cloud/title_data.json); empty: none.
  std::string titleDefaults;
  /// How long requests in flight may take to finish after SIGTERM.
  std::chrono::milliseconds shutdownGrace{10000};
};

/// The usage text.
[[nodiscard]] const char* Usage();
/// Reads the command line; false with the reason when it is wrong. `help` is set by --help.
bool ParseOptions(const std::vector<std::string>& args, Options& out, bool& help, std::string& error);

}  // namespace server
