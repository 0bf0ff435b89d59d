/*
 * Serves scripted HTTP answers over loopback sockets, plain or TLS. The constructor binds the
 * socket and starts an accepting thread; that thread gives each connection a worker, which reads
 * and parses one request, records it under the mutex, asks the handler for a response and sends it
 * in the shape its flags demand. Blocking waits are cut into short polls or given time limits so
 * that the shared stop flag is noticed. Shutdown relies on order: raise the flag, join the
 * accepting thread, join the workers, then release the socket and TLS context.
 */
#include "engine/testing/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace engine::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 1u << 20;
// Limits a single wait for data, not the whole request: a client that keeps sending small pieces
// starts it afresh each time.
constexpr int kReadTimeoutMs = 5000;

// Codes not listed get a placeholder phrase; HTTP clients go by the number.
const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Waits in small steps until the time is up, the server stops or (when watching) the peer hangs up.
void Wait(int fd, int ms, const std::atomic<bool>& stop, bool untilPeerCloses) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!stop && Clock::now() < until) {
    // Slices of at most 10 ms, so a stop request ends even a day-long wait quickly.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) > 0 && untilPeerCloses) {
      char c;
      // MSG_PEEK leaves the byte in the socket, so a later read or the TLS layer loses nothing. A
      // result of 0 means the peer closed, a negative one an error.
      if (::recv(fd, &c, 1, MSG_PEEK) <= 0) return;
    }
  }
}

std::string Lower(std::string s) {
  // The unsigned char cast is needed because tolower is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Frames data as one HTTP chunk with its size in hexadecimal: "hello" becomes "5\r\nhello\r\n",
// and 16384 bytes start with "4000\r\n". Empty data would yield the chunk that ends a body.
std::string Chunk(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

}  // namespace

// One accepted connection, plain or TLS.
struct LocalHttpServer::Connection {
  // Not owned: the worker in Serve closes the descriptor after Handle has returned, hence after
  // the destructor here has used it for the TLS goodbye.
  int fd = -1;
  SSL* ssl = nullptr;
  ~Connection() {
    if (ssl) {
      SSL_shutdown(ssl);
      SSL_free(ssl);
    }
  }
  // Reads more bytes within the time limit; false when the peer closed, failed or was too slow.
  bool ReadMore(std::string& buffer) {
    // OpenSSL may hold decrypted bytes it has already taken off the socket. poll can't see those
    // and could time out with data at hand, so it is skipped then.
    if (!ssl || SSL_pending(ssl) == 0) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, kReadTimeoutMs) <= 0) return false;
    }
    char chunk[4096];
    int n = ssl ? SSL_read(ssl, chunk, sizeof chunk) : static_cast<int>(::recv(fd, chunk, sizeof chunk, 0));
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }
};

namespace {

// A TLS context with a fresh self-signed certificate for 127.0.0.1 and localhost, whose PEM text
// goes to `pem`; null on failure.
SSL_CTX* SelfSignedContext(std::string& pem) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool ok = ctx && key && cert;
  if (ok) {
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago until a day ahead, which tolerates small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer equal to subject, together with signing by its own key below, makes the certificate
    // self-signed.
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, key);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    // Clients match the host against this extension, where an IP address needs an IP entry rather
    // than a DNS one.
    if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")) {
      X509_add_ext(cert, san, -1);
      X509_EXTENSION_free(san);
    }
    // Signing comes after all fields and the extension are set, since the signature covers them.
    ok = X509_sign(cert, key, EVP_sha256()) > 0 && SSL_CTX_use_certificate(ctx, cert) == 1 &&
         SSL_CTX_use_PrivateKey(ctx, key) == 1;
    if (BIO* out = ok ? BIO_new(BIO_s_mem()) : nullptr) {
      char* text = nullptr;
      if (PEM_write_bio_X509(out, cert) == 1) pem.assign(text, static_cast<size_t>(BIO_get_mem_data(out, &text)));
      BIO_free(out);
    }
  }
  // The context holds its own references to certificate and key, so the local ones are dropped on
  // success and failure alike.
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!ok) {
    SSL_CTX_free(ctx);
    // OpenSSL's error queue belongs to the thread; leftovers could make a later TLS call there
    // look failed.
    ERR_clear_error();
    return nullptr;
  }
  return ctx;
}

}  // namespace

