#include "engine/testing/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace engine::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kMaxRequestBytes = 64 * 1024;

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Writes everything, giving up when the peer has gone or the server stops.
bool SendAll(int fd, const std::string& data, const std::atomic<bool>& stop) {
  size_t sent = 0;
  while (sent < data.size() && !stop) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return sent == data.size();
}

// Sleeps in small steps so that a stop ends the wait.
void Wait(int ms, const std::atomic<bool>& stop) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!stop && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::string Chunk(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

}  // namespace

LocalHttpServer::LocalHttpServer(Handler handler, int lifetimeSeconds, int maxRequests) : handler_(std::move(handler)) {
  listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listen_ < 0) return;
  int yes = 1;
  ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 16) != 0 ||
      ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listen_);
    listen_ = -1;
    return;
  }
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this, lifetimeSeconds, maxRequests] { AcceptLoop(lifetimeSeconds, maxRequests); });
}

LocalHttpServer::~LocalHttpServer() { Stop(); }

void LocalHttpServer::Stop() {
  stop_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& w : workers)
    if (w.joinable()) w.join();
  if (listen_ >= 0) {
    ::close(listen_);
    listen_ = -1;
  }
}

std::string LocalHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LocalHttpServer::AcceptLoop(int lifetimeSeconds, int maxRequests) {
  auto end = Clock::now() + std::chrono::seconds(lifetimeSeconds);
  int accepted = 0;
  while (!stop_ && Clock::now() < end && accepted < maxRequests) {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept(listen_, nullptr, nullptr);
    if (fd < 0) continue;
    ++accepted;
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, fd] {
      Serve(fd);
      ::close(fd);
    });
  }
}

void LocalHttpServer::Serve(int fd) {
  std::string in;
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (in.find("\r\n\r\n") == std::string::npos && in.size() < kMaxRequestBytes) {
    if (stop_ || Clock::now() > deadline) return;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    in.append(buf, static_cast<size_t>(n));
  }
  // "GET /target HTTP/1.1"
  size_t a = in.find(' '), b = a == std::string::npos ? a : in.find(' ', a + 1);
  if (b == std::string::npos) return;
  std::string target = in.substr(a + 1, b - a - 1);
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(target);
  }
  HttpReply reply = handler_ ? handler_(target) : HttpReply{404, "no handler"};
  if (reply.delayMs > 0) Wait(reply.delayMs, stop_);
  if (reply.hang) {
    while (!stop_) Wait(20, stop_);
    return;
  }
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
  for (auto& [k, v] : reply.headers) head += k + ": " + v + "\r\n";
  bool chunked = reply.chunked || reply.streamBytes > 0;
  if (chunked)
    head += "Transfer-Encoding: chunked\r\n";
  else if (!reply.noLength)
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  if (!SendAll(fd, head, stop_)) return;
  if (!chunked) {
    SendAll(fd, reply.body, stop_);
    return;
  }
  if (!reply.body.empty() && !SendAll(fd, Chunk(reply.body), stop_)) return;
  const std::string filler(16 * 1024, 'x');
  for (size_t left = reply.streamBytes; left > 0 && !stop_;) {
    size_t n = std::min(left, filler.size());
    if (!SendAll(fd, Chunk(filler.substr(0, n)), stop_)) return;
    left -= n;
  }
  SendAll(fd, "0\r\n\r\n", stop_);
}

}  // namespace engine::testing
