/*
 * Serves HTTP on a loopback socket: one thread accepts connections, and each connection's thread
 * parses a request, calls the handler and writes its reply. Stopping relies on three signals: a
 * byte in a pipe wakes the acceptor, a condition variable ends delayed replies, and a socket
 * shutdown ends blocked reads. One mutex guards the lists of open descriptors and connection
 * threads that the destructor goes through. A second class supplies a handler with fixed test
 * paths and remembers the paths it was asked for.
 */
#include "support/local_http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "base/json.h"

namespace zorvel::testing {
namespace {

// Tested before each recv, so the collected data can pass this limit by up to one read buffer
// before the request is refused.
constexpr size_t kMaxHead = 64 * 1024;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  // The sizes must match first, because this form of std::equal reads as many characters from b as
  // a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return; without it SIGPIPE could end the whole test process.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    // Any other code still gets a phrase, so 503 goes out as "503 Status".
    default: return "Status";
  }
}

// Reads one request from `fd`; false when the peer sent none (or no valid one).
bool read_request(int fd, LocalRequest& out) {
  std::string data;
  size_t head_end = std::string::npos;
  char buf[16384];
  // The search covers all data so far, so a blank line split between two reads is still found.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxHead) return false;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    data.append(buf, static_cast<size_t>(n));
  }
  // A view into data, which must stay unchanged until the headers are parsed.
  std::string_view head(data.data(), head_end);
  const size_t line_end = head.find("\r\n");
  std::string_view line = head.substr(0, line_end);
  const size_t sp1 = line.find(' ');
  // The target lies between the first and last space: in "GET /a?b=1 HTTP/1.1" these are at 3 and
  // 10, giving the 6 characters "/a?b=1". A line with a single space is refused.
  const size_t sp2 = line.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1) return false;
  out.method = std::string(line.substr(0, sp1));
  out.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
  const size_t q = out.target.find('?');
  out.path = out.target.substr(0, q);
  out.query = q == std::string::npos ? "" : out.target.substr(q + 1);
  size_t length = 0;
  // Here at is the position of the CRLF before the next header line, so at + 2 is where that line
  // starts. The head excludes the final CRLF, so the last header finds no next one and ends the
  // loop; a request without headers never enters it.
  for (size_t at = line_end; at != std::string_view::npos && at < head.size();) {
    const size_t next = head.find("\r\n", at + 2);
    std::string_view h = head.substr(at + 2, next == std::string_view::npos ? std::string_view::npos : next - at - 2);
    at = next;
    const size_t colon = h.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(h.substr(0, colon));
    std::string value(trim(h.substr(colon + 1)));
    if (iequals(name, "Content-Length")) length = std::strtoull(value.c_str(), nullptr, 10);
    out.headers.emplace_back(std::move(name), std::move(value));
  }
  // The read that completed the head may already have brought some or all of the body.
  out.body = data.substr(head_end + 4);
  while (out.body.size() < length) {
    const ssize_t n = ::recv(fd, buf, std::min(sizeof buf, length - out.body.size()), 0);
    if (n <= 0) return false;
    out.body.append(buf, static_cast<size_t>(n));
  }
  // Drops whatever came after the declared length; without a Content-Length the body becomes
  // empty.
  out.body.resize(length);
  return true;
}

}  // namespace

std::string LocalRequest::param(const std::string& name, const std::string& fallback) const {
  std::string_view rest(query);
  while (!rest.empty()) {
    const size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const size_t eq = pair.find('=');
    // The first match wins. A name without "=" counts as present and gives "", not the fallback:
    // with the query "a=1&b", param("b") is "".
    if (pair.substr(0, eq) == name) return eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1));
  }
  return fallback;
}

LocalHttpServer::LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
  // Each early return in this constructor leaves port_ at 0, which is what running() tests, and
  // starts no thread.
  if (::pipe2(wake_, O_CLOEXEC) != 0) return;
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is still 0, so the system picks a free one at bind, and getsockname reads it
  // back.
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 64) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return;
  }
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

