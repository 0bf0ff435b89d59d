// velmora-cloud-server: the cloud service for many players. See --help and README.md.
#include <csignal>
#include <cstdio>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/cloud/TitleDefaults.h"
#include "server/HttpServer.h"
#include "server/Options.h"
#include "server/PgStore.h"
#include "server/Service.h"

namespace {
// Set by the signal handler and polled by the start-up code; its type is one the language lets a
// handler write.
volatile std::sig_atomic_t g_stop = 0;
void OnStopSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  server::Options options;
  bool help = false;
  std::string error;
  if (!server::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, help, error)) {
    std::fprintf(stderr, "velmora-cloud-server: %s\n%s", error.c_str(), server::Usage());
    return 2;
  }
  if (help) {
    std::fputs(server::Usage(), stdout);
    return 0;
  }
  engine::Log::SetConsoleLevel(engine::LogLevel::Info);  // an operator reads every line
  // A write to a connection the peer has closed then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  // Until the server listens, a stop ends the wait for the database.
  std::signal(SIGTERM, OnStopSignal);
  std::signal(SIGINT, OnStopSignal);

  server::StoreOptions storeOptions;
  storeOptions.url = options.pg;
  storeOptions.poolSize = options.pool;
  storeOptions.sessionLifetime = options.sessionLifetime;
  server::PgStore store(storeOptions);
  // Nothing below runs before the schema is in place. Log lines show the database address only
  // through RedactUrl.
  while (!store.Migrate(error)) {
    engine::Log::Error("velmora-cloud-server: the database " + server::RedactUrl(options.pg) +
                       " is unreachable or refused the schema (" + error + "); retrying in " +
                       std::to_string(options.retry.count()) + " ms");
    // Slept in slices of 10 ms, so a stop is noticed within about one slice. A retry of 25 ms
    // takes three slices, 30 ms in all.
    for (auto waited = std::chrono::milliseconds(0); waited < options.retry && !g_stop;
         waited += std::chrono::milliseconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (g_stop) return 0;
  }

  if (!options.titleDefaults.empty()) {
    auto defaults = engine::cloud::ReadTitleDataDefaults(options.titleDefaults);
    // A failure here is only logged; the server still starts.
    auto seeded = store.SeedTitleData(defaults);
    if (seeded)
      engine::Log::Info("velmora-cloud-server: " + std::to_string(*seeded.value) +
                        " default title data value(s) seeded");
    else
      engine::Log::Error("velmora-cloud-server: the default title data were not seeded: " + seeded.error.errorMessage);
  }

  server::Service service(store, options);
  server::HttpServer http(options, service);
  if (!http.Listen(error)) {
    engine::Log::Error("velmora-cloud-server: cannot listen on " + options.host + ":" + std::to_string(options.port) +
                       ": " + error);
    return 1;
  }
  // Catches a stop that only set the flag after the last check in the database loop, for instance
  // during seeding.
  if (g_stop) return 0;
  // An IPv6 address is bracketed to keep its colons apart from the port's: "::1" is printed as
  // "[::1]".
  std::string host = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
  std::printf("velmora-cloud-server: serving %s://%s:%u\n", options.tlsCert.empty() ? "http" : "https", host.c_str(),
              static_cast<unsigned>(http.port()));
  // Output to a pipe is buffered, so without the flush a process waiting for this line might not
  // see it while Run is busy.
  std::fflush(stdout);
  http.Run();
  engine::Log::Info("velmora-cloud-server: stopped");
  return 0;
}
