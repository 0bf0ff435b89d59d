/*
 * Serves HTTP/1.1, with or without TLS, on asynchronous I/O threads and passes the requests to a
 * Service on a separate worker pool. Listen must succeed before Run, which blocks until shutdown
 * is over. Accept makes one session per connection, and the session loops through Read, OnRead, a
 * worker's Handle and Send, then back to Read while the connection is kept alive. The sessions
 * share the Impl's registry, its draining flag and its count of queued requests. A signal or
 * Shutdown starts the drain: accepting stops, idle connections are cut, and busy ones may finish
 * within the grace time.
 */
#include "server/HttpServer.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using engine::cloud::ErrorCode;

namespace {

// What the registry needs of a session, whether its stream is plain or TLS.
class Connection {
 public:
  virtual ~Connection() = default;
  /// Closes the connection unless a request is being handled (then it closes after the answer).
  virtual void Drain() = 0;
};

// bad_target serves only to reach the HTTP error category; any code of that category counts. The
// end-of-stream and limit errors belong to it too, so OnRead must test for those first. A time-out
// or a socket error has another category.
bool IsParseError(const beast::error_code& ec) {
  return ec.category() == beast::http::make_error_code(http::error::bad_target).category();
}

}  // namespace

struct HttpServer::Impl {
  // Both are references: the caller's options and service must outlive the server.
  const Options& options;
  Service& service;
  // Declared before the I/O objects, so that connections the I/O context still holds when it
  // goes away can unregister themselves.
  std::mutex mutex;
  // Weak, so that the registry keeps no session alive; a session's destructor removes its entry.
  std::unordered_map<uint64_t, std::weak_ptr<Connection>> connections;
  uint64_t nextId = 1;
  std::atomic<bool> draining{false};
  std::atomic<bool> alive{true};
  std::atomic<size_t> queued{0};
  std::optional<ssl::context> tls;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::signal_set signals{io, SIGTERM, SIGINT};
  asio::steady_timer grace{io};
  asio::thread_pool workers;

  Impl(const Options& o, Service& s) : options(o), service(s), io(o.ioThreads), workers(o.pool) {}
  ~Impl() {
    // Workers may still hold sessions and post to io, so they finish first. Clearing alive then
    // keeps Forget from posting to io or touching grace when the destruction of io releases the
    // last sessions.
    workers.join();
    alive = false;
  }

  void Accept();
  void Register(uint64_t id, std::weak_ptr<Connection> c) {
    std::lock_guard lock(mutex);
    connections[id] = std::move(c);
  }
  void Forget(uint64_t id) {
    std::lock_guard lock(mutex);
    connections.erase(id);
    // The last connection to go during a drain ends the grace wait early. The cancel is posted
    // because a session's last reference may be dropped on any thread, a worker's included.
    if (alive && draining && connections.empty()) asio::post(io, [this] { grace.cancel(); });
  }
  size_t Count() {
    std::lock_guard lock(mutex);
    return connections.size();
  }
  void BeginShutdown() {
    // A signal and a call of Shutdown may both come here; only the first goes on.
    if (draining.exchange(true)) return;
    engine::Log::Info("velmora-cloud-server: shutting down; finishing the requests in flight");
    beast::error_code ignored;
    // Closing the acceptor ends the accept loop, and cancelling the signal wait takes away another
    // piece of pending work that would keep io.run() from returning.
    acceptor.close(ignored);
    signals.cancel(ignored);
    std::vector<std::shared_ptr<Connection>> open;
    {
      std::lock_guard lock(mutex);
      for (auto& [id, weak] : connections)
        if (auto c = weak.lock()) open.push_back(std::move(c));
    }
    // Drained outside the lock: releasing a last reference runs Forget, which takes the same
    // mutex.
    for (auto& c : open) c->Drain();
    if (open.empty()) return;
    grace.expires_after(options.shutdownGrace);
    // Besides setting the limit, this pending wait keeps io.run() going while a request is only on
    // the worker pool, so that its answer can still be posted back and sent.
    grace.async_wait([this](const beast::error_code& ec) {
      if (ec) return;  // every connection closed in time
      engine::Log::Warning("velmora-cloud-server: the grace time is over; cutting " + std::to_string(Count()) +
                           " connection(s)");
      io.stop();
    });
  }
};

