// The page bridge on the fake backend: both roads by which a hook navigation is caught, the gate on
// the path, the hand-over to the UI queue, the failure lines, and script-callback delivery.
#include "shell/bridge.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/log.h"
#include "support/shell_app.h"

namespace zorvel::shell {
namespace {

using platform::LogicalPosition;
using platform::LogicalSize;
using platform::WebViewSpec;
using platform::WindowSpec;
using testing::DispatchCall;
using testing::FakeApp;
using testing::RecordingDispatchers;

constexpr const char* kServiceHook = "https://www.zorveljobs.com/__desktop_hook__?action=hello";

// Window "main" with its web view, a profile tab and one employer tab, each with its frame hook, and
// recording dispatchers.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.app->register_state(rec.table());
    WindowSpec main;
    main.label = "main";
    main.webview.label = "main";
    main.webview.url = "https://www.zorveljobs.com/";
    ASSERT_TRUE(shell().build_window(main));
    ASSERT_TRUE(shell().add_child_webview("main", WebViewSpec{.label = "profile", .url = "data:text/html,p"},
                                          LogicalPosition{0, 42}, LogicalSize{100, 100}));
    ASSERT_TRUE(shell().add_child_webview("main", WebViewSpec{.label = "web-3", .url = "https://jobs.example/"},
                                          LogicalPosition{0, 42}, LogicalSize{100, 100}));
  }

  void install_all() {
    install_frame_hook(fx.app, "main", HookVariant::Main);
    install_frame_hook(fx.app, "profile", HookVariant::Profile);
    install_frame_hook(fx.app, "web-3", HookVariant::Tab);
  }

  // Runs the UI queue, where `n` caught hooks wait.
  void run_hooks(size_t n) {
    ASSERT_EQ(shell().pending(), n);
    shell().run_pending();
  }

  platform::fake::FakeShell& shell() { return *fx.shell; }

  FakeApp fx;
  RecordingDispatchers rec;
};

TEST(HookUrl, OnlyTheExactHookPathsAreHooks) {
  struct Case {
    const char* uri;
    bool hook;
  } cases[] = {
      {"https://www.zorveljobs.com/__desktop_hook__?action=hello", true},
      {"https://jobs.example:8443/__profile_hook__#t=secret", true},
      {"http://127.0.0.1/__desktop_hook__", true},
      {"https://www.zorveljobs.com/__desktop_hook__/?action=hello", false},  // trailing slash
      {"https://www.zorveljobs.com/__DESKTOP_HOOK__?action=hello", false},   // capitals
      {"https://www.zorveljobs.com/__Profile_hook__", false},
      {"https://www.zorveljobs.com/x/__desktop_hook__", false},
      {"https://www.zorveljobs.com/__desktop_hook__x", false},
      {"https://www.zorveljobs.com/?p=/__desktop_hook__", false},
      {"/__desktop_hook__", false},  // relative: no URL
      {"", false},
  };
  for (const auto& c : cases) {
    std::optional<base::Url> url = hook_url_from_uri(c.uri);
    EXPECT_EQ(url.has_value(), c.hook) << c.uri;
    if (url) {
      EXPECT_EQ(url->href, c.uri);
    }
  }
}

TEST_F(BridgeTest, FrameHookIsCancelledAndDispatchedOnlyFromTheQueue) {
  install_all();
  EXPECT_TRUE(shell().frame_navigate("main", kServiceHook));
  // The handler has returned; nothing ran inside it, and nothing runs until the UI queue does.
  ASSERT_EQ(shell().pending(), 1u);
  EXPECT_TRUE(rec.calls().empty());
  shell().run_pending();
  EXPECT_EQ(rec.calls(), (std::vector<DispatchCall>{{"desktop", "", kServiceHook, true}}));
}

