#include "base/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zorvel::base {
namespace {

using namespace std::chrono_literals;

TEST(ManualClock, MovesOnlyWhenAdvanced) {
  ManualClock clock(WallTime{100, 999'999'000});
  Instant start = clock.monotonic_now();
  EXPECT_EQ(clock.monotonic_now(), start);
  clock.advance(1500ns);
  EXPECT_EQ(clock.monotonic_now() - start, 1500ns);
  // The wall clock carries nanoseconds into seconds.
  EXPECT_EQ(clock.wall_now(), (WallTime{101, 500}));
  clock.advance(-5s);  // time never goes back
  EXPECT_EQ(clock.monotonic_now() - start, 1500ns);
}

TEST(ManualClock, SleeperWakesOnlyAfterEnoughAdvance) {
  ManualClock clock;
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    clock.sleep_for(10s);
    woke = true;
  });
  ASSERT_TRUE(clock.wait_for_sleepers(1));
  EXPECT_EQ(clock.sleepers(), 1);
  clock.advance(9s);
  std::this_thread::sleep_for(20ms);  // give a wrong wake-up the chance to show
  EXPECT_FALSE(woke);
  EXPECT_EQ(clock.sleepers(), 1);
  clock.advance(1s);
  sleeper.join();
  EXPECT_TRUE(woke);
  EXPECT_EQ(clock.sleepers(), 0);
}

TEST(ManualClock, SeveralSleepersWakeInTurn) {
  ManualClock clock;
  std::atomic<int> woken{0};
  std::thread a([&] {
    clock.sleep_for(1s);
    ++woken;
  });
  std::thread b([&] {
    clock.sleep_for(3s);
    ++woken;
  });
  ASSERT_TRUE(clock.wait_for_sleepers(2));
  clock.advance(2s);
  a.join();
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(clock.sleepers(), 1);
  clock.advance(1s);
  b.join();
  EXPECT_EQ(woken, 2);
}

TEST(ManualClock, ZeroSleepReturnsAtOnce) {
  ManualClock clock;
  clock.sleep_for(0ns);
  clock.sleep_for(-1s);
  EXPECT_EQ(clock.sleepers(), 0);
  EXPECT_FALSE(clock.wait_for_sleepers(1, 10ms));
}

TEST(SystemClock, MonotonicAndWall) {
  Clock& clock = system_clock();
  Instant a = clock.monotonic_now();
  clock.sleep_for(1ms);
  EXPECT_GE(clock.monotonic_now() - a, 1ms);
  WallTime w = clock.wall_now();
  EXPECT_GT(w.secs, 1'700'000'000);  // after 2023
  EXPECT_LT(w.nanos, 1'000'000'000u);
}

TEST(ManualClock, StoppableSleepEndsOnAdvanceOrOnStop) {
  ManualClock clock;
  std::atomic<bool> stop{false};
  std::atomic<int> outcome{0};  // 1: slept through, 2: stopped
  std::thread sleeper([&] { outcome = clock.sleep_for(10s, stop) ? 1 : 2; });
  ASSERT_TRUE(clock.wait_for_sleepers(1));
  clock.advance(10s);
  sleeper.join();
  EXPECT_EQ(outcome.load(), 1);

  std::thread stopped([&] { outcome = clock.sleep_for(10s, stop) ? 1 : 2; });
  ASSERT_TRUE(clock.wait_for_sleepers(1));
  stop = true;
  clock.wake();
  stopped.join();
  EXPECT_EQ(outcome.load(), 2);
  EXPECT_FALSE(clock.sleep_for(1s, stop));  // already stopped: at once
}

TEST(SystemClock, StoppableSleepEndsOnStop) {
  std::atomic<bool> stop{false};
  std::atomic<bool> slept{true};
  std::thread sleeper([&] { slept = system_clock().sleep_for(std::chrono::hours(1), stop); });
  std::this_thread::sleep_for(20ms);  // likely asleep by now; a stop set before the sleep ends it too
  stop = true;
  system_clock().wake();
  sleeper.join();
  EXPECT_FALSE(slept.load());
  EXPECT_TRUE(system_clock().sleep_for(1ms, std::atomic<bool>{false}));
}

}  // namespace
}  // namespace zorvel::base
