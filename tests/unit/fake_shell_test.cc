// The fake backend is what every native unit test stands on: check the promises tests rely on.
#include "platform/fake/fake_shell.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace zorvel::platform::fake {
namespace {

// The window and its own webview share the label "main", so tests pass the same string to window
// calls and to webview calls. The navigation test expects this URL to be the current one until a
// navigation is accepted.
WindowSpec main_window() {
  WindowSpec spec;
  spec.label = "main";
  spec.inner_size = {1280, 840};
  spec.webview.label = "main";
  spec.webview.url = "https://example.test/";
  return spec;
}

TEST(FakeShell, PostNeverRunsInlineAndKeepsOrder) {
  FakeShell shell;
  std::vector<int> ran;
  shell.post([&] {
    ran.push_back(1);
    // Posted while the queue is being drained, when the task that pushes 2 is already waiting, so
    // this one has to land behind it.
    shell.post([&] { ran.push_back(3); });
  });
  shell.post([&] { ran.push_back(2); });
  EXPECT_TRUE(ran.empty());
  // Three, not two: the task posted during the drain is run and counted by the same call.
  EXPECT_EQ(shell.run_pending(), 3);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(FakeShell, TimersRunOnlyWhenAdvancedEarliestFirstTiesInPostOrder) {
  using namespace std::chrono_literals;
  FakeShell shell;
  std::vector<std::string> ran;
  // The longest delay is posted first, so an order that merely followed posting would put "exit"
  // ahead of the 700 ms timers and fail.
  ASSERT_TRUE(shell.post_after(1500ms, [&] { ran.push_back("exit"); }));
  ASSERT_TRUE(shell.post_after(700ms, [&] { ran.push_back("inject-a"); }));
  ASSERT_TRUE(shell.post_after(700ms, [&] { ran.push_back("inject-b"); }));
  ASSERT_TRUE(shell.post_after(0ms, [&] { ran.push_back("now"); }));  // no delay: queued at once
  // Four posts but three timers, because the 0 ms one went straight to the task queue and is what
  // the next run_pending() counts.
  EXPECT_EQ(shell.timers(), 3u);
  EXPECT_EQ(shell.run_pending(), 1);
  // Time moves only through advance(), which returns how many timers came due. At 699 ms the two
  // 700 ms timers are still 1 ms short, and the next step of 1 ms releases both.
  EXPECT_EQ(shell.advance(699ms), 0u);
  EXPECT_EQ(shell.run_pending(), 0);
  EXPECT_EQ(shell.advance(1ms), 2u);
  EXPECT_EQ(ran, (std::vector<std::string>{"now"}));  // due, but not inline: they wait in the queue
  shell.run_pending();
  // The clock stands at 700 ms, so the 1500 ms timer has 800 ms left. A jump far past that still
  // releases it just once.
  EXPECT_EQ(shell.advance(10s), 1u);
  shell.run_pending();
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "inject-a", "inject-b", "exit"}));
  EXPECT_EQ(shell.timers(), 0u);
}

TEST(FakeShell, TimersWaitingWhenTheLoopEndsNeverRun) {
  using namespace std::chrono_literals;
  FakeShell shell;
  bool ran = false;
  ASSERT_TRUE(shell.post_after(100ms, [&] { ran = true; }));
  // Ending the loop discards the timer already waiting and makes later post_after() calls report
  // failure. The 1 s advance below is well past the 100 ms delay, so a surviving timer would show
  // up.
  shell.exit_app(0);
  EXPECT_FALSE(shell.post_after(100ms, [] {}));
  EXPECT_EQ(shell.advance(1s), 0u);
  shell.run_pending();
  EXPECT_FALSE(ran);
}

TEST(FakeShell, PostFromWorkerIsSeenByWaitForTasks) {
  FakeShell shell;
  std::thread worker([&] { shell.post([] {}); });
  // Called before the join, so the worker's post may come earlier or during the wait, and the
  // result must be true either way.
  EXPECT_TRUE(shell.wait_for_tasks(1));
  worker.join();
  // Waiting only observes the queue; the task is still there to be run on this thread.
  EXPECT_EQ(shell.run_pending(), 1);
}

