/*
 * Answers each connection with one canned reply and closes it. The constructor binds a loopback
 * socket and starts an accept thread, which hands every accepted connection to its own worker; the
 * worker reads the request head, logs its target, looks up the route and sends the reply. Routes,
 * the request log and the worker list share one mutex, while an atomic flag tells the loops to
 * end.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace zorvel::testing {

HttpServer::HttpServer() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) throw std::runtime_error("socket failed");
  int on = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname reads the choice back for origin().
  addr.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 64) != 0) {
    throw std::runtime_error("bind/listen failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, so the thread finds the socket already listening.
  acceptor_ = std::thread([this] { accept_loop(); });
}

HttpServer::~HttpServer() {
  // The order matters: once the accept thread has joined, nobody polls the socket or adds workers.
  stopping_ = true;
  acceptor_.join();
  ::close(listen_fd_);
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mu_);
    // The workers are joined outside the lock, because serve() takes the same mutex and could
    // otherwise never finish.
    workers.swap(workers_);
  }
  for (auto& t : workers) t.join();
}

void HttpServer::route(const std::string& path, Route route) {
  std::lock_guard lock(mu_);
  routes_[path] = std::move(route);
}

std::string HttpServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> HttpServer::requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

bool HttpServer::received(const std::string& prefix) const {
  for (const auto& target : requests()) {
    if (target.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

void HttpServer::accept_loop() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The 50 ms limit brings the loop back to check stopping_ even when nobody connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mu_);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void HttpServer::serve(int fd) {
  std::string head;
  char buf[4096];
  // Browsers open spare connections that may never carry a request: give up after a while.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !stopping_) {
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, 50);
    if (ready == 0) continue;
    ssize_t n = ready > 0 ? ::recv(fd, buf, sizeof buf, 0) : -1;
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  auto line_end = head.find("\r\n");
  auto sp1 = head.find(' ');
  // The target lies between the first two spaces: "GET /a?b=1 HTTP/1.1" has them at 3 and 10,
  // giving "/a?b=1".
  auto sp2 = sp1 == std::string::npos ? std::string::npos : head.find(' ', sp1 + 1);
  if (line_end == std::string::npos || sp2 == std::string::npos || sp2 > line_end) {
    ::close(fd);
    return;
  }
  std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string path = target.substr(0, target.find('?'));
  Route route{404, "text/plain", "not found", {}};
  {
    std::lock_guard lock(mu_);
    // Logged before the lookup, so targets answered with 404 are recorded too.
    requests_.push_back(target);
    if (auto it = routes_.find(path); it != routes_.end()) route = it->second;
  }
  std::string reply = "HTTP/1.1 " + std::to_string(route.status) + (route.status < 400 ? " OK" : " Error") + "\r\n";
  reply += "Content-Type: " + route.content_type + "\r\n";
  reply += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
  reply += "Cache-Control: no-store\r\nConnection: close\r\n";
  for (const auto& [name, value] : route.headers) reply += name + ": " + value + "\r\n";
  reply += "\r\n" + route.body;
  size_t sent = 0;
  while (sent < reply.size()) {
    // send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error instead of a SIGPIPE that would kill the test process.
    ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

}  // namespace zorvel::testing