namespace {

// A session owns itself: each pending operation's handler holds a shared_ptr to it, and when no
// handler is left it is destroyed. Its handlers run on the strand its socket was accepted with, so
// buffer_, parser_, res_ and busy_ need no lock.
template <class Stream>
class HttpSession final : public Connection, public std::enable_shared_from_this<HttpSession<Stream>> {
 public:
  template <class... Args>
  HttpSession(HttpServer::Impl& server, uint64_t id, Args&&... args)
      : server_(server), id_(id), stream_(std::forward<Args>(args)...) {}
  ~HttpSession() override { server_.Forget(id_); }

  void Start() {
    beast::error_code ec;
    auto endpoint = beast::get_lowest_layer(stream_).socket().remote_endpoint(ec);
    if (!ec) peer_ = endpoint.address().to_string();
    if constexpr (kTls) {
      beast::get_lowest_layer(stream_).expires_after(server_.options.requestTimeout);
      stream_.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](const beast::error_code& e) {
        if (e) return self->Close();
        self->Read();
      });
    } else {
      asio::dispatch(stream_.get_executor(), [self = this->shared_from_this()] { self->Read(); });
    }
  }

  void Drain() override {
    // Posted to the strand because busy_ belongs to it. A busy session is left alone: Send marks
    // its answer as not kept alive, or the next Read sees draining and closes.
    asio::post(stream_.get_executor(), [self = this->shared_from_this()] {
      if (!self->busy_) self->Cut();
    });
  }

 private:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  void Read() {
    if (server_.draining) return Close();
    // A parser serves one message, so each request gets a new one. buffer_ is kept, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(server_.options.maxHeader));
    parser_->body_limit(server_.options.maxBody);
    // One limit covers the idle wait for a request and the reading of all of it.
    beast::get_lowest_layer(stream_).expires_after(server_.options.requestTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](const beast::error_code& ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(const beast::error_code& ec) {
    if (ec == http::error::end_of_stream) return Close();
    // The refusals of unreadable input close the connection, since the place where a next request
    // would start is unknown.
    if (ec == http::error::body_limit)
      return Send(
          Service::Refusal(ErrorCode::InvalidRequest,
                           "the body is larger than " + std::to_string(server_.options.maxBody) + " bytes", 413),
          false);
    if (ec == http::error::header_limit)
      return Send(Service::Refusal(ErrorCode::InvalidRequest, "the request head is too large", 431), false);
    if (ec && IsParseError(ec))
      return Send(Service::Refusal(ErrorCode::InvalidRequest, "not an HTTP request: " + ec.message(), 400), false);
    if (ec) return Cut();  // time-out, reset, shutdown

    auto& req = parser_->get();
    Request request;
    // Copied into strings, because the parser's views end when Read replaces the parser.
    request.method = std::string(req.method_string());
    request.target = std::string(req.target());
    request.authorization = std::string(req[http::field::authorization]);
    request.origin = std::string(req[http::field::origin]);
    request.forwardedFor = std::string(req["X-Forwarded-For"]);
    request.body = std::move(req.body());
    request.peer = peer_;
    bool keepAlive = req.keep_alive();
    // queued counts requests waiting for a worker as well as those being handled. A refusal here
    // keeps the connection usable, as the request was read completely.
    if (server_.queued.load() >= server_.options.maxQueued)
      return Send(Service::Refusal(ErrorCode::ServiceUnavailable, "the service is busy; try again"), keepAlive);
    busy_ = true;
    ++server_.queued;
    asio::post(server_.workers, [self = this->shared_from_this(), request = std::move(request), keepAlive] {
      Response response = self->server_.service.Handle(request);
      --self->server_.queued;
      // Back to the strand before the session's state is touched again.
      asio::post(self->stream_.get_executor(), [self, response = std::move(response), keepAlive]() mutable {
        self->Send(std::move(response), keepAlive);
      });
    });
  }

  void Send(Response response, bool keepAlive) {
    // Set here as well for refusals that never reached a worker, so that Drain does not cut them
    // off while they are written.
    busy_ = true;
    res_ = {};
    res_.version(11);
    res_.result(static_cast<http::status>(response.status));
    // Only a 204 without a body goes without a content type. The service's headers are set
    // afterwards and may replace it.
    if (!response.body.empty() || response.status != 204) res_.set(http::field::content_type, "application/json");
    for (auto& [name, value] : response.headers) res_.set(name, value);
    res_.body() = std::move(response.body);
    res_.keep_alive(keepAlive && !server_.draining);
    // Sets the content length from the body, so it must follow the body's assignment.
    res_.prepare_payload();
    beast::get_lowest_layer(stream_).expires_after(server_.options.requestTimeout);
    http::async_write(stream_, res_, [self = this->shared_from_this()](const beast::error_code& ec, size_t) {
      self->busy_ = false;
      if (ec || !self->res_.keep_alive()) return self->Close();
      self->Read();
    });
  }

  // Ends the connection politely: the TLS close notification, then the socket.
  void Close() {
    if constexpr (kTls) {
      // A peer that never answers the close notification holds the socket for two seconds at most;
      // whatever the outcome, Cut follows.
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(2));
      stream_.async_shutdown([self = this->shared_from_this()](const beast::error_code&) { self->Cut(); });
    } else {
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      Cut();
    }
  }

  void Cut() {
    beast::error_code ignored;
    beast::get_lowest_layer(stream_).socket().close(ignored);
  }

  HttpServer::Impl& server_;
  uint64_t id_;
  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> res_;
  std::string peer_;
  bool busy_ = false;
};

}  // namespace

