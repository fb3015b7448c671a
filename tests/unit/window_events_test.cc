// Window events of "main": what each resize, focus change and close request pushes to the strip and
// does to the window, including the held-back first close and its delayed exit.
#include "shell/window_events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "shell/dispatch.h"
#include "support/tabs_world.h"

namespace zorvel::shell {
namespace {

using namespace std::chrono_literals;
using testing::TabsWorld;

// Whole scripts, because the tests compare pushes as complete strings. The guard before && makes a
// script do nothing in a page that has not defined the function.
const std::string kSetFullscreenTrue = "window.__zorvelSetFullscreen && window.__zorvelSetFullscreen(true);";
const std::string kSetFullscreenFalse = "window.__zorvelSetFullscreen && window.__zorvelSetFullscreen(false);";
const std::string kSetMaximizedTrue = "window.__zorvelSetMaximized && window.__zorvelSetMaximized(true);";
const std::string kSetMaximizedFalse = "window.__zorvelSetMaximized && window.__zorvelSetMaximized(false);";

// Strip pushes only: the tab-list pushes of the layout are not what these tests look at.
std::vector<std::string> window_pushes(const TabsWorld& w) {
  std::vector<std::string> out;
  for (const auto& s : w.scripts("main")) {
    // What is left keeps the order it was sent in, so comparing the result checks order as well as
    // content.
    if (s.find("__zorvelSetTabs") == std::string::npos) out.push_back(s);
  }
  return out;
}

// Matches a whole entry of the fake's call log, so the argument is spelled as the fake records it,
// such as "hide_window(main)".
int count_calls(const TabsWorld& w, const std::string& call) {
  int n = 0;
  for (const auto& c : w.fake->calls()) n += c == call;
  return n;
}

struct ResizeCase {
  // Becomes part of the test's name in gtest, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  // FULLSCREEN before the resize. The handler's choice of push depends on whether the window's
  // answer differs from it.
  bool flag_before;
  std::optional<bool> fullscreen_answer;  // none: the query fails
  bool maximized;
  std::vector<std::string> pushes;
  bool flag_after;
};
// gtest finds this by argument lookup and prints the case's name in its messages instead of the
// struct's raw bytes.
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class ResizeTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeTest, PushesFullscreenChangeOrMaximisedStateAndRelaysOut) {
  const auto& c = GetParam();
  TabsWorld w;
  // The flag lives outside the world object, so each case sets it, true or false, before the
  // resize is raised.
  FULLSCREEN = c.flag_before;
  if (c.fullscreen_answer) {
    w.fake->set_fullscreen_state("main", *c.fullscreen_answer);
  } else {
    w.fake->fail(platform::fake::FakeOp::IsWindowFullscreen, "no answer");
  }
  w.fake->set_maximized_state("main", c.maximized);

  w.fake->raise_resized("main", {1000, 700});

  // Compared in full: a fullscreen change must push that change alone, without a maximised push
  // beside it.
  EXPECT_EQ(window_pushes(w), c.pushes);
  EXPECT_EQ(FULLSCREEN.load(), c.flag_after);
  // Either way the web views follow the new size.
  EXPECT_EQ(w.fake->webview("main")->size.width, 1000);
  EXPECT_EQ(w.fake->webview("main")->size.height, 700);
}

// When the answer differs from the flag, the fullscreen script is pushed and the flag follows;
// when they agree, the maximised state is pushed instead. LeavingFullscreen is also maximised, yet
// expects only the fullscreen script. A failed query counts as false: with the flag at true that
// is a change and clears it, with the flag at false it is a plain resize.
INSTANTIATE_TEST_SUITE_P(
    Resize, ResizeTest,
    ::testing::Values(ResizeCase{"EnteringFullscreen", false, true, false, {kSetFullscreenTrue}, true},
                      ResizeCase{"LeavingFullscreen", true, false, true, {kSetFullscreenFalse}, false},
                      ResizeCase{"PlainResize", false, false, false, {kSetMaximizedFalse}, false},
                      ResizeCase{"PlainResizeMaximised", false, false, true, {kSetMaximizedTrue}, false},
                      ResizeCase{"ResizeWhileFullscreen", true, true, false, {kSetMaximizedFalse}, true},
                      ResizeCase{"FailedQueryClearsFlag", true, std::nullopt, false, {kSetFullscreenFalse}, false},
                      ResizeCase{"FailedQueryWithoutFlag", false, std::nullopt, true, {kSetMaximizedTrue}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowEvents, FailedMaximisedQueryReadsFalse) {
  TabsWorld w;
  // The window really is maximised, so the false pushed below can only come from the failed query.
  w.fake->set_maximized_state("main", true);
  w.fake->fail(platform::fake::FakeOp::IsWindowMaximized, "no answer");
  w.fake->raise_resized("main", {1280, 840});
  EXPECT_EQ(window_pushes(w), std::vector<std::string>{kSetMaximizedFalse});
}

TEST(WindowEvents, FocusChangesTellTheStripWhetherTheWindowIsActive) {
  TabsWorld w;
  w.fake->raise_focus("main", false);
  w.fake->raise_focus("main", true);
  EXPECT_EQ(window_pushes(w),
            (std::vector<std::string>{"window.__zorvelSetWindowActive && window.__zorvelSetWindowActive(false);",
                                      "window.__zorvelSetWindowActive && window.__zorvelSetWindowActive(true);"}));
}

TEST(WindowEvents, PushesWithoutMainWebViewSendNothing) {
  TabsWorld w;
  // Close first, then forget: the same two steps, in the same order, that the close handling takes
  // for each view.
  ASSERT_TRUE(w.fake->close_webview("main"));
  w.fake->forget_webview("main");
  push_maximized(w.app);
  push_fullscreen(w.app);
  w.fake->raise_focus("main", true);
  EXPECT_TRUE(w.fake->evaluations().empty());
}

TEST(WindowEvents, OtherEventsAreIgnored) {
  TabsWorld w;
  for (auto kind : {platform::WindowEventKind::Moved, platform::WindowEventKind::Destroyed,
                    platform::WindowEventKind::ScaleFactorChanged, platform::WindowEventKind::Other}) {
    // Handed straight to the handler, with nothing but the kind set. Destroyed is among them: it
    // must not start the closing sequence, hence the check of CLOSING.
    platform::WindowEvent event;
    event.kind = kind;
    on_main_window_event(w.app, "main", event);
  }
  EXPECT_TRUE(w.fake->evaluations().empty());
  EXPECT_FALSE(CLOSING.load());
}

TEST(WindowEvents, FirstCloseIsHeldBackHidesClosesEveryViewAndExitsAfterOneAndAHalfSeconds) {
  TabsWorld w;
  // Two child views beside "main", so the close has three views to go through.
  ASSERT_TRUE(w.fake->add_child_webview("main", {.label = "web-0", .url = "https://a.test/"}, {0, 42}, {10, 10}));
  ASSERT_TRUE(w.fake->add_child_webview("main", {.label = "web-1", .url = "https://b.test/"}, {0, 42}, {10, 10}));

  EXPECT_TRUE(w.fake->raise_close_request("main"));  // held back
  EXPECT_TRUE(CLOSING.load());
  ASSERT_TRUE(w.fake->window("main"));
  EXPECT_TRUE(w.fake->window("main")->hidden);
  EXPECT_TRUE(w.fake->window_webviews("main").empty());
  for (const char* label : {"main", "web-0", "web-1"}) {
    EXPECT_EQ(count_calls(w, std::string("close_webview(") + label + ")"), 1) << label;
    EXPECT_EQ(count_calls(w, std::string("forget_webview(") + label + ")"), 1) << label;
  }

  // The exit is a timer on the shell, not a sleeping thread.
  EXPECT_EQ(w.fake->timers(), 1u);
  // A worker waiting out the delay on the application clock would be counted here.
  EXPECT_EQ(w.clock.sleepers(), 0);
  // 1499 ms plus 1 ms makes the 1500 ms delay, written out so that a changed delay fails here.
  // Advancing only makes the timer due; run_pending carries it out.
  w.fake->advance(1499ms);
  w.fake->run_pending();
  EXPECT_FALSE(w.fake->exit_code());
  w.fake->advance(1ms);
  EXPECT_FALSE(w.fake->exit_code()) << "due, but it runs from the queue";
  w.fake->run_pending();
  EXPECT_EQ(w.fake->exit_code(), 0);
}

TEST(WindowEvents, SecondCloseDuringTheDelayPasses) {
  TabsWorld w;
  EXPECT_TRUE(w.fake->raise_close_request("main"));
  // The first request has set CLOSING, which lets this one through. The single hide and single
  // timer below show that the closing steps are not run again.
  EXPECT_FALSE(w.fake->raise_close_request("main"));  // not held back: the window goes
  EXPECT_FALSE(w.fake->window("main"));
  EXPECT_EQ(count_calls(w, "hide_window(main)"), 1);
  EXPECT_EQ(w.fake->timers(), 1u);  // still one exit pending, not two
}

TEST(WindowEvents, AViewThatCannotBeClosedStaysRegisteredAndTheRestGoOn) {
  TabsWorld w;
  ASSERT_TRUE(w.fake->add_child_webview("main", {.label = "web-0", .url = "https://a.test/"}, {0, 42}, {10, 10}));
  w.fake->fail(platform::fake::FakeOp::CloseWebview, "busy", 1);  // the first view in order: "main"
  // Hiding fails as well; neither failure may keep the exit timer from being set, or the process
  // would stay without a way out.
  w.fake->fail(platform::fake::FakeOp::HideWindow, "no display", 1);
  EXPECT_TRUE(w.fake->raise_close_request("main"));
  // A view is forgotten only after its close succeeded, so "main" is still listed while "web-0" is
  // gone.
  EXPECT_EQ(w.fake->window_webviews("main"), std::vector<std::string>{"main"});
  EXPECT_EQ(count_calls(w, "forget_webview(main)"), 0);
  EXPECT_EQ(count_calls(w, "forget_webview(web-0)"), 1);
  EXPECT_EQ(w.fake->timers(), 1u);
}

// Several "win-close" while the UI thread is busy: the window sees one close request, held back; the
// exit stays a single timer and the window is only hidden.
TEST(WindowEvents, RepeatedWinCloseClosesOnce) {
  TabsWorld w;
  int close_requests = 0;
  // Counts close requests and passes every event on to the real handler. The application owns the
  // shell that keeps this handler, so a strong handle here would form a cycle and neither would be
  // released.
  w.fake->set_window_event_handler(
      [&, weak = std::weak_ptr<platform::App>(w.app)](const std::string& window, platform::WindowEvent& event) {
        if (event.kind == platform::WindowEventKind::CloseRequested) ++close_requests;
        if (auto live = weak.lock()) on_main_window_event(live, window, event);
      });
  auto hook = base::parse_url(std::string(testing::kService) + "/__desktop_hook__?action=win-close");
  ASSERT_TRUE(hook);
  const HookSender from_service{testing::kService, std::string(testing::kService) + "/"};
  // All five arrive before the queue runs and must become one request: a second one would pass, as
  // in the test above, and take the window away before the delay is over.
  for (int i = 0; i < 5; ++i) dispatch_desktop_hook(w.app, *hook, from_service);
  EXPECT_EQ(close_requests, 0) << "raised from the queue, not inside the hook";
  w.fake->run_pending();
  EXPECT_EQ(close_requests, 1);
  ASSERT_TRUE(w.fake->window("main"));
  EXPECT_TRUE(w.fake->window("main")->hidden);
  EXPECT_EQ(w.fake->timers(), 1u);
  w.fake->advance(kExitDelay);
  w.fake->run_pending();
  EXPECT_EQ(w.fake->exit_code(), 0);
}

}  // namespace
}  // namespace zorvel::shell
