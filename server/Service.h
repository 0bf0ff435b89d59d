#pragma once
// The service's requests, apart from the network: a request read off a connection goes in, the
// answer to send comes out. It checks the session ticket, the login rate limits, the request's
// JSON (nesting, members, keys, lengths) and the web page's origin, then runs the request as one
// transaction of the store. Called from many threads at once.
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/cloud/Protocol.h"
#include "server/Options.h"
#include "server/PgStore.h"
#include "server/RateLimiter.h"

namespace server {

/// A request as read off a connection.
struct Request {
  std::string method;
  /// The request target (path and query).
  std::string target;
  /// Header values ("" when absent).
  std::string authorization;
  std::string origin;
  std::string forwardedFor;
  std::string body;
  /// The peer's address.
  std::string peer;
};

/// The answer.
struct Response {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

/// The requests of the protocol.
class Service {
 public:
  Service(PgStore& store, const Options& options);
  /// The answer to a request (never throws).
  Response Handle(const Request& request);
  /// A refusal as the protocol writes it; `status` 0 takes the kind's own.
  static Response Refusal(engine::cloud::ErrorCode code, const std::string& message, int status = 0);

 private:
  Response Dispatch(const Request& request);
  [[nodiscard]] std::string ClientAddress(const Request& request) const;
  /// The CORS headers for the request's origin; false when the origin is not allowed.
  bool Cors(const Request& request, Response& response) const;
  PgStore& store_;
  const Options& options_;
  RateLimiter perAddress_;
  RateLimiter perDevice_;
};

}  // namespace server
