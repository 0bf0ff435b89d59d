/*
 * Turns the command line into an Options value and holds the help text. ParseOptions builds a
 * table from each flag that takes a value to a setter that checks the text and writes one field,
 * then walks the arguments once, left to right. Number does the range checks for the numeric
 * setters and Listen splits the address. Checks on the command line as a whole come after the
 * loop. The first problem ends the parse with a reason, and fields set before it keep their new
 * values.
 */
#include "server/Options.h"

#include <charconv>
#include <functional>
#include <map>

namespace server {

// The defaults quoted here are plain text; the ones in force are the initialisers in Options.h, so
// a change to one needs the same change to the other.
const char* Usage() {
  return "usage: velmora-cloud-server --pg URL --listen HOST:PORT [OPTIONS]\n"
         "The Velmora cloud service: device logins, player data, title data and leaderboards over\n"
         "HTTP (JSON), on PostgreSQL. Applies the schema migrations at start; serves until SIGTERM\n"
         "or SIGINT, then finishes the requests in flight.\n"
         "  --pg URL                  libpq connection URL (postgresql://user@host:port/db)\n"
         "  --listen HOST:PORT        address to serve on (default 127.0.0.1:8080; port 0: any free)\n"
         "  --pool N                  database connections and request workers (default 16)\n"
         "  --io-threads N            network threads (default 2)\n"
         "  --cors-origin ORIGIN      a web page allowed to call the service (repeatable; * for any)\n"
         "  --tls-cert FILE           serve HTTPS with this PEM certificate chain ...\n"
         "  --tls-key FILE            ... and this PEM private key\n"
         "  --max-body BYTES          largest request body (default 65536)\n"
         "  --max-header BYTES        largest request head (default 8192)\n"
         "  --max-connections N       connections open at once (default 10000)\n"
         "  --request-timeout-ms N    a request must arrive whole within N ms, idle wait included\n"
         "                            (default 15000)\n"
         "  --max-queued N            requests waiting for a worker before 503 (default 1024)\n"
         "  --session-hours N         lifetime of a session ticket (default 168)\n"
         "  --login-rate-ip N         logins per minute per client address (default 60; 0: no limit)\n"
         "  --login-rate-device N     logins per minute per device id (default 10; 0: no limit)\n"
         "  --trust-proxy             client address from X-Forwarded-For (behind a reverse proxy)\n"
         "  --retry-ms N              wait between attempts to reach the database at start (default 2000)\n"
         "  --shutdown-grace-ms N     time for requests in flight after SIGTERM (default 10000)\n"
         "  --title-defaults FILE     seed the title data the game ships (assets/cloud/title_data.json):\n"
         "                            each key once per database, only where no value is set\n"
         "  --help                    this text\n";
}

namespace {

template <class T>
bool Number(const std::string& text, T& out, T low, T high) {
  // from_chars skips no leading blanks and ignores the locale, and comparing r.ptr with the end
  // refuses trailing text, so "16x" fails. `out` is written only once the value is known to lie
  // within low and high, both inclusive.
  T v{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

bool Listen(const std::string& text, Options& o) {
  // Splitting at the last colon lets an IPv6 address through: "[::1]:8080" gives host "[::1]" and
  // port 8080, and the brackets are then stripped to leave "::1".
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  unsigned port = 0;
  // The port is checked before either field is written, so a bad one leaves host and port as they
  // were. The limit of 65535 makes the cast below lossless.
  if (!Number<unsigned>(text.substr(colon + 1), port, 0, 65535)) return false;
  o.host = host;
  o.port = static_cast<uint16_t>(port);
  return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options& o, bool& help, std::string& error) {
  help = false;
  using Setter = std::function<bool(const std::string&)>;
  // The setters made here and below keep a reference to a field of `o`, which outlives the table.
  // The upper bound for a duration is one hour, 3,600,000 ms.
  auto ms = [](std::chrono::milliseconds& field, long long low) {
    return Setter([&field, low](const std::string& v) {
      long long n = 0;
      if (!Number<long long>(v, n, low, 3600LL * 1000)) return false;
      field = std::chrono::milliseconds(n);
      return true;
    });
  };
  auto size = [](size_t& field, size_t low, size_t high) {
    return Setter([&field, low, high](const std::string& v) { return Number<size_t>(v, field, low, high); });
  };
  // Rates are read as whole numbers though stored as double: "0.5" is refused because parsing
  // stops at the dot. Zero is in range because it turns the limit off.
  auto rate = [](double& field) {
    return Setter([&field](const std::string& v) {
      long long n = 0;
      if (!Number<long long>(v, n, 0, 1000000)) return false;
      field = static_cast<double>(n);
      return true;
    });
  };
  std::map<std::string, Setter> withValue = {
      {"--pg",
       [&](const std::string& v) {
         o.pg = v;
         return !v.empty();
       }},
      {"--listen", [&](const std::string& v) { return Listen(v, o); }},
      {"--pool", size(o.pool, 1, 1000)},
      {"--io-threads", [&](const std::string& v) { return Number<int>(v, o.ioThreads, 1, 64); }},
      {"--cors-origin",
       [&](const std::string& v) {
         if (v.empty() || v.find_first_of("\r\n ") != std::string::npos) return false;
         o.corsOrigins.push_back(v);
         return true;
       }},
      {"--tls-cert",
       [&](const std::string& v) {
         o.tlsCert = v;
         return !v.empty();
       }},
      {"--tls-key",
       [&](const std::string& v) {
         o.tlsKey = v;
         return !v.empty();
       }},
      {"--max-body", size(o.maxBody, 64, 64u << 20)},
      {"--max-header", size(o.maxHeader, 512, 1u << 20)},
      {"--max-connections", size(o.maxConnections, 1, 1000000)},
      {"--request-timeout-ms", ms(o.requestTimeout, 10)},
      {"--max-queued", size(o.maxQueued, 1, 1000000)},
      {"--session-hours",
       [&](const std::string& v) {
         long long h = 0;
         if (!Number<long long>(v, h, 1, 24LL * 365)) return false;
         o.sessionLifetime = std::chrono::hours(h);
         return true;
       }},
      {"--login-rate-ip", rate(o.loginsPerAddress)},
      {"--login-rate-device", rate(o.loginsPerDevice)},
      {"--retry-ms", ms(o.retry, 10)},
      {"--shutdown-grace-ms", ms(o.shutdownGrace, 0)},
      {"--title-defaults",
       [&](const std::string& v) {
         o.titleDefaults = v;
         return !v.empty();
       }},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help wins over whatever follows it and skips the checks below, so a true result with `help`
    // set does not mean that the options are complete.
    if (a == "--help" || a == "-h") {
      help = true;
      return true;
    }
    if (a == "--trust-proxy") {
      o.trustProxy = true;
      continue;
    }
    auto it = withValue.find(a);
    if (it == withValue.end()) {
      error = "unknown option " + a;
      return false;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    // The argument after the flag is taken as its value whatever it looks like, and `i` moves on
    // to it, so args[i] in the message is the value.
    if (!it->second(args[++i])) {
      error = "bad value for " + a + ": " + args[i];
      return false;
    }
  }
  if (o.pg.empty()) {
    error = "--pg URL is required";
    return false;
  }
  if (o.tlsCert.empty() != o.tlsKey.empty()) {
    error = "--tls-cert and --tls-key go together";
    return false;
  }
  return true;
}

}  // namespace server
