#pragma once
// A small HTTP/1.1 stand-in server on 127.0.0.1 for the GUI tests: fixed routes, one thread per
// connection, "Connection: close" on every answer, and a log of every request target it received.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zorvel::testing {

struct Route {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra headers, e.g. Set-Cookie, Location
};

class HttpServer {
 public:
  HttpServer();  // listens on 127.0.0.1 at a free port
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Routes are matched on the path (the target without its query). Unknown paths get 404.
  void route(const std::string& path, Route route);
  void page(const std::string& path, const std::string& html) {
    route(path, Route{200, "text/html; charset=utf-8", html, {}});
  }

  std::string origin() const;  // "http://127.0.0.1:<port>"
  std::string url(const std::string& path) const { return origin() + path; }
  // Request targets ("/path?query") in the order received.
  std::vector<std::string> requests() const;
  bool received(const std::string& path_prefix) const;  // some target starts with it

 private:
  void accept_loop();
  void serve(int fd);

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex mu_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requests_;
  std::vector<std::thread> workers_;
};

}  // namespace zorvel::testing
