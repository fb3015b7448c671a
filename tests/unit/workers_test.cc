// The owner of background threads: bounds per kind, refusals the caller can answer with, sleeps that
// wake on stop, and the join that leaves nothing running.
#include "platform/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "base/clock.h"
#include "base/log.h"
#include "support/shell_app.h"

namespace zorvel::platform {
namespace {

using namespace std::chrono_literals;

// A gate the test opens by hand, so a worker stays busy exactly as long as the test wants.
class Gate {
 public:
  void open() {
    std::lock_guard lock(mu_);
    open_ = true;
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
};

TEST(Workers, BoundPerKindRefusesWithATextAndFreesTheSlotWhenAWorkerEnds) {
  base::ManualClock clock;
  Workers workers(clock);
  workers.set_limit("ai", 2);
  Gate gate;
  std::atomic<int> ran{0};
  auto busy = [&] {
    gate.wait();
    ++ran;
  };
  ASSERT_TRUE(workers.spawn("ai", "ai-1", busy));
  ASSERT_TRUE(workers.spawn("ai", "ai-2", busy));
  Result<void> third = workers.spawn("ai", "ai-3", busy);
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error(), "too many ai tasks at once");
  // Another kind has a bound of its own (the default).
  for (size_t i = 0; i < kDefaultWorkerLimit; ++i) EXPECT_TRUE(workers.spawn("native", "native", busy));
  EXPECT_FALSE(workers.spawn("native", "native", busy));
  EXPECT_EQ(workers.running("ai"), 2u);
  EXPECT_EQ(workers.running(), 2u + kDefaultWorkerLimit);

  gate.open();
  workers.stop_and_join();
  EXPECT_EQ(ran.load(), 2 + static_cast<int>(kDefaultWorkerLimit));  // the refused ones never ran
  EXPECT_EQ(workers.running(), 0u);
}

TEST(Workers, AFinishedWorkerGivesItsSlotBack) {
  base::ManualClock clock;
  Workers workers(clock);
  workers.set_limit("talks", 1);
  std::atomic<bool> done{false};
  ASSERT_TRUE(workers.spawn("talks", "talks-sync", [&] { done = true; }));
  // The slot is given back once the body has returned; spawn again until the bound lets it through.
  Result<void> again = fail("not tried");
  for (int i = 0; i < 5000 && !again; ++i) {
    again = workers.spawn("talks", "talks-sync", [] {});
    if (!again) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(done.load());
  EXPECT_TRUE(again);
}

TEST(Workers, AThreadThatCannotStartIsARefusalAndTheBodyNeverRuns) {
  base::ManualClock clock;
  Workers workers(clock, [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  bool ran = false;
  Result<void> started = workers.spawn("ai", "ai-plan", [&] { ran = true; });
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().starts_with("cannot start a thread for ai: ")) << started.error();
  EXPECT_FALSE(ran);
  EXPECT_EQ(workers.running("ai"), 0u);  // the failed start holds no slot
}

TEST(Workers, StopWakesLongSleepsAndJoinsEveryWorker) {
  base::ManualClock clock;  // never advanced: only the stop can end the sleeps
  Workers workers(clock);
  std::atomic<int> woke_stopped{0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(workers.spawn("talks", "talks-" + std::to_string(i), [&] {
      if (!workers.sleep_for(std::chrono::hours(6))) ++woke_stopped;
    }));
  }
  ASSERT_TRUE(clock.wait_for_sleepers(3));
  workers.stop_and_join();
  EXPECT_EQ(woke_stopped.load(), 3);
  EXPECT_TRUE(workers.stopping());
  EXPECT_FALSE(workers.sleep_for(1ns));  // a sleep after the stop ends at once
  Result<void> late = workers.spawn("talks", "late", [] {});
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), "the client is shutting down");
  workers.stop_and_join();  // a second call returns at once
}

TEST(Workers, SleepRunsOnTheApplicationClock) {
  base::ManualClock clock;
  Workers workers(clock);
  std::atomic<int> state{0};  // 1: slept the whole time
  ASSERT_TRUE(workers.spawn("talks", "talks-sync", [&] { state = workers.sleep_for(30s) ? 1 : 2; }));
  ASSERT_TRUE(clock.wait_for_sleepers(1));
  clock.advance(29s);
  EXPECT_EQ(state.load(), 0);
  clock.advance(1s);
  for (int i = 0; i < 5000 && state.load() == 0; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(state.load(), 1);
  workers.stop_and_join();
}

TEST(Workers, ABodyThatThrowsIsLoggedAndEndsItsWorkerOnly) {
  base::LogCapture log;
  base::ManualClock clock;
  Workers workers(clock);
  workers.set_limit("ai", 1);
  ASSERT_TRUE(workers.spawn("ai", "ai-plan", [] { throw std::runtime_error("bad\nline"); }));
  workers.stop_and_join();
  EXPECT_TRUE(log.contains("[desktop] worker ai-plan failed: bad\\nline"));
}

TEST(Workers, TheApplicationOwnsThemAndAWorkerMayHoldItsLastHandle) {
  // A worker that outlives every other handle destroys the application on its own thread; the
  // application's workers let that thread finish alone instead of joining it from itself.
  auto fixture = std::make_unique<testing::FakeApp>();
  base::ManualClock& clock = fixture->clock;
  std::atomic<bool> released{false};
  Gate gate;
  {
    AppHandle app = fixture->app;
    ASSERT_TRUE(app->workers().spawn("talks", "talks-sync", [app, &gate] { gate.wait(); }));
    fixture->app.reset();
    fixture->shell->on_destroyed = [&] { released = true; };
  }
  gate.open();
  for (int i = 0; i < 2000 && !released; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(released.load());
  (void)clock;
}

}  // namespace
}  // namespace zorvel::platform