LocalHttpServer::~LocalHttpServer() {
  // Set before the lock below is taken, so that accept_loop() and wait(), which check it under the
  // same mutex, cannot miss the stop.
  stopping_ = true;
  if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
  {
    std::lock_guard lock(mu_);
    cv_.notify_all();
    // Only shut down, not closed: a blocked recv or send returns, while serve() remains the one
    // that closes the descriptor.
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  // Joined before the list is taken, since the acceptor is what adds connection threads.
  if (acceptor_.joinable()) acceptor_.join();
  std::list<std::thread> threads;
  {
    std::lock_guard lock(mu_);
    // Moved out so that the joins run without the mutex, which serve() needs in order to finish.
    threads.swap(connections_);
  }
  for (auto& t : threads) t.join();
  for (int fd : {listen_fd_, wake_[0], wake_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

void LocalHttpServer::accept_loop() {
  while (!stopping_) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (stopping_ || (fds[1].revents & POLLIN)) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mu_);
    // The destructor may already have gone through open_fds_; a connection added now would miss
    // its shutdown and could hold up the join.
    if (stopping_) {
      ::close(fd);
      return;
    }
    open_fds_.push_back(fd);
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

bool LocalHttpServer::wait(std::chrono::milliseconds d) {
  std::unique_lock lock(mu_);
  return !cv_.wait_for(lock, d, [this] { return stopping_.load(); });
}

void LocalHttpServer::serve(int fd) {
  LocalRequest request;
  if (read_request(fd, request)) {
    LocalReply reply = handler_(request);
    // The delay comes before the drop, so a reply with both keeps the client waiting and then
    // closes on it.
    if ((reply.delay.count() <= 0 || wait(reply.delay)) && !reply.drop) {
      std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
      for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
      head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
      // A HEAD request gets the body's Content-Length but not the body.
      if (send_all(fd, head) && request.method != "HEAD") send_all(fd, reply.body);
    }
  }
  std::lock_guard lock(mu_);
  // Taken off the list before the close and under the same lock, because the system may give the
  // number to a new connection at once.
  open_fds_.remove(fd);
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

std::string gzip_bytes(const std::string& bytes) {
  z_stream z{};
  // 15 window bits plus 16: a gzip header and trailer around the deflate stream.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound gives the worst-case size, so one deflate call with Z_FINISH completes the
  // stream; the string is then cut to the bytes written.
  std::string out(deflateBound(&z, bytes.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

HttpStandin::HttpStandin() : server_([this](const LocalRequest& r) { return answer(r); }) {}

LocalReply HttpStandin::answer(const LocalRequest& r) {
  {
    std::lock_guard lock(mu_);
    // Recorded before the path is looked at, so unknown paths count too, and "/hits?path=/hits"
    // includes itself.
    seen_.push_back(r.path);
  }
  const auto number = [&](const std::string& name, const std::string& fallback) {
    return static_cast<size_t>(std::strtoull(r.param(name, fallback).c_str(), nullptr, 10));
  };
  if (r.path == "/ok") return {200, {{"Content-Type", "text/plain"}, {"X-Two", "a"}, {"X-Two", "b"}}, "hello"};
  if (r.path.starts_with("/status/")) {
    // Skips the 8 characters of "/status/", so "/status/404" gives 404.
    const int code = std::atoi(r.path.c_str() + 8);
    return {code, {}, "status " + std::to_string(code) + " body"};
  }
  if (r.path == "/gzip") {
    std::string body;
    for (int i = 0; i < 1000; ++i) body += "gzip body ";
    return {200, {{"Content-Encoding", "gzip"}}, gzip_bytes(body)};
  }
  if (r.path == "/gzip-zeros") {
    return {200, {{"Content-Encoding", "gzip"}}, gzip_bytes(std::string(number("bytes", "0"), '\0'))};
  }
  if (r.path == "/sleep") {
    LocalReply reply{200, {}, "slept"};
    reply.delay = std::chrono::milliseconds(number("ms", "1000"));
    return reply;
  }
  if (r.path == "/size") return {200, {}, std::string(number("bytes", "0"), 'x')};
  if (r.path == "/redirect") return {302, {{"Location", "/target"}}, "moved"};
  if (r.path == "/target") return {200, {}, "target"};
  if (r.path == "/hits") {
    const std::string path = r.param("path");
    std::lock_guard lock(mu_);
    return {200, {}, std::to_string(std::count(seen_.begin(), seen_.end(), path))};
  }
  if (r.path == "/echo") {
    base::Json headers = base::Json::array();
    for (const auto& [name, value] : r.headers) headers.push_back(base::Json::array({name, value}));
    const base::Json doc = {{"method", r.method}, {"path", r.target}, {"headers", headers}, {"body", r.body}};
    return {200, {{"Content-Type", "application/json"}}, base::to_compact(doc)};
  }
  return {404, {}, "no such path"};
}

}  // namespace zorvel::testing
