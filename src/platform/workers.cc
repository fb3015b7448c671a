#include "platform/workers.h"

#include <pthread.h>

#include <exception>
#include <system_error>
#include <vector>

#include "base/fatal.h"
#include "base/log.h"

namespace zorvel::platform {

namespace {

constexpr size_t kThreadNameBytes = 15;  // pthread names hold 16 bytes with the terminator

// The Workers whose worker this thread is; none on any other thread.
thread_local const Workers* t_owner = nullptr;

std::thread start_std_thread(std::function<void()> run) { return std::thread(std::move(run)); }

void join_all(std::list<std::thread>& threads) {
  for (auto& thread : threads) {
    if (thread.joinable()) thread.join();
  }
  threads.clear();
}

}  // namespace

Workers::Workers(base::Clock& clock, Starter starter)
    : clock_(clock), starter_(starter ? std::move(starter) : Starter(start_std_thread)) {}

Workers::~Workers() { stop_and_join(); }

void Workers::set_limit(std::string_view kind, size_t limit) {
  std::lock_guard lock(mu_);
  limits_[std::string(kind)] = limit;
}

void Workers::reap_done_locked(std::list<std::thread>& out) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->done) {
      out.push_back(std::move(it->thread));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

Result<void> Workers::spawn(std::string_view kind, std::string name, std::function<void()> body) {
  if (!body) return fail("no work given for " + std::string(kind));
  std::list<std::thread> finished_threads;
  Result<void> outcome;
  {
    std::lock_guard lock(mu_);
    reap_done_locked(finished_threads);
    auto limit_it = limits_.find(kind);
    const size_t limit = limit_it == limits_.end() ? kDefaultWorkerLimit : limit_it->second;
    auto running_it = running_.find(kind);
    const size_t now = running_it == running_.end() ? 0 : running_it->second;
    if (stopping_.load()) {
      outcome = fail("the client is shutting down");
    } else if (now >= limit) {
      outcome = fail("too many " + std::string(kind) + " tasks at once");
    } else {
      Entry& entry = entries_.emplace_back();
      entry.kind = std::string(kind);
      entry.name = name;
      Entry* raw = &entry;
      auto run = [this, raw, name = std::move(name), body = std::move(body)]() mutable {
        t_owner = this;
        pthread_setname_np(pthread_self(), name.substr(0, kThreadNameBytes).c_str());
        {
          // What the work holds goes with it, here, before the worker reports its end. Its owner
          // still holds the application (see the owner rule in workers.h), so this is never the
          // application's last handle.
          std::function<void()> work = std::move(body);
          try {
            work();
          } catch (const std::exception& e) {
            base::print_error_line("[desktop] worker " + name + " failed: " + base::escape_for_log(e.what()));
          } catch (...) {
            base::print_error_line("[desktop] worker " + name + " failed");
          }
        }
        finished(raw);
      };
      try {
        // The new thread waits for the lock before it can report its end, so `thread` is set first.
        entry.thread = starter_(std::move(run));
        ++running_[entry.kind];
      } catch (const std::system_error& e) {
        entries_.pop_back();
        outcome = fail("cannot start a thread for " + std::string(kind) + ": " + e.what());
      }
    }
  }
  join_all(finished_threads);
  return outcome;
}

void Workers::finished(Entry* entry) {
  std::lock_guard lock(mu_);
  entry->done = true;
  auto it = running_.find(entry->kind);
  if (it != running_.end() && it->second > 0) --it->second;
}

bool Workers::on_worker_thread() { return t_owner != nullptr; }

bool Workers::sleep_for(base::Nanos d) { return clock_.sleep_for(d, stopping_); }

size_t Workers::running(std::string_view kind) const {
  std::lock_guard lock(mu_);
  auto it = running_.find(kind);
  return it == running_.end() ? 0 : it->second;
}

size_t Workers::running() const {
  std::lock_guard lock(mu_);
  size_t total = 0;
  for (const auto& [kind, count] : running_) total += count;
  return total;
}

void Workers::stop_and_join() {
  // Only the first call wakes the sleepers: a later one (the destructor's) may come after the clock
  // is gone.
  // A worker that got here would wait for itself: its owner broke the owner rule (workers.h).
  if (t_owner == this) base::fatal("Workers::stop_and_join called on one of its own workers");
  if (!stopping_.exchange(true)) clock_.wake();
  for (;;) {
    std::list<std::thread> threads;
    {
      std::lock_guard lock(mu_);
      if (entries_.empty()) return;
      for (auto& entry : entries_) {
        if (entry.thread.joinable()) threads.push_back(std::move(entry.thread));
      }
    }
    join_all(threads);
    // Every thread taken is joined, so no worker reports to these entries any more.
    std::lock_guard lock(mu_);
    entries_.remove_if([](const Entry& entry) { return !entry.thread.joinable(); });
  }
}

}  // namespace zorvel::platform
