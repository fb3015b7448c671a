#pragma once
// The owner of every background thread of the client. A worker is a named thread of some kind
// ("talks", "ai", "native-input", ...); each kind has a bound on how many of its workers run at once,
// so a page that keeps asking cannot exhaust the client's threads. When the event loop has ended, the
// program stops the workers (every stoppable sleep wakes at once) and joins them all before main
// returns, so no worker ever runs underneath the process's exit.
//
// How to use it, from any thread (usually the UI thread, handling a hook):
//
//   auto& workers = app->workers();
//   workers.set_limit("ai", 2);  // once, at start-up (kDefaultWorkerLimit otherwise)
//   Result<void> started = workers.spawn("ai", "ai-plan", [app, label] {
//     request.cancelled = [app] { return app->workers().stopping(); };  // ends when the client stops
//     auto outcome = base::http_send(request);         // else bounded by its own timeout
//     if (!app->workers().sleep_for(30s)) return;     // false: the client is stopping, end now
//     eval_in(app, label, reply_script(outcome));      // scripts and posts go back to the UI thread
//   });
//   if (!started) eval_in(app, label, error_reply(started.error()));  // refused: answer the page
//
// A worker must not block on anything but its own bounded calls (HTTP requests with their timeout,
// sleeps through sleep_for), and must never wait for the UI thread: the UI thread joins it at exit.
// A body that throws is logged and ends its worker.
//
// The owner rule: whoever owns the Workers (the App, and so the holder of the application's handle
// in main) calls stop_and_join before letting them go, so a worker never holds the last handle of the
// application and nothing that owns the Workers is ever released on one of their threads. Breaking
// the rule is a fault that ends the process with a line naming the function (App's destructor, or
// stop_and_join, run on a worker); every worker is therefore joined, none detached.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "base/clock.h"
#include "base/result.h"

namespace zorvel::platform {

// The bound of a kind whose limit was never set.
inline constexpr size_t kDefaultWorkerLimit = 4;

class Workers {
 public:
  // Starts the thread of one worker; throws std::system_error when it cannot (the default one is
  // std::thread). Tests pass one that fails.
  using Starter = std::function<std::thread(std::function<void()> run)>;

  explicit Workers(base::Clock& clock, Starter starter = {});
  // Stops and joins whatever still runs (see stop_and_join).
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // The most workers of `kind` that may run at once. Any thread.
  void set_limit(std::string_view kind, size_t limit);

  // Starts worker `name` (the thread's name, cut to 15 bytes) of `kind` running `body`. Refused, with
  // a text the caller turns into its own error reply, when `kind` has reached its bound, when the
  // workers are stopping, or when the thread cannot start; `body` is then dropped unrun. Any thread.
  Result<void> spawn(std::string_view kind, std::string name, std::function<void()> body);

  // True once stop_and_join has begun. Any thread.
  bool stopping() const { return stopping_.load(); }
  // Sleeps `d` of the application's clock. True when the time passed; false, at once, when the
  // workers are stopping: the worker should then end. Workers sleep through this, never directly.
  bool sleep_for(base::Nanos d);

  // Workers running now, of one kind or in all.
  size_t running(std::string_view kind) const;
  size_t running() const;

  // Sets the stop flag, wakes every sleep_for, refuses further spawns and joins every worker (each
  // has let go of what its work held by then). Call it once the event loop has ended, on the thread
  // that ran it; later calls return at once. Called on one of these workers, it ends the process
  // (base::fatal): a worker cannot join itself.
  void stop_and_join();

  // True on a thread that runs a worker (of any Workers).
  static bool on_worker_thread();

 private:
  struct Entry {
    std::thread thread;
    std::string kind;
    std::string name;
    bool done = false;
  };
  void reap_done_locked(std::list<std::thread>& out);
  void finished(Entry* entry);

  base::Clock& clock_;
  Starter starter_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mu_;
  std::map<std::string, size_t, std::less<>> limits_;
  std::map<std::string, size_t, std::less<>> running_;
  std::list<Entry> entries_;
};

}  // namespace zorvel::platform
