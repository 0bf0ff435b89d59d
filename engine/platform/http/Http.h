#pragma once
// HTTP requests driven from the frame loop: through libcurl on the desktop (Http.cpp), through
// the browser's fetch on the page (HttpFetch.cpp), with the same bounds and failure paths.
//
// Desktop: a request is handed to one libcurl multi handle; the engine's Input-phase hook "http" moves
// every transfer on without blocking, once per frame, and hands each finished request to its
// callback in step 2 of that frame (as a posted task), on the main thread. While requests are
// in flight and the game has no window (headless runs, tests), each frame also waits for
// network activity for up to one frame's length, so that network time keeps pace with the
// fixed-step game time the way it does in a window.
//
// Page: the browser makes the request; each frame's "http" hook collects the answers that have
// arrived and enforces the time-outs and the size cap itself. The browser cannot tell when a
// connection is made: a request with no answer head within the connect timeout plus the
// processing timeout ends in Timeout, and the processing timeout bounds the body from the head
// on. Redirects are followed by the browser (up to its own limit, 20) unless maxRedirects is 0
// or followRedirects is off; an https address that ended on plain http is refused (its body is
// not read). The browser's own certificate checks apply (trustedCertificatesPem is not used),
// and what another origin answers is read only when it allows it (CORS); otherwise the request
// ends in Error.
//
// Every request is bounded: a connect timeout, a processing timeout that runs from the moment
// the connection is made, a cap on the body size enforced while the body arrives (bodies of
// unknown length included), at most a few redirects, only the http and https protocols (also
// for redirects), TLS peer and host verification on, no proxy for the loopback addresses.
// An address that does not start with "http://" or "https://" is refused before libcurl sees
// it. Every request ends in exactly one callback (unless the engine that drove it is gone) and
// one trace line: {"type":"http","method":M,"url":U,"status":N|null,"outcome":O}.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine::http {

/// How a request ended.
enum class Outcome {
  Success,         ///< a response arrived (any status; see Response::status)
  Error,           ///< the transfer failed (refused address, connection error, body too large, ...)
  Aborted,         ///< the request was cancelled with HttpClient::Abort
  ConnectTimeout,  ///< no connection within the connect timeout
  Timeout,         ///< connected, but the response did not finish within the processing timeout
};

/// The trace name of an outcome: "success", "error", "aborted", "connect_timeout", "timeout".
[[nodiscard]] const char* OutcomeName(Outcome outcome);

/// What to fetch and the bounds of the transfer.
struct Request {
  /// The address (http:// or https://).
  std::string url;
  /// "GET" or "POST".
  std::string method = "GET";
  /// The body sent with a POST.
  std::string body;
  /// Header lines sent ("Name: value"), beside the engine's own.
  std::vector<std::string> headers;
  /// When off, a redirect is not followed: its answer (3xx) is the response.
  bool followRedirects = true;
  /// Milliseconds allowed for the connection to be made.
  int connectTimeoutMs = 2000;
  /// Milliseconds allowed for the response once connected.
  int processingTimeoutMs = 2000;
  /// Largest body accepted, in bytes; a longer one ends the request with Error.
  size_t maxBodyBytes = 1u << 20;
  /// Redirects followed at most; one more is an Error. An https address is only followed to
  /// https addresses (never downgraded to plain http); an http address may go to either.
  int maxRedirects = 5;
  /// When set, the certificates (PEM text) https servers are checked against instead of the
  /// system's: for a service with its own authority, and for tests.
  std::string trustedCertificatesPem;
};

/// The end of a request.
struct Response {
  Outcome outcome = Outcome::Error;
  /// The HTTP status of the last response received, when one was.
  std::optional<int> status;
  /// The body (complete only on Success).
  std::string body;
  /// Why it did not succeed (empty on Success).
  std::string error;
  /// The request ended in Error because the body was larger than the cap.
  bool bodyTooLarge = false;
  /// Whether a response with a 2xx status arrived.
  [[nodiscard]] bool succeeded() const { return outcome == Outcome::Success && status && *status / 100 == 2; }
};

/// Called once with the end of a request, on the main thread.
using Callback = std::function<void(const Response&)>;

/// The engine's HTTP client (static members only; main thread only).
class HttpClient {
 public:
  /// Starts the request (its method, GET by default); returns its id (never 0). Without a
  /// running engine nothing is sent and 0 is returned (logged); the callback is not called.
  static uint64_t Send(Request request, Callback callback);
  /// Starts a GET (as Send with the method GET).
  static uint64_t Get(Request request, Callback callback);
  /// Cancels a request in flight: its callback gets Aborted in the next frame. False when the
  /// id is not in flight.
  static bool Abort(uint64_t id);
  /// Number of requests not yet handed to their callbacks.
  [[nodiscard]] static size_t inFlight();
  /// Drops every request at once without calling their callbacks (the engine is going away).
  static void Shutdown();
};

}  // namespace engine::http