TEST_F(BridgeTest, TheWebViewNotThePathChoosesTheDispatcher) {
  install_all();
  struct Case {
    const char* label;
    const char* uri;
    DispatchCall expected;
  } cases[] = {
      {"main", "https://www.zorveljobs.com/__profile_hook__?action=x", {"desktop", "", "", true}},
      {"profile", "https://www.zorveljobs.com/__desktop_hook__?action=settings-get", {"profile", "", "", true}},
      {"profile", "https://www.zorveljobs.com/__profile_hook__?action=settings-get", {"profile", "", "", true}},
      {"web-3", "https://jobs.example/__desktop_hook__?action=attach-meta", {"tab", "web-3", "", true}},
      {"web-3", "https://jobs.example/__profile_hook__?action=x", {"tab", "web-3", "", true}},
  };
  std::vector<DispatchCall> expected;
  for (auto& c : cases) {
    EXPECT_TRUE(shell().frame_navigate(c.label, c.uri)) << c.label << " " << c.uri;
    run_hooks(1);
    c.expected.href = c.uri;
    expected.push_back(c.expected);
  }
  EXPECT_EQ(rec.calls(), expected);
}

TEST_F(BridgeTest, FrameNavigationsThatAreNoHooksAreLeftAlone) {
  install_all();
  for (const char* uri : {"https://www.zorveljobs.com/__desktop_hook__/?action=hello",
                          "https://www.zorveljobs.com/__DESKTOP_HOOK__?action=hello", "https://ads.example/frame.html",
                          "about:blank", "not a url"}) {
    EXPECT_FALSE(shell().frame_navigate("main", uri)) << uri;
  }
  // A real hook afterwards is the only thing dispatched.
  EXPECT_TRUE(shell().frame_navigate("main", kServiceHook));
  run_hooks(1);
  EXPECT_EQ(rec.hrefs(), (std::vector<std::string>{kServiceHook}));
}

TEST_F(BridgeTest, HooksOfOneWebViewAreDispatchedInArrivalOrder) {
  install_all();
  std::vector<std::string> sent;
  for (int i = 0; i < 20; ++i) {
    sent.push_back("https://www.zorveljobs.com/__desktop_hook__?action=attach-chunk&i=" + std::to_string(i));
    ASSERT_TRUE(shell().frame_navigate("main", sent.back()));
  }
  run_hooks(sent.size());
  EXPECT_EQ(rec.hrefs(), sent);
}

TEST_F(BridgeTest, AFloodOfFrameHooksIsCutAtTheBoundPerKind) {
  install_all();
  for (size_t i = 0; i < kMaxPendingFrameHooks + 5; ++i) {
    EXPECT_TRUE(shell().frame_navigate("main", kServiceHook));  // still cancelled
  }
  // Another kind of web view is not starved by the flood.
  EXPECT_TRUE(shell().frame_navigate("web-3", "https://jobs.example/__desktop_hook__?action=native"));
  run_hooks(kMaxPendingFrameHooks + 1);
  EXPECT_EQ(rec.calls().size(), kMaxPendingFrameHooks + 1);
  // Once the queue has run, the main web view is heard again.
  EXPECT_TRUE(shell().frame_navigate("main", kServiceHook));
  run_hooks(1);
  EXPECT_EQ(rec.calls().size(), kMaxPendingFrameHooks + 2);
}

TEST_F(BridgeTest, ARefusedPostDropsOneRequestAndLeavesNoBacklog) {
  install_all();
  shell().fail(platform::fake::FakeOp::Post, "loop gone", 1);
  const std::string a = std::string(kServiceHook) + "&n=a", b = std::string(kServiceHook) + "&n=b";
  ASSERT_TRUE(shell().frame_navigate("main", a));
  ASSERT_TRUE(shell().frame_navigate("main", b));
  run_hooks(1);
  ASSERT_EQ(rec.calls().size(), 1u);
  EXPECT_EQ(rec.calls()[0].href, b);
  // The next request is dispatched by its own task, not left behind one that was lost.
  const std::string c = std::string(kServiceHook) + "&n=c";
  ASSERT_TRUE(shell().frame_navigate("main", c));
  run_hooks(1);
  ASSERT_EQ(rec.calls().size(), 2u);
  EXPECT_EQ(rec.calls()[1].href, c);
}

