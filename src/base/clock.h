#pragma once
// Monotonic and wall clocks behind one interface, so that tests can run time by hand.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zorvel::base {

using Nanos = std::chrono::nanoseconds;

// A monotonic instant: time since an arbitrary fixed start, never going back.
struct Instant {
  Nanos since_start{0};
  friend auto operator<=>(const Instant&, const Instant&) = default;
  Nanos operator-(const Instant& earlier) const { return since_start - earlier.since_start; }
};

// Wall-clock time as seconds and nanoseconds since the Unix epoch (UTC).
struct WallTime {
  int64_t secs = 0;
  uint32_t nanos = 0;
  friend auto operator<=>(const WallTime&, const WallTime&) = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant monotonic_now() = 0;
  virtual WallTime wall_now() = 0;
  // Blocks the calling thread for `d` of this clock's time.
  virtual void sleep_for(Nanos d) = 0;
  // The same, but ends early once `stop` holds: true when the whole time passed, false when stopped
  // (at once when `stop` already holds). Whoever sets `stop` calls wake() afterwards.
  virtual bool sleep_for(Nanos d, const std::atomic<bool>& stop) = 0;
  // Wakes every stoppable sleep of this clock, so that each checks its stop flag again. Any thread.
  virtual void wake() = 0;
};

// The process's real clocks (steady_clock, system_clock, this_thread::sleep_for).
Clock& system_clock();

// A clock that moves only when a test advances it. sleep_for blocks until enough time has been
// advanced by another thread; `sleepers()` tells a test how many threads wait, so it can advance
// once they are asleep.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(WallTime wall_start = {1'767'225'600, 0});  // 2026-01-01T00:00:00Z
  Instant monotonic_now() override;
  WallTime wall_now() override;
  void sleep_for(Nanos d) override;
  bool sleep_for(Nanos d, const std::atomic<bool>& stop) override;
  void wake() override;

  void advance(Nanos d);
  int sleepers() const;
  // Waits (in real time, up to `timeout`) until at least `n` threads sleep on this clock.
  bool wait_for_sleepers(int n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  Nanos now_{0};
  WallTime wall_start_;
  int sleepers_ = 0;
};

}  // namespace zorvel::base