TEST(FakeShell, InjectedFailuresCountDown) {
  FakeShell shell;
  ASSERT_TRUE(shell.build_window(main_window()));
  // The last argument is the number of calls that fail. With 1, the first query returns "boom" and
  // the second returns the window's real state, not fullscreen.
  shell.fail(FakeOp::IsWindowFullscreen, "boom", 1);
  EXPECT_EQ(shell.is_window_fullscreen("main").error(), "boom");
  EXPECT_EQ(shell.is_window_fullscreen("main").value(), false);
}

// Each operation fails through its own seam and no other: a test that makes one call fail must not
// see a neighbour fail with it, nor its own call go through.
TEST(FakeShell, EachInjectedFailureHitsItsOwnOperation) {
  using Call = std::function<Result<void>(FakeShell&)>;
  // Drops the value and keeps the error, so queries with different result types fit the same Call
  // signature as the plain operations.
  auto ok = [](auto result) -> Result<void> {
    if (!result) return std::unexpected(result.error());
    return {};
  };
  // The order matters because one shell goes through the whole table. CloseWebview stands last: a
  // closed view refuses scripts by itself, so closing "main" earlier would make a later call fail
  // without an injection.
  const std::vector<std::pair<FakeOp, Call>> calls = {
      {FakeOp::WindowScaleFactor, [&](FakeShell& s) { return ok(s.window_scale_factor("main")); }},
      {FakeOp::WindowInnerSize, [&](FakeShell& s) { return ok(s.window_inner_size("main")); }},
      {FakeOp::IsWindowMaximized, [&](FakeShell& s) { return ok(s.is_window_maximized("main")); }},
      {FakeOp::IsWindowFullscreen, [&](FakeShell& s) { return ok(s.is_window_fullscreen("main")); }},
      {FakeOp::MaximizeWindow, [](FakeShell& s) { return s.maximize_window("main"); }},
      {FakeOp::UnmaximizeWindow, [](FakeShell& s) { return s.unmaximize_window("main"); }},
      {FakeOp::MinimizeWindow, [](FakeShell& s) { return s.minimize_window("main"); }},
      {FakeOp::SetWindowFullscreen, [](FakeShell& s) { return s.set_window_fullscreen("main", true); }},
      {FakeOp::StartWindowDrag, [](FakeShell& s) { return s.start_window_drag("main"); }},
      {FakeOp::HideWindow, [](FakeShell& s) { return s.hide_window("main"); }},
      {FakeOp::PresentWindow, [](FakeShell& s) { return s.present_window("main"); }},
      {FakeOp::SetWebviewPosition,
       [](FakeShell& s) {
         return s.set_webview_position("main", {0, 0});
       }},
      {FakeOp::SetWebviewSize,
       [](FakeShell& s) {
         return s.set_webview_size("main", {1, 1});
       }},
      {FakeOp::WebviewPosition, [&](FakeShell& s) { return ok(s.webview_position("main")); }},
      {FakeOp::WebviewSize, [&](FakeShell& s) { return ok(s.webview_size("main")); }},
      {FakeOp::SetWebviewVisible, [](FakeShell& s) { return s.set_webview_visible("main", true); }},
      {FakeOp::FocusWebview, [](FakeShell& s) { return s.focus_webview("main"); }},
      {FakeOp::WebviewUrl, [&](FakeShell& s) { return ok(s.webview_url("main")); }},
      {FakeOp::EvaluateScript, [](FakeShell& s) { return s.evaluate_script("main", "1", ""); }},
      {FakeOp::WithNativeWebview, [](FakeShell& s) { return s.with_native_webview("main", [](NativeWebView&) {}); }},
      {FakeOp::LaunchProcess, [](FakeShell& s) { return s.launch_process("true", {}); }},
      {FakeOp::AddChildWebview,
       [](FakeShell& s) {
         return s.add_child_webview("main", {.label = "child"}, {0, 0}, {1, 1});
       }},
      {FakeOp::CloseWebview, [](FakeShell& s) { return s.close_webview("main"); }},
  };
  for (const auto& [failed, _] : calls) {
    // A fresh shell for each injected operation, since the previous round left its failure setting
    // behind and closed the "main" view.
    FakeShell shell;
    ASSERT_TRUE(shell.build_window(main_window()));
    shell.fail(failed, "injected");
    for (const auto& [op, call] : calls) {
      const Result<void> result = call(shell);
      // Compares in both directions: the chosen operation must fail, and each of the others must
      // succeed.
      EXPECT_EQ(!result, op == failed) << static_cast<int>(failed) << " injected, " << static_cast<int>(op)
                                       << " called";
      if (op == failed) {
        EXPECT_EQ(result.error(), "injected");
      }
    }
  }
}