TEST_F(BridgeTest, EveryFailureStepHasItsLine) {
  struct Case {
    platform::fake::FakeOp operation;
    const char* line;
    bool dispatched;  // a hook navigation afterwards still reaches the dispatcher
  } cases[] = {
      {platform::fake::FakeOp::WithNativeWebview, "[desktop] win_bridge: with_webview failed: E1", false},
      {platform::fake::FakeOp::AddFrameNavigationHandler,
       "[desktop] win_bridge: add_FrameNavigationStarting failed: E1", false},
      {platform::fake::FakeOp::FrameUri, "[desktop] win_bridge: read uri failed: E1", false},
      {platform::fake::FakeOp::FrameCancel, "[desktop] win_bridge: SetCancel failed: E1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    FakeApp fresh;
    RecordingDispatchers fresh_rec;
    fresh.app->register_state(fresh_rec.table());
    WindowSpec main;
    main.label = "main";
    main.webview.label = "main";
    ASSERT_TRUE(fresh.shell->build_window(main));
    base::LogCapture log;
    fresh.shell->fail(c.operation, "E1");
    install_frame_hook(fresh.app, "main", HookVariant::Main);
    // Not cancelled in any of these cases: no hook, the URI unread, or the cancel refused.
    EXPECT_FALSE(fresh.shell->frame_navigate("main", kServiceHook));
    if (c.dispatched) {
      ASSERT_EQ(fresh.shell->pending(), 1u);
      fresh.shell->run_pending();
    }
    EXPECT_EQ(log.lines(), (std::vector<std::string>{c.line}));
    EXPECT_EQ(fresh_rec.calls().size(), c.dispatched ? 1u : 0u);
  }
}

TEST_F(BridgeTest, NoLineEverCarriesTheHookQueryOrFragment) {
  base::LogCapture log;
  shell().fail(platform::fake::FakeOp::FrameCancel, "denied");
  install_all();
  ASSERT_FALSE(shell().frame_navigate(
      "main", "https://www.zorveljobs.com/__desktop_hook__?action=profile-save&data=SECRET#t=PRIVATE"));
  run_hooks(1);
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    EXPECT_EQ(line.find("PRIVATE"), std::string::npos) << line;
  }
}

TEST_F(BridgeTest, HookOfAViewClosedMeanwhileStillRuns) {
  install_all();
  ASSERT_TRUE(shell().frame_navigate("web-3", "https://jobs.example/__desktop_hook__?action=attach-meta"));
  ASSERT_TRUE(shell().close_webview("web-3"));
  run_hooks(1);
  ASSERT_EQ(rec.calls().size(), 1u);  // the dispatcher decides; its replies find no web view
}

// A page that sends a hook and then navigates its web view elsewhere (or a back / forward moves the
// view's address) before the hook is dispatched: the dispatcher is handed the document that sent it,
// as the shell reported it with the navigation, never what the web view shows by then.
TEST_F(BridgeTest, TheDispatcherJudgesTheSenderTakenWhenTheHookWasCaught) {
  install_all();
  struct Case {
    const char* label;
    const char* shown;     // what the web view had committed when the hook was sent
    const char* referrer;  // the request's Referer: the document that sent it
    const char* replaced;  // what the web view shows when the hook comes to be dispatched
    const char* sender;    // what the dispatcher is handed: "origin document"
  } cases[] = {
      {"main", "https://evil.test/", "https://evil.test/a?q", "https://www.zorveljobs.com/",
       "https://evil.test https://evil.test/"},
      {"web-3", "https://jobs.example/a", "https://jobs.example/a", "https://www.zorveljobs.com/",
       "https://jobs.example https://jobs.example/a"},
      // A foreign frame inside the service page: the view shows the service, the sender is the frame.
      {"main", "https://www.zorveljobs.com/", "https://ads.example/frame", "https://www.zorveljobs.com/",
       "https://ads.example https://www.zorveljobs.com/"},
      // No Referer (dropped by the page), or one that names no web document: no origin.
      {"main", "https://www.zorveljobs.com/", "", "https://www.zorveljobs.com/", " https://www.zorveljobs.com/"},
      {"profile", "data:text/html,p", "", "https://evil.test/", " data:text/html,p"},
      {"main", "https://www.zorveljobs.com/", "about:blank", "https://www.zorveljobs.com/",
       " https://www.zorveljobs.com/"},
      {"main", "https://www.zorveljobs.com/a", "https://WWW.zorveljobs.com:443/a#x", "https://www.zorveljobs.com/b",
       "https://www.zorveljobs.com https://www.zorveljobs.com/a"},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.referrer + " -> " + c.replaced);
    shell().set_current_url(c.label, c.shown);
    ASSERT_TRUE(shell().frame_navigate(c.label, kServiceHook, std::string(c.referrer)));
    shell().set_current_url(c.label, c.replaced);
    run_hooks(1);
    expected.push_back(c.sender);
    EXPECT_EQ(rec.senders(), expected);
  }
}

