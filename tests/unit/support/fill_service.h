#pragma once
// The stand-in of the service's AI endpoints, in the test process: two listeners on 127.0.0.1, the
// service and a second host ("other") that a redirect points to. Each endpoint answers as its mode
// says; the requests both listeners received are recorded. And a way to run a worker-only call while
// the test thread drives the fake UI queue.
//
// A mode is an object:
//   "status"   the status code (200)
//   "body"     a JSON value sent as application/json, or, with "html": true, a text sent as text/html
//   "gzip"     true: the body goes gzip-encoded (Content-Encoding: gzip)
//   "delay_ms" waits that long before answering
//   "drop"     true: closes the connection without any answer
//   "redirect" true: 302 to the same path on the other listener
// The default mode answers 200 with a plan (or action) reply that names its model and token counts.
// The other listener answers every request with {"plan":{"from":"other"}}.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "base/http.h"
#include "base/json.h"
#include "support/local_http.h"
#include "support/tabs_world.h"

namespace zorvel::testing {

class FillService {
 public:
  FillService()
      : other_([this](const LocalRequest& r) { return answer_other(r); }),
        service_([this](const LocalRequest& r) { return answer_service(r); }) {}
  bool running() const { return service_.running() && other_.running(); }
  std::string origin() const { return service_.origin(); }

  // Sets the mode of `path` ("/api/v1/fill/plan" or "/api/v1/fill/step").
  void mode(const std::string& path, base::Json mode) {
    std::lock_guard lock(mu_);
    modes_[path] = std::move(mode);
  }
  void reset() {
    std::lock_guard lock(mu_);
    requests_ = base::Json::array();
    modes_ = default_modes();
  }
  // Every request either listener received, in order.
  base::Json requests() {
    std::lock_guard lock(mu_);
    return requests_;
  }

 private:
  static std::map<std::string, base::Json> default_modes() {
    return {
        {"/api/v1/fill/plan",
         {{"status", 200},
          {"body",
           {{"plan", {{"items", base::Json::array({{{"id", "f1"}, {"source", "name"}}})}}},
            {"model", "standin-model"},
            {"usage", {{"in", 1200}, {"hit", 200}, {"out", 300}}}}}}},
        {"/api/v1/fill/step",
         {{"status", 200},
          {"body",
           {{"action", {{"op", "done"}}},
            {"model", "standin-model"},
            {"usage", {{"in", 100}, {"hit", 0}, {"out", 20}}}}}}},
    };
  }
  void record(const std::string& listener, const LocalRequest& r) {
    base::Json headers = base::Json::array();
    for (const auto& [name, value] : r.headers) headers.push_back(base::Json::array({name, value}));
    requests_.push_back(
        {{"listener", listener}, {"method", r.method}, {"path", r.target}, {"headers", headers}, {"body", r.body}});
  }
  LocalReply answer_other(const LocalRequest& r) {
    std::lock_guard lock(mu_);
    record("other", r);
    return {200, {{"Content-Type", "application/json"}}, R"({"plan":{"from":"other"}})"};
  }
  LocalReply answer_service(const LocalRequest& r) {
    base::Json mode;
    {
      std::lock_guard lock(mu_);
      record("service", r);
      auto it = modes_.find(r.target);
      mode = it != modes_.end() ? it->second : base::Json{{"status", 404}, {"body", {{"error", "no such path"}}}};
    }
    LocalReply reply;
    reply.delay = std::chrono::milliseconds(mode.value("delay_ms", 0));
    if (mode.value("drop", false)) {
      reply.drop = true;
      return reply;
    }
    if (mode.value("redirect", false)) {
      reply.status = 302;
      reply.headers = {{"Location", other_.url(r.target)}};
      return reply;
    }
    const base::Json body = mode.contains("body") ? mode["body"] : base::Json();
    if (mode.value("html", false)) {
      reply.body = body.is_string() ? body.get<std::string>() : "";
      reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    } else {
      reply.body = base::to_compact(body);
      reply.headers = {{"Content-Type", "application/json"}};
    }
    if (mode.value("gzip", false)) {
      reply.body = gzip_bytes(reply.body);
      reply.headers.emplace_back("Content-Encoding", "gzip");
    }
    reply.status = mode.value("status", 200);
    return reply;
  }

  std::mutex mu_;
  base::Json requests_ = base::Json::array();
  std::map<std::string, base::Json> modes_ = default_modes();
  // Last: they stop before what their handlers use goes.
  LocalHttpServer other_;
  LocalHttpServer service_;
};

// One stand-in for the whole test program; tests reset it.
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