void HttpServer::Impl::Accept() {
  // Each accepted socket gets a strand of its own, so several I/O threads can serve different
  // connections at once while the handlers of one never overlap.
  acceptor.async_accept(asio::make_strand(io), [this](const beast::error_code& ec, tcp::socket socket) {
    if (ec) {
      if (!acceptor.is_open()) return;
      // Out of descriptors and the like: try again shortly rather than spin.
      engine::Log::Warning("velmora-cloud-server: accept failed: " + ec.message());
      auto timer = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(50));
      // The handler holds the timer, which would otherwise be destroyed, and its wait cancelled,
      // on return.
      timer->async_wait([this, timer](const beast::error_code&) { Accept(); });
      return;
    }
    // Over the limit the socket is closed without an answer, and accepting goes on.
    if (Count() >= options.maxConnections) {
      beast::error_code ignored;
      socket.close(ignored);
    } else {
      uint64_t id;
      {
        std::lock_guard lock(mutex);
        id = nextId++;
      }
      socket.set_option(tcp::no_delay(true));
      if (tls) {
        auto s =
            std::make_shared<HttpSession<beast::ssl_stream<beast::tcp_stream>>>(*this, id, std::move(socket), *tls);
        Register(id, s);
        s->Start();
      } else {
        auto s = std::make_shared<HttpSession<beast::tcp_stream>>(*this, id, std::move(socket));
        Register(id, s);
        s->Start();
      }
    }
    Accept();
  });
}

HttpServer::HttpServer(const Options& options, Service& service) : impl_(std::make_unique<Impl>(options, service)) {}

HttpServer::~HttpServer() = default;

bool HttpServer::Listen(std::string& error) {
  Impl& s = *impl_;
  try {
    // Without a certificate tls stays empty, and Accept makes plain sessions.
    if (!s.options.tlsCert.empty()) {
      s.tls.emplace(ssl::context::tls_server);
      s.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
      s.tls->use_certificate_chain_file(s.options.tlsCert);
      s.tls->use_private_key_file(s.options.tlsKey, ssl::context::pem);
    }
    auto address = asio::ip::make_address(s.options.host);
    tcp::endpoint endpoint(address, s.options.port);
    s.acceptor.open(endpoint.protocol());
    s.acceptor.set_option(asio::socket_base::reuse_address(true));
    s.acceptor.bind(endpoint);
    s.acceptor.listen(asio::socket_base::max_listen_connections);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

uint16_t HttpServer::port() const {
  beast::error_code ec;
  auto endpoint = impl_->acceptor.local_endpoint(ec);
  // Gives the port really bound, which matters when port 0 asked the system to choose; 0 means the
  // acceptor is not open.
  return ec ? 0 : endpoint.port();
}

void HttpServer::Run() {
  Impl& s = *impl_;
  s.signals.async_wait([&s](const beast::error_code& ec, int) {
    if (!ec) s.BeginShutdown();
  });
  s.Accept();
  std::vector<std::thread> threads;
  // The calling thread is one of the I/O threads: with ioThreads 4, three are started here and the
  // fourth is the caller.
  for (int i = 1; i < s.options.ioThreads; ++i) threads.emplace_back([&s] { s.io.run(); });
  s.io.run();
  for (auto& t : threads) t.join();
  s.workers.join();
}

void HttpServer::Shutdown() {
  // Only posts the work, so it returns at once and may be called from another thread; Run returns
  // when the drain is over.
  asio::post(impl_->io, [this] { impl_->BeginShutdown(); });
}

}  // namespace server
