#pragma once
// The stand-in of the service's AI endpoints (tests/support/fill_service_standin.py) from C++: its
// modes and the requests it recorded, and a way to run a worker-only call while the test thread
// drives the fake UI queue.
#include <atomic>
#include <string>
#include <thread>

#include "base/http.h"
#include "base/json.h"
#include "support/standin.h"
#include "support/tabs_world.h"

namespace zorvel::testing {

class FillService {
 public:
  FillService() : server_({"python3", std::string(ZORVEL_SOURCE_DIR) + "/tests/support/fill_service_standin.py"}) {}
  bool running() const { return server_.running(); }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }

  // Sets the mode of `path` ("/api/v1/fill/plan" or "/api/v1/fill/step").
  void mode(const std::string& path, base::Json mode) {
    mode["path"] = path;
    control("POST", "/__mode", base::to_compact(mode));
  }
  void reset() { control("POST", "/__reset", ""); }
  // Every request either listener received, in order.
  base::Json requests() {
    auto parsed = base::parse_json(control("GET", "/__requests", ""));
    return parsed ? *parsed : base::Json::array();
  }

 private:
  std::string control(const std::string& method, const std::string& path, const std::string& body) {
    base::HttpRequest r;
    r.method = method;
    r.url = origin() + path;
    r.body = body;
    r.timeout = std::chrono::seconds(5);
    auto outcome = base::http_send(r);
    if (auto* ok = std::get_if<base::HttpResponse>(&outcome)) return ok->body;
    return "";
  }
  StandinServer server_;
};

// One stand-in for the whole test program (a Python start costs about a second); tests reset it.
inline FillService& shared_fill_service() {
  static FillService service;
  return service;
}

// Runs `fn` on a thread of its own (as an AI worker would) while the test thread, the fake UI
// thread, runs what it posts; returns when `fn` has returned.
template <class Fn>
void run_as_worker(TabsWorld& w, Fn fn) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    fn();
    done = true;
  });
  while (!done) {
    w.fake->wait_for_tasks(1, std::chrono::milliseconds(5));
    w.fake->run_pending();
  }
  worker.join();
  w.fake->run_pending();
}

}  // namespace zorvel::testing
