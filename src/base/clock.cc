/*
 * Implements real time and hand-driven time behind one interface. Stoppable sleeps wait on a
 * condition variable and recheck the caller's flag, so whoever sets the flag must then call
 * wake(). In the manual clock one mutex guards the time and the sleeper count, and one condition
 * variable serves both the sleepers and a test waiting for them.
 */
#include "base/clock.h"

#include <thread>

namespace zorvel::base {
namespace {

class SystemClock final : public Clock {
 public:
  Instant monotonic_now() override {
    return Instant{std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch())};
  }
  WallTime wall_now() override {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // Flooring keeps the remainder at zero or above even before the epoch, so it fits the unsigned
    // field.
    auto secs = std::chrono::floor<std::chrono::seconds>(since);
    auto nanos = std::chrono::duration_cast<Nanos>(since - secs);
    return WallTime{secs.count(), static_cast<uint32_t>(nanos.count())};
  }
  void sleep_for(Nanos d) override {
    if (d > Nanos::zero()) std::this_thread::sleep_for(d);
  }
  bool sleep_for(Nanos d, const std::atomic<bool>& stop) override {
    std::unique_lock lock(mu_);
    if (d <= Nanos::zero()) return !stop.load();
    // The wait returns the flag's state, so the negation is true only when the time ran out
    // unstopped.
    return !cv_.wait_for(lock, d, [&] { return stop.load(); });
  }
  void wake() override {
    // Taking the mutex keeps the notification from falling between a sleeper's check of the flag
    // and its wait, where it would be lost.
    std::lock_guard lock(mu_);
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
};

}  // namespace

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}

ManualClock::ManualClock(WallTime wall_start) : wall_start_(wall_start) {}

Instant ManualClock::monotonic_now() {
  std::lock_guard lock(mu_);
  return Instant{now_};
}

WallTime ManualClock::wall_now() {
  std::lock_guard lock(mu_);
  constexpr int64_t kBillion = 1'000'000'000;
  // For example, 900,000,000 ns at the start plus 200,000,000 advanced carries one second and
  // leaves 100,000,000 ns.
  int64_t total = static_cast<int64_t>(wall_start_.nanos) + now_.count();
  int64_t secs = wall_start_.secs + total / kBillion;
  int64_t rem = total % kBillion;
  if (rem < 0) {
    rem += kBillion;
    --secs;
  }
  return WallTime{secs, static_cast<uint32_t>(rem)};
}

void ManualClock::sleep_for(Nanos d) {
  std::unique_lock lock(mu_);
  if (d <= Nanos::zero()) return;
  const Nanos until = now_ + d;
  ++sleepers_;
  cv_.notify_all();  // wakes wait_for_sleepers
  cv_.wait(lock, [&] { return now_ >= until; });
  --sleepers_;
}

bool ManualClock::sleep_for(Nanos d, const std::atomic<bool>& stop) {
  std::unique_lock lock(mu_);
  if (stop.load()) return false;
  if (d <= Nanos::zero()) return true;
  const Nanos until = now_ + d;
  ++sleepers_;
  cv_.notify_all();
  cv_.wait(lock, [&] { return now_ >= until || stop.load(); });
  --sleepers_;
  // A stop wins even when the deadline has been reached as well.
  return now_ >= until && !stop.load();
}

void ManualClock::wake() {
  std::lock_guard lock(mu_);
  cv_.notify_all();
}

void ManualClock::advance(Nanos d) {
  std::lock_guard lock(mu_);
  // Zero or negative steps are ignored, so this clock never goes back.
  if (d > Nanos::zero()) now_ += d;
  cv_.notify_all();
}

int ManualClock::sleepers() const {
  std::lock_guard lock(mu_);
  return sleepers_;
}

bool ManualClock::wait_for_sleepers(int n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] { return sleepers_ >= n; });
}

}  // namespace zorvel::base
