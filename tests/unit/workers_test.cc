// The owner of background threads: bounds per kind, refusals the caller can answer with, sleeps that
// wake on stop, and the join that leaves nothing running.
#include "platform/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "base/clock.h"
#include "base/fatal.h"
#include "base/http.h"
#include "base/log.h"
#include "support/shell_app.h"
#include "support/local_http.h"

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
  // The deadline only ends a run where the slot never comes back.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!again && std::chrono::steady_clock::now() < deadline) {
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
  // The sleeper wakes once the thread runs again; the deadline only ends a run where it never does.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (state.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(state.load(), 1) << "the sleeper did not wake within 60 s of its time";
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

// The owner rule: the application's owner stops and joins its workers before it lets the application
// go. stop_and_join returns only when every worker has ended and let go of what its work held (here,
// a handle of the application and a holder that takes a while to release), so no worker ever holds
// the last handle and the application goes on the owner's thread.
TEST(Workers, StopAndJoinWaitsUntilEveryWorkerLetGoOfItsWork) {
  auto fixture = std::make_unique<testing::FakeApp>();
  std::atomic<bool> released{false};
  std::atomic<bool> shell_gone_on_owner{false};
  const auto owner = std::this_thread::get_id();
  struct SlowRelease {
    std::atomic<bool>* released;
    ~SlowRelease() {
      std::this_thread::sleep_for(50ms);
      *released = true;
    }
  };
  {
    AppHandle app = fixture->app;
    auto holder = std::make_shared<SlowRelease>(SlowRelease{&released});
    for (const char* name : {"talks-1", "talks-2"}) {
      // Each sleeps until the stop wakes it, holding the application and the slow holder.
      ASSERT_TRUE(app->workers().spawn("talks", name,
                                       [app, holder] { (void)app->workers().sleep_for(std::chrono::hours(1)); }));
    }
  }
  fixture->shell->on_destroyed = [&] { shell_gone_on_owner = std::this_thread::get_id() == owner; };
  fixture->app->workers().stop_and_join();
  EXPECT_TRUE(released.load()) << "stop_and_join returned before a worker let go of its work";
  EXPECT_EQ(fixture->app->workers().running(), 0u);
  EXPECT_EQ(fixture->app.use_count(), 1);  // no worker holds a handle any more
  fixture.reset();
  EXPECT_TRUE(shell_gone_on_owner.load());
}

// Breaking the rule (the owner lets the application go while a worker still holds it, so the worker
// would release it and join itself) ends the process with a line naming the function, rather than
// detaching a thread that then runs underneath the exit.
TEST(WorkersDeathTest, TheApplicationReleasedOnAWorkerEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        base::ManualClock clock;
        base::MapEnv env;
        auto app = std::make_shared<App>(std::make_unique<fake::FakeShell>(), clock, env);
        Gate gate;
        (void)app->workers().spawn("talks", "talks-sync", [app, &gate] { gate.wait(); });
        app.reset();  // the worker now holds the last handle
        gate.open();
        std::this_thread::sleep_for(5s);  // the worker's release ends the process before this does
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(base::kFatalExitCode), "platform::App::~App called on a worker thread");
}

TEST(WorkersDeathTest, StopAndJoinOnItsOwnWorkerEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        base::ManualClock clock;
        auto workers = std::make_unique<Workers>(clock);
        Workers* raw = workers.get();
        (void)raw->spawn("talks", "talks-sync", [raw] { raw->stop_and_join(); });
        std::this_thread::sleep_for(5s);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(base::kFatalExitCode), "Workers::stop_and_join called on one of its own workers");
}

// A worker in a long HTTP call (a server that takes a minute, a request allowed as long) does not
// hold the exit: the stop ends the request, and the join follows.
TEST(Workers, StopEndsAWorkersLongHttpRequest) {
  testing::HttpStandin server;
  ASSERT_TRUE(server.running());
  base::ManualClock clock;
  Workers workers(clock);
  std::atomic<bool> started{false};
  std::optional<base::HttpOutcome> outcome;
  ASSERT_TRUE(workers.spawn("talks", "talks-sync", [&] {
    base::HttpRequest request;
    request.url = server.url("/sleep?ms=60000");
    request.timeout = std::chrono::milliseconds(60'000);
    request.cancelled = [&] { return workers.stopping(); };
    started = true;
    outcome = base::http_send(request);
  }));
  while (!started) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(200ms);  // the request is on its way (a stop before it ends it at once too)
  workers.stop_and_join();
  ASSERT_TRUE(outcome);
  auto* failure = std::get_if<base::TransportFailure>(&*outcome);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->kind, base::TransportKind::Cancelled) << failure->text;
}

}  // namespace
}  // namespace zorvel::platform
