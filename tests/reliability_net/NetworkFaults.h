#pragma once
// The network faults every caller must survive, and a server on 127.0.0.1 that plays each one:
// a refused connection, a name that cannot resolve, a server that accepts and never answers, one
// that trickles a byte every 500 ms, a 500, a redirect loop, a 50 MB body (chunked and with a
// declared length) and TLS with a self-signed certificate.
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include "engine/testing/LocalHttpServer.h"

namespace netfaults {

enum class Fault { Refused, UnknownHost, Silent, Trickle, ServerError, RedirectLoop, HugeChunked, HugeSized, BadTls };

/// One row of the table.
struct FaultCase {
  const char* name;
  Fault fault;
};

/// Test names show the fault's name.
inline void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

inline constexpr FaultCase kFaults[] = {
    {"Refused", Fault::Refused},         {"UnknownHost", Fault::UnknownHost}, {"Silent", Fault::Silent},
    {"Trickle", Fault::Trickle},         {"ServerError", Fault::ServerError}, {"RedirectLoop", Fault::RedirectLoop},
    {"HugeChunked", Fault::HugeChunked}, {"HugeSized", Fault::HugeSized},     {"BadTls", Fault::BadTls},
};

inline constexpr size_t kHugeBytes = 50u << 20;

/// A well-formed feed answer: what a caller would accept if the fault let it through.
inline const char* kGoodFeed =
    R"({"Items": [], "Layout": "layout_normal", "cfg_show_rate": "3", "inst_interval": "90"})";

/// The server for one fault; `base()` is the address a caller is pointed at.
class FaultyHost {
 public:
  explicit FaultyHost(Fault fault) : fault_(fault) {
    using engine::testing::HttpRequest;
    using engine::testing::HttpResponse;
    using engine::testing::LocalHttpServer;
    if (fault == Fault::Refused) {
      // A port that was just free: nothing listens there any more.
      LocalHttpServer gone([](const HttpRequest&) { return HttpResponse{}; });
      refusedPort_ = gone.port();
      return;
    }
    if (fault == Fault::UnknownHost) return;
    server_ = std::make_unique<LocalHttpServer>(
        [fault](const HttpRequest& req) {
          switch (fault) {
            case Fault::Silent: return HttpResponse::Hang();
            case Fault::Trickle: return HttpResponse::Trickle(std::string(kGoodFeed) + std::string(200, ' '), 500);
            case Fault::ServerError: return HttpResponse(500, kGoodFeed);
            case Fault::RedirectLoop: return HttpResponse::Redirect(req.path);
            case Fault::HugeChunked:
            case Fault::HugeSized: {
              HttpResponse r(200, "{\"Layout\": \"");
              r.streamBytes = kHugeBytes;
              r.sizedStream = fault == Fault::HugeSized;
              return r;
            }
            default: return HttpResponse(200, kGoodFeed);
          }
        },
        60, 50, fault == Fault::BadTls);
  }
  [[nodiscard]] bool ok() const {
    return fault_ == Fault::Refused || fault_ == Fault::UnknownHost || (server_ && server_->ok());
  }
  /// The address of the faulty service (no trailing slash).
  [[nodiscard]] std::string base() const {
    if (fault_ == Fault::Refused) return "http://127.0.0.1:" + std::to_string(refusedPort_);
    if (fault_ == Fault::UnknownHost) return "http://feed.velmora.invalid";
    return server_->url();
  }
  /// The server, when the fault has one.
  [[nodiscard]] const engine::testing::LocalHttpServer* server() const { return server_.get(); }

 private:
  Fault fault_;
  int refusedPort_ = 0;
  std::unique_ptr<engine::testing::LocalHttpServer> server_;
};

}  // namespace netfaults