LocalHttpServer::LocalHttpServer(Handler handler, int lifetimeSeconds, int maxRequests, bool tls)
    : handler_(std::move(handler)) {
  // An early return here or below leaves fd_ at -1, so ok() reports false and no thread runs.
  if (tls && !(tls_ = SelfSignedContext(certificatePem_))) return;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname then writes the chosen one back into
  // addr.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  port_ = ntohs(addr.sin_port);
  // Started last, because Serve reads fd_ and the TLS context at once.
  thread_ = std::thread([this, lifetimeSeconds, maxRequests] { Serve(lifetimeSeconds, maxRequests); });
}

LocalHttpServer::~LocalHttpServer() {
  stop_ = true;
  // The accepting thread is joined first: it appends to workers_, so the loop below may walk the
  // vector only once it has ended.
  if (thread_.joinable()) thread_.join();
  for (auto& w : workers_)
    if (w.joinable()) w.join();
  if (fd_ >= 0) ::close(fd_);
  SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

std::string LocalHttpServer::url() const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

bool LocalHttpServer::Send(Connection& c, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size() && !stop_) {
    pollfd p{c.fd, POLLOUT, 0};
    // A full send buffer just retries every 50 ms, so a client that stops reading holds the worker
    // until it disconnects or the server stops.
    if (::poll(&p, 1, 50) <= 0) continue;
    // At most 64 KiB per call, which also keeps the size within the int SSL_write takes. Partial
    // writes advance sent and the loop continues.
    size_t want = std::min<size_t>(data.size() - sent, 1u << 16);
    int n = c.ssl ? SSL_write(c.ssl, data.data() + sent, static_cast<int>(want))
                  : static_cast<int>(::send(c.fd, data.data() + sent, want, MSG_NOSIGNAL));
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
    bytesSent_ += static_cast<size_t>(n);
  }
  return sent == data.size();
}

std::vector<HttpRequest> LocalHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LocalHttpServer::Serve(int lifetimeSeconds, int maxRequests) {
  auto end = Clock::now() + std::chrono::seconds(lifetimeSeconds);
  int accepted = 0;
  // Leaving this loop by lifetime or request limit ends accepting only; running workers finish
  // their answers, and the socket stays open until the destructor.
  while (!stop_ && Clock::now() < end && accepted < maxRequests) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ++accepted;
    ++connections_;
    workers_.emplace_back([this, client] {
      Handle(client);
      ::close(client);
    });
  }
}