// ---- top-level road ---------------------------------------------------------------------------

TEST_F(BridgeTest, TopLevelHandlersDispatchInlineAndAnswerAsTheRulesSay) {
  struct Case {
    const char* handler;  // "main", "profile", "tab"
    const char* url;
    bool dispatcher_answer;
    bool expected_answer;
    std::optional<DispatchCall> call;
  } cases[] = {
      // main: every navigation goes to the desktop dispatcher and its answer is returned.
      {"main", kServiceHook, false, false, DispatchCall{"desktop", "", kServiceHook, true}},
      {"main", "https://other.example/page", true, true,
       DispatchCall{"desktop", "", "https://other.example/page", true}},
      // profile: only the profile hook path; always cancelled.
      {"profile", "https://www.zorveljobs.com/__profile_hook__?action=settings-get", true, false,
       DispatchCall{"profile", "", "https://www.zorveljobs.com/__profile_hook__?action=settings-get", true}},
      {"profile", "https://www.zorveljobs.com/__desktop_hook__?action=hello", false, true, std::nullopt},
      {"profile", "https://www.zorveljobs.com/__profile_hook__/", false, true, std::nullopt},
      // tab: only the desktop hook path; its answer is returned.
      {"tab", "https://jobs.example/__desktop_hook__?action=native", false, false,
       DispatchCall{"tab", "web-3", "https://jobs.example/__desktop_hook__?action=native", true}},
      {"tab", "https://jobs.example/__desktop_hook__?action=hello", true, true,
       DispatchCall{"tab", "web-3", "https://jobs.example/__desktop_hook__?action=hello", true}},
      {"tab", "https://jobs.example/__profile_hook__?action=x", false, true, std::nullopt},
      {"tab", "https://jobs.example/__Desktop_hook__", false, true, std::nullopt},
      {"tab", "https://jobs.example/apply", false, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.handler) + " " + c.url);
    RecordingDispatchers local;
    local.answer = c.dispatcher_answer;
    FakeApp app;
    app.app->register_state(local.table());
    const platform::NavigationSender sender{"https://www.zorveljobs.com/", "https://www.zorveljobs.com/"};
    bool answer = std::string(c.handler) == "main"      ? on_main_navigation(app.app, c.url, sender)
                  : std::string(c.handler) == "profile" ? on_profile_navigation(app.app, c.url, sender)
                                                        : on_tab_navigation(app.app, "web-3", c.url, sender);
    EXPECT_EQ(answer, c.expected_answer);
    // No thread hop on this road: the dispatcher already ran, and nothing was queued.
    EXPECT_EQ(local.calls(), c.call ? std::vector<DispatchCall>{*c.call} : std::vector<DispatchCall>{});
    EXPECT_EQ(app.shell->pending(), 0u);
  }
}

// ---- script-callback delivery -----------------------------------------------------------------

TEST_F(BridgeTest, CallbacksReachOnlyWebViewsThatStillExist) {
  eval_in_main(fx.app, "window.__zorvelSetMaximized && window.__zorvelSetMaximized(false);");
  eval_in(fx.app, "web-3", "a();", "zorvel-fill");
  eval_in(fx.app, "web-9", "never();");  // no such tab
  ASSERT_TRUE(shell().close_webview("web-3"));
  eval_in(fx.app, "web-3", "closed();");
  shell().forget_webview("profile");
  eval_in(fx.app, "profile", "forgotten();");
  shell().fail(platform::fake::FakeOp::EvaluateScript, "queue full", 1);
  eval_in_main(fx.app, "lost();");  // dropped, no line, no crash
  auto evals = shell().evaluations();
  ASSERT_EQ(evals.size(), 2u);
  EXPECT_EQ(evals[0].label, "main");
  EXPECT_EQ(evals[0].script, "window.__zorvelSetMaximized && window.__zorvelSetMaximized(false);");
  EXPECT_EQ(evals[1].label, "web-3");
  EXPECT_EQ(evals[1].world, "zorvel-fill");
}

