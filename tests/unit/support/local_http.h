#pragma once
// An HTTP/1.1 server inside the test process, on 127.0.0.1 and a free port: the stand-in of the
// unit tests that speak HTTP (a process of its own would cost every test case its start). Each
// connection has a thread of its own; every answer closes its connection. The handler runs on the
// connection's thread, so several requests may be answered at once.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zorvel::testing {

using LocalHeaders = std::vector<std::pair<std::string, std::string>>;

struct LocalRequest {
  std::string method;
  std::string target;    // as on the request line: path and query
  std::string path;      // without the query
  std::string query;     // after "?", "" when none
  LocalHeaders headers;  // in wire order, names as sent
  std::string body;
  // The value of query parameter `name` (no decoding), or `fallback`.
  std::string param(const std::string& name, const std::string& fallback = "") const;
};

struct LocalReply {
  int status = 200;
  LocalHeaders headers;  // Content-Length and Connection are added
  std::string body;
  // Waited before answering; a server that stops ends the wait (and answers nothing).
  std::chrono::milliseconds delay{0};
  // Closes the connection without any answer.
  bool drop = false;
};

class LocalHttpServer {
 public:
  using Handler = std::function<LocalReply(const LocalRequest&)>;

  explicit LocalHttpServer(Handler handler);
  // Stops listening, ends every wait and connection, and joins every thread.
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  bool running() const { return port_ != 0; }
  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return origin() + path; }

 private:
  void accept_loop();
  void serve(int fd);
  // Sleeps `d`, or less when the server stops; false when it stopped.
  bool wait(std::chrono::milliseconds d);

  Handler handler_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  std::condition_variable cv_;
  std::list<int> open_fds_;
  std::list<std::thread> connections_;
  std::thread acceptor_;
};

// gzip (RFC 1952) of `bytes`, for replies sent with Content-Encoding: gzip.
std::string gzip_bytes(const std::string& bytes);

// The stand-in of the HTTP client's tests, with the paths of tests/support/http_standin.py:
//   /ok                 200 "hello" (Content-Type text/plain, X-Two "a" then X-Two "b")
//   /status/<code>      that status, body "status <code> body"
//   /gzip               200, gzip-encoded "gzip body " * 1000
//   /gzip-zeros?bytes=N 200, gzip-encoded N zero bytes (small on the wire)
//   /sleep?ms=N         waits N ms, then 200 "slept"
//   /size?bytes=N       200 with N bytes of 'x'
//   /redirect           302 to /target;  /target 200 "target"
//   /hits?path=P        200, the number of requests seen for path P
//   /echo               200, JSON of method, path (with query), headers in order and body
class HttpStandin {
 public:
  HttpStandin();
  bool running() const { return server_.running(); }
  std::string url(const std::string& path) const { return server_.url(path); }

 private:
  LocalReply answer(const LocalRequest& request);
  std::mutex mu_;
  std::vector<std::string> seen_;  // the path of every request, in order
  LocalHttpServer server_;         // last: it stops before what its handler uses goes
};

}  // namespace zorvel::testing