void LocalHttpServer::Handle(int client) {
  Connection conn;
  conn.fd = client;
  if (tls_) {
    // The TLS handshake blocks inside OpenSSL, out of reach of the polls, so the socket itself
    // gets the 5 second limit (5000 / 1000).
    timeval limit{kReadTimeoutMs / 1000, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    conn.ssl = SSL_new(static_cast<SSL_CTX*>(tls_));
    if (!conn.ssl || SSL_set_fd(conn.ssl, client) != 1 || SSL_accept(conn.ssl) != 1) {
      ERR_clear_error();
      return;  // the client refused the certificate (or spoke no TLS)
    }
  }
  std::string buffer;
  size_t headEnd;
  // The head may arrive in pieces, so the blank line is searched for again after each read. Bytes
  // behind it already belong to the body.
  while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (stop_ || buffer.size() > kMaxHead || !conn.ReadMore(buffer)) return;
  }
  HttpRequest req;
  std::string head = buffer.substr(0, headEnd);
  size_t lineEnd = head.find("\r\n");
  std::string first = head.substr(0, lineEnd);
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, giving method "GET" and path "/a?b=1". A
  // line without two spaces is dropped unanswered.
  size_t s1 = first.find(' '), s2 = first.find(' ', s1 + 1);
  if (s1 == std::string::npos || s2 == std::string::npos) return;
  req.method = first.substr(0, s1);
  req.path = first.substr(s1 + 1, s2 - s1 - 1);
  size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(pos, end - pos);
    if (size_t colon = line.find(':'); colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      // A repeated header keeps its last value.
      req.headers[Lower(line.substr(0, colon))] = value;
    }
    pos = end + 2;
  }
  // Without a Content-Length, or with one that is no number, the length is 0 and the body ends up
  // empty.
  size_t length = 0;
  if (auto it = req.headers.find("content-length"); it != req.headers.end())
    length = static_cast<size_t>(std::strtoull(it->second.c_str(), nullptr, 10));
  if (length > kMaxBody) return;
  req.body = buffer.substr(headEnd + 4);
  while (req.body.size() < length)
    if (stop_ || !conn.ReadMore(req.body)) return;
  // Cuts off bytes read beyond the announced length.
  req.body.resize(length);
  {
    // Recorded before the handler runs, so a client holding its answer can already find the
    // request here. The lock ends first, so a slow handler doesn't block requests().
    std::lock_guard lock(mutex_);
    requests_.push_back(req);
  }
  Answer(conn, req);
  ERR_clear_error();
}

void LocalHttpServer::Answer(Connection& conn, const HttpRequest& req) {
  int client = conn.fd;
  // Handlers run on the workers' threads, possibly several at once, so state they share needs its
  // own locking.
  HttpResponse res = handler_ ? handler_(req) : HttpResponse(404, "{}");
  if (res.delayMs > 0) Wait(client, res.delayMs, stop_, false);
  if (res.hang) Wait(client, 24 * 3600 * 1000, stop_, true);
  if (res.hangUp || res.hang || stop_) return;
  if (!res.raw.empty()) {
    Send(conn, res.raw);
    return;
  }
  // Streamed bytes are chunked unless a sized stream is asked for; chunked takes precedence over
  // noLength below.
  bool chunked = res.chunked || (res.streamBytes > 0 && !res.sizedStream);
  std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + Reason(res.status) +
                    "\r\nContent-Type: " + res.contentType + "\r\n";
  for (auto& [k, v] : res.headers) out += k + ": " + v + "\r\n";
  if (chunked)
    out += "Transfer-Encoding: chunked\r\n";
  else if (!res.noLength)
    out += "Content-Length: " + std::to_string(res.body.size() + res.streamBytes) + "\r\n";
  out += "Connection: close\r\n\r\n";
  if (res.trickleMs > 0) {
    out += chunked ? Chunk(res.body) + "0\r\n\r\n" : res.body;
    // Head and body alike go out singly; the wait between bytes also ends when the client hangs
    // up.
    for (char byte : out) {
      if (stop_ || !Send(conn, std::string(1, byte))) return;
      Wait(client, res.trickleMs, stop_, true);
    }
    return;
  }
  // An empty body is skipped when chunking, as its zero-size chunk would end the answer before the
  // filler.
  if (!chunked)
    out += res.body;
  else if (!res.body.empty())
    out += Chunk(res.body);
  if (!Send(conn, out)) return;
  const std::string filler(16 * 1024, 'x');
  // With streamBytes 40000 this sends 16384, 16384 and 7232 bytes, never holding the whole stream
  // in memory.
  for (size_t left = res.streamBytes; left > 0 && !stop_;) {
    size_t n = std::min(left, filler.size());
    if (!Send(conn, chunked ? Chunk(filler.substr(0, n)) : filler.substr(0, n))) return;
    left -= n;
  }
  // The zero-size chunk marks the end of the body. If a stop cuts the filler short, Send sees the
  // flag and doesn't write it.
  if (chunked) Send(conn, "0\r\n\r\n");
}

}  // namespace engine::testing