TEST(ScriptDelivery, NothingIsSentWithoutWindowMain) {
  FakeApp fx;
  WindowSpec other;
  other.label = "other";
  other.webview.label = "main";
  ASSERT_TRUE(fx.shell->build_window(other));
  eval_in_main(fx.app, "x();");
  EXPECT_TRUE(fx.shell->evaluations().empty());
}

TEST_F(BridgeTest, CallbacksFromWorkersAreDeliveredOnTheUiThread) {
  std::thread([app = fx.app] {
    eval_in(app, "web-3", "late();");
    eval_in_main(app, "push();");
  }).join();
  EXPECT_TRUE(shell().evaluations().empty());
  ASSERT_TRUE(shell().close_webview("web-3"));  // the tab closes before the UI thread gets there
  shell().run_pending();
  auto evals = shell().evaluations();
  ASSERT_EQ(evals.size(), 1u);
  EXPECT_EQ(evals[0].label, "main");
  EXPECT_EQ(evals[0].script, "push();");
}

TEST_F(BridgeTest, PostUiTaskRunsFromTheQueueOnTheUiThread) {
  std::thread::id ran_on;
  bool ran = false;
  EXPECT_TRUE(post_ui_task(fx.app, [&](const platform::AppHandle& app) {
    ran = true;
    ran_on = std::this_thread::get_id();
    EXPECT_EQ(app, fx.app);
  }));
  ASSERT_EQ(shell().pending(), 1u);
  EXPECT_FALSE(ran);
  shell().run_pending();
  EXPECT_TRUE(ran);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

// A page asking for a flood of openings cannot make the client queue a web view for each at once:
// beyond the bound the requests are dropped until the waiting ones have run.
TEST_F(BridgeTest, PostUiTaskKeepsABoundOnWaitingTasks) {
  std::atomic<int> ran{0};
  size_t taken = 0;
  for (size_t i = 0; i < kMaxPendingUiTasks + 20; ++i) {
    taken += post_ui_task(fx.app, [&](const platform::AppHandle&) { ++ran; });
  }
  EXPECT_EQ(taken, kMaxPendingUiTasks);
  EXPECT_EQ(shell().pending(), kMaxPendingUiTasks);
  shell().run_pending();
  EXPECT_EQ(ran, static_cast<int>(kMaxPendingUiTasks));
  post_ui_task(fx.app, [&](const platform::AppHandle&) { ++ran; });  // the slots are free again
  run_hooks(1);
  EXPECT_EQ(ran, static_cast<int>(kMaxPendingUiTasks) + 1);
}

// A task the loop drops unrun (it has ended) gives its slot back too.
TEST_F(BridgeTest, DroppedTasksGiveTheirSlotsBack) {
  shell().fail(platform::fake::FakeOp::Post, "loop gone", static_cast<int>(kMaxPendingUiTasks) + 1);
  for (size_t i = 0; i <= kMaxPendingUiTasks; ++i)
    EXPECT_FALSE(post_ui_task(fx.app, [](const platform::AppHandle&) {}));
  bool ran = false;
  EXPECT_TRUE(post_ui_task(fx.app, [&](const platform::AppHandle&) { ran = true; }));
  shell().run_pending();
  EXPECT_TRUE(ran);
}

TEST_F(BridgeTest, UiOnlyFunctionsRefuseOtherThreadsByName) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<void(const platform::AppHandle&)> call;
  } cases[] = {
      {"post_ui_task", [](const platform::AppHandle& app) { post_ui_task(app, [](const platform::AppHandle&) {}); }},
      {"install_frame_hook",
       [](const platform::AppHandle& app) { install_frame_hook(app, "main", HookVariant::Main); }},
      {"on_main_navigation", [](const platform::AppHandle& app) { on_main_navigation(app, kServiceHook, {}); }},
      {"on_tab_navigation", [](const platform::AppHandle& app) { on_tab_navigation(app, "web-3", kServiceHook, {}); }},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(std::thread([&] { c.call(fx.app); }).join(), ::testing::ExitedWithCode(101),
                std::string(c.name) + " called off the UI thread");
  }
}

}  // namespace
}  // namespace zorvel::shell