TEST(FakeShell, ClosedViewTakesNoScriptsAndForgetRemovesIt) {
  FakeShell shell;
  ASSERT_TRUE(shell.build_window(main_window()));
  ASSERT_TRUE(
      shell.add_child_webview("main", WebViewSpec{.label = "web-0", .url = "https://a.test/"}, {0, 42}, {10, 10}));
  EXPECT_EQ(shell.window_webviews("main"), (std::vector<std::string>{"main", "web-0"}));
  // Closing and forgetting are separate steps. After the close, scripts are refused; has_webview()
  // and the window's list are checked only after forget_webview(), which must clear the label from
  // both.
  ASSERT_TRUE(shell.close_webview("web-0"));
  EXPECT_FALSE(shell.evaluate_script("web-0", "x", ""));
  shell.forget_webview("web-0");
  EXPECT_FALSE(shell.has_webview("web-0"));
  EXPECT_EQ(shell.window_webviews("main"), (std::vector<std::string>{"main"}));
}

TEST(FakeShell, CloseRequestHeldBackOrDestroys) {
  FakeShell shell;
  ASSERT_TRUE(shell.build_window(main_window()));
  bool hold = true;
  // The event arrives by reference, so prevent_close() reaches the shell that raised it. Capturing
  // hold by reference lets the same handler first refuse the close and later allow it.
  shell.set_window_event_handler([&](const std::string&, WindowEvent& e) {
    if (e.kind == WindowEventKind::CloseRequested && hold) e.prevent_close();
  });
  EXPECT_TRUE(shell.raise_close_request("main"));
  EXPECT_TRUE(shell.has_window("main"));
  hold = false;
  // The return value tells whether the close was held back. False means the window is gone, and
  // its webview with it.
  EXPECT_FALSE(shell.raise_close_request("main"));
  EXPECT_FALSE(shell.has_window("main"));
  EXPECT_FALSE(shell.has_webview("main"));
}

TEST(FakeShell, TopLevelNavigationAsksHandlerAndMovesCurrentUrl) {
  FakeShell shell;
  auto spec = main_window();
  std::vector<std::string> started;
  std::vector<std::string> senders;
  // Returning false refuses the navigation. The sender is recorded before that decision, so the
  // refused attempt appears in senders but not in started.
  spec.webview.handlers.on_navigation = [&](const std::string& url, const NavigationSender& sender) {
    senders.push_back(sender.referrer + " " + sender.document);
    return url.find("stay") == std::string::npos;
  };
  spec.webview.handlers.on_load_started = [&](const std::string& url) { started.push_back(url); };
  ASSERT_TRUE(shell.build_window(spec));
  EXPECT_FALSE(shell.navigate("main", "https://example.test/stay"));
  EXPECT_EQ(shell.webview_url("main").value(), "https://example.test/");
  EXPECT_TRUE(shell.navigate("main", "https://example.test/next", "https://frame.test/"));
  EXPECT_EQ(shell.webview_url("main").value(), "https://example.test/next");
  EXPECT_EQ(started, (std::vector<std::string>{"https://example.test/next"}));
  // Without a referrer the shown document sent it; the document is always the one shown.
  EXPECT_EQ(senders, (std::vector<std::string>{"https://example.test/ https://example.test/",
                                               "https://frame.test/ https://example.test/"}));
}

}  // namespace
}  // namespace zorvel::platform::fake
