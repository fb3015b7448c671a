// The WebKitGTK shell against real web views under Xvfb, with pages from a stand-in server.
#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "base/fs.h"
#include "support/gui_harness.h"

namespace zorvel::testing {
namespace {

using platform::InitScript;
using platform::LogicalPosition;
using platform::LogicalSize;
using platform::PhysicalPosition;
using platform::PhysicalSize;
using platform::WindowEvent;
using platform::WindowEventKind;

// A function expression left uncalled; the caller adds the argument list. The frame is hung on the
// root element because a script in the head can run before there is a body, and an iframe with
// display none still loads its address.
const char* kAddFrame =
    "(function(src){var f=document.createElement('iframe');f.style.display='none';f.src=src;"
    "document.documentElement.appendChild(f);})";

// For "/x" the result ends in })('/x');, a complete call. The address goes between single quotes
// unescaped, so it must hold no single quote or backslash.
std::string add_frame(const std::string& src) { return std::string(kAddFrame) + "('" + src + "');"; }

// ---- window -------------------------------------------------------------------------------------------

TEST_F(GuiTest, WindowIsFramelessCentredAt1280x840WithItsBackground) {
  std::vector<std::string> resized;
  // The handler may change the event, which is why it comes by non-const reference; here it only
  // notes each size as text, so "main 1280x840" can be waited for and later counted.
  shell->set_window_event_handler([&](const std::string& window, WindowEvent& event) {
    if (event.kind == WindowEventKind::Resized) {
      rec.add("resized", window + " " + std::to_string(event.size.width) + "x" + std::to_string(event.size.height));
    }
  });
  // No start page: the web view shows its background colour.
  auto result = drive(
      [&] { return shell->build_window(main_window("about:blank")); },
      [&] {
        EXPECT_TRUE(eventually([&] { return rec.has("resized", "main 1280x840"); }));
        // Position, then size, as the X server sees them. The numbers fit a centred window on a
        // 1920 by 1080 screen: (1920 - 1280) / 2 = 320 and (1080 - 840) / 2 = 120. The pixel
        // checks in this file rely on the same origin.
        auto geometry = x_window_geometry("zorvel-gtk-test");
        EXPECT_EQ(geometry, (std::vector<int>{320, 120, 1280, 840}));
        std::string hints = run_capture({"xprop", "-name", "zorvel-gtk-test", "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS"});
        // In the Motif hints the first value says which fields count, and 0x2 marks the
        // decorations field. The third value is that field, and 0 asks the window manager for no
        // frame.
        EXPECT_NE(hints.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0"), std::string::npos) << hints;
        EXPECT_NE(hints.find("minimum size: 960 by 640"), std::string::npos) << hints;
        // The point is the middle of the window, 960,540 on the screen. It is polled because the
        // window can be mapped before the web view has painted.
        EXPECT_TRUE(eventually([] { return screen_pixel(320 + 640, 120 + 420) == "#F5F5F7"; }))
            << screen_pixel(960, 540);

        ui([&] {
          EXPECT_TRUE(shell->has_window("main"));
          EXPECT_EQ(shell->window_webviews("main"), std::vector<std::string>{"main"});
          // The fallback given to value_or here and below differs from the expected value, so a
          // getter that returns an error fails the check instead of passing by luck. Keep it so
          // when adding checks, as with value_or(true) where false is expected.
          EXPECT_EQ(shell->window_scale_factor("main").value_or(0), 1.0);
          EXPECT_EQ(shell->window_inner_size("main").value_or(PhysicalSize{}), (PhysicalSize{1280, 840}));
          EXPECT_EQ(shell->webview_size("main").value_or(PhysicalSize{}), (PhysicalSize{1280, 840}));
          EXPECT_EQ(shell->is_window_maximized("main").value_or(true), false);
          EXPECT_EQ(shell->is_window_fullscreen("main").value_or(true), false);
          EXPECT_FALSE(shell->window_inner_size("nope").has_value());
          EXPECT_FALSE(shell->build_window(main_window("")).has_value()) << "a second window of the same label";
        });
      });
  ASSERT_TRUE(result.has_value()) << result.error();
  // Counted after the loop has ended, when no further event can come in. Inside the steps a late
  // duplicate could still be on its way.
  EXPECT_EQ(rec.count("resized", "main 1280x840"), 1u) << "identical sizes are raised once";
}

TEST_F(GuiTest, FirstCloseHeldBackSecondDestroysTheWindowAndEndsTheLoop) {
  std::atomic<int> closes{0};
  shell->set_window_event_handler([&](const std::string& window, WindowEvent& event) {
    if (event.kind == WindowEventKind::CloseRequested) {
      // The counter is read before it goes up: the first request sees 0 and is held back, the
      // second sees 1 and goes through.
      if (closes++ == 0) event.prevent_close();
      rec.add("close", window);
    }
    if (event.kind == WindowEventKind::Destroyed) rec.add("destroyed", window);
  });
  std::thread driver;
  // This test calls run() itself instead of using drive(), because what it checks is that the loop
  // ends on its own once the last window is gone. run() keeps this thread until then, so the steps
  // need a thread of their own, started only after the window has been built.
  auto result = shell->run([&]() -> Result<void> {
    if (auto built = shell->build_window(main_window("")); !built) return built;
    driver = std::thread([&] {
      ui([&] { EXPECT_TRUE(shell->close_window("main").has_value()); });
      // The request is raised later than the close_window() call, so its arrival has to be awaited
      // before the next step can tell that the window outlived it.
      EXPECT_TRUE(eventually([&] { return closes == 1; }));
      ui([&] {
        EXPECT_TRUE(shell->has_window("main")) << "the first close was held back";
        // The window is hidden before the second close, so the test also covers closing a window
        // that is not on screen.
        EXPECT_TRUE(shell->hide_window("main").has_value());
        EXPECT_TRUE(shell->close_window("main").has_value());
      });
      // The second close is not held back: the window goes and, with no window left, the loop ends.
    });
    return {};
  });
  driver.join();
  ASSERT_TRUE(result.has_value()) << result.error();
  // The test makes no exit_app() call, so 0 is the code of a loop that ended because its last
  // window went.
  EXPECT_EQ(*result, 0);
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(rec.has("destroyed", "main"));
  EXPECT_FALSE(shell->has_window("main"));
}

// Close requests made while one still waits join it: the window sees one, whatever number of calls.
// (Each call used to leave an idle bound to the widget; the ones after the window was destroyed ran
// on freed memory.)
TEST_F(GuiTest, RepeatedCloseRequestsRaiseOneCloseRequest) {
  std::atomic<int> closes{0};
  shell->set_window_event_handler([&](const std::string&, WindowEvent& event) {
    if (event.kind == WindowEventKind::CloseRequested) {
      // As in the test above, only the first request is held back, which leaves the window alive
      // for the second round of calls.
      if (closes++ == 0) event.prevent_close();
    }
  });
  auto result = drive([&] { return shell->build_window(main_window("")); },
                      [&] {
                        ui([&] {
                          // All five calls are made inside one UI task. The queue cannot move on
                          // until that task returns, so they are certain to overlap, and the
                          // counter must still be 0 at its end.
                          for (int i = 0; i < 5; ++i) EXPECT_TRUE(shell->close_window("main").has_value());
                          EXPECT_EQ(closes.load(), 0) << "raised from the queue";
                        });
                        ui([] {});  // the queued request has run by now
                        EXPECT_TRUE(eventually([&] { return closes.load() >= 1; }));
                        // One more trip through the queue gives a surplus request the chance to
                        // run. Without it the count of 1 could be read before a second request had
                        // been raised.
                        ui([] {});
                        EXPECT_EQ(closes.load(), 1);
                        ui([&] {
                          EXPECT_TRUE(shell->has_window("main"));
                          // After the held-back one, a new request goes through: the window goes.
                          EXPECT_TRUE(shell->close_window("main").has_value());
                          // The second call joins the first again, so the total goes from 1 to 2
                          // and not to 3.
                          EXPECT_TRUE(shell->close_window("main").has_value());
                        });
                        // This request is not held back, so the window goes soon after the count
                        // reaches 2. Nothing that needs the window may follow this line.
                        EXPECT_TRUE(eventually([&] { return closes.load() == 2; }));
                      });
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(closes.load(), 2);
  EXPECT_FALSE(shell->has_window("main"));
}

TEST_F(GuiTest, WindowIconsAreSetFromPngs) {
  auto spec = main_window("");
  // Binary mode keeps the PNG bytes as they are. A file that cannot be opened gives an empty
  // string and no error, hence the check for emptiness after the list is filled.
  auto read = [](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  // The third entry is no image on purpose: building the window must still succeed, and the two
  // good icons must still be set.
  spec.icons = {read(std::string(ZORVEL_SOURCE_DIR) + "/assets/icons/16x16.png"),
                read(std::string(ZORVEL_SOURCE_DIR) + "/assets/icons/32x32.png"), "not a png"};
  ASSERT_FALSE(spec.icons[0].empty());
  auto result = drive([&] { return shell->build_window(spec); },
                      [&] {
                        std::string icon;
                        // xprop prints a line such as "Icon (16 x 16)" for each picture in the
                        // property. Both sizes must be there in the same reading. The text is kept
                        // outside the lambda so that a failure can show what was last read.
                        EXPECT_TRUE(eventually([&] {
                          icon = run_capture({"xprop", "-name", "zorvel-gtk-test", "_NET_WM_ICON"});
                          return icon.find("Icon (16 x 16)") != std::string::npos &&
                                 icon.find("Icon (32 x 32)") != std::string::npos;
                        })) << icon.substr(0, 200);
                      });
  ASSERT_TRUE(result.has_value()) << result.error();
}

TEST_F(GuiTest, RunReturnsTheSetupErrorOrTheExitCode) {
  // An error from the setup callback comes back as the result of run(), with its text unchanged.
  auto failed = shell->run([]() -> Result<void> { return fail("no window today"); });
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "no window today");

  // The run above has used up the fixture's shell, so the second half works on a new one, put in
  // the fixture's place because the thread below reaches it through this.
  auto made = platform::gtk::make_gtk_shell();
  ASSERT_TRUE(made.has_value());
  shell = std::move(*made);
  // exit_app from another thread, while the loop runs; the first code given stands. The thread is
  // joined before the shell can go: the second exit_app may still be running when run() returns.
  std::thread stopper;
  auto code = shell->run([&]() -> Result<void> {
    stopper = std::thread([this] {
      shell->exit_app(7);
      shell->exit_app(9);
    });
    return {};
  });
  stopper.join();
  ASSERT_TRUE(code.has_value());
  // 7 was given first and 9 after it from the same thread, so a result of 9 would mean that a
  // later call overwrote the code.
  EXPECT_EQ(*code, 7);
  // The return value is how a caller on another thread learns that its task will not run.
  EXPECT_FALSE(shell->post([] {})) << "no tasks once the loop has ended";
}

// ---- UI queue and script evaluation -------------------------------------------------------------------

TEST_F(GuiTest, PostRunsOnTheUiThreadAndNeverInline) {
  // With an empty setup no window is built, so this test covers the queue alone. The steps run on
  // a thread other than the UI thread, as the first check shows.
  auto result = drive({}, [&] {
    EXPECT_FALSE(shell->on_ui_thread());
    std::promise<bool> on_ui;
    // An ASSERT inside a lambda returns from that lambda only. Here it ends the steps, and inside
    // a ui() task it would end just that task while the steps went on.
    ASSERT_TRUE(shell->post([&] { on_ui.set_value(shell->on_ui_thread()); }));
    auto ran = on_ui.get_future();
    // The wait has a limit, so a task that never runs makes the test fail instead of hanging it.
    ASSERT_EQ(ran.wait_for(kConditionBound), std::future_status::ready);
    EXPECT_TRUE(ran.get());

    std::atomic<bool> inner_ran{false};
    // Posting from the UI thread itself is the case where running the task at once would be
    // easiest. The flag is read in the same task, right after the post, so it can be true only if
    // the inner task ran inside post().
    bool ran_inline = ui([&] {
      EXPECT_TRUE(shell->on_ui_thread());
      shell->post([&] { inner_ran = true; });
      return inner_ran.load();
    });
    EXPECT_FALSE(ran_inline);
    EXPECT_TRUE(eventually([&] { return inner_ran.load(); }));

    // Tasks posted from one thread run in order.
    std::vector<int> order;
    // The index is captured by value because the loop moves on before the task runs. The vector
    // needs no lock: only the UI thread appends to it, and this thread reads it after the empty
    // task behind the fifty has finished.
    for (int i = 0; i < 50; ++i) shell->post([&order, i] { order.push_back(i); });
    ui([] {});
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
  });
  ASSERT_TRUE(result.has_value()) << result.error();
}

TEST_F(GuiTest, TimersRunOnTheUiThreadAfterTheirDelayEarliestFirst) {
  auto result = drive({}, [&] {
    std::mutex mu;
    std::vector<std::string> order;
    auto note = [&](std::string what) {
      // The label is copied into the returned closure because the parameter is gone once note()
      // returns. The lock and the list are held by reference, so they must outlive the timers,
      // which the wait for three entries below takes care of.
      return [&, what] {
        std::lock_guard lock(mu);
        order.push_back(what + (shell->on_ui_thread() ? "" : " off the UI thread"));
      };
    };
    // The clock is read before the timer is asked for, so the measured time includes the cost of
    // the call and cannot come out shorter than the real delay.
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int64_t> late_ms{-1};
    // The longest timer is set first, so order of posting and order of firing differ. The elapsed
    // time is stored before the entry is added, so whoever sees three entries also sees the time.
    // The starting -1 would fail the lower bound if the timer never ran.
    ASSERT_TRUE(shell->post_after(300ms, [&, start, n = note("300")] {
      late_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      n();
    }));
    ASSERT_TRUE(shell->post_after(100ms, note("100")));
    bool ran_inline = ui([&] {
      // A delay of 0 asked for on the UI thread must still wait for the queue: the list is looked
      // at within the same task and has to be empty.
      shell->post_after(0ms, note("0"));
      std::lock_guard lock(mu);
      return !order.empty();
    });
    EXPECT_FALSE(ran_inline);
    EXPECT_TRUE(eventually([&] {
      std::lock_guard lock(mu);
      return order.size() == 3;
    }));
    std::lock_guard lock(mu);
    EXPECT_EQ(order, (std::vector<std::string>{"0", "100", "300"}));
    // The cast cuts off fractions, so 299.9 ms would read as 299 and fail.
    EXPECT_GE(late_ms.load(), 300);  // never early
  });
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_FALSE(shell->post_after(10ms, [] {})) << "no timers once the loop has ended";
}

TEST_F(GuiTest, EvaluateFromAWorkerThreadReachesTheViewByLabel) {
  server.page("/title.html", "<!doctype html><title>first</title><p>x</p>");
  auto result = drive([&] { return shell->build_window(main_window(server.url("/title.html"))); },
                      [&] {
                        // The rest of the steps need a loaded page to run scripts in, so a failure
                        // here ends them.
                        ASSERT_TRUE(saw_title("first"));
                        EXPECT_TRUE(eval_until_title("document.title='from-worker'", "from-worker"));
                        // Scripts from several threads, each thread's in order: the last one of this thread wins.
                        std::thread other([&] { shell->evaluate_script("main", "document.title='other-thread'"); });
                        // Joined before this thread sends anything more. The order is then fixed,
                        // and the title of the other thread cannot land after n19.
                        other.join();
                        EXPECT_TRUE(saw_title("other-thread"));
                        for (int i = 0; i < 20; ++i)
                          shell->evaluate_script("main", "document.title='n" + std::to_string(i) + "'");
                        EXPECT_TRUE(saw_title("n19"));
                        auto titles = rec.all("title");
                        // Waiting for n19 shows only that it came at some time. Being the last one
                        // recorded shows that none of the scripts sent before it ran after it.
                        EXPECT_EQ(titles.back(), "n19");
                        // A label that does not exist: queued from a worker and dropped; refused on the UI thread.
                        EXPECT_TRUE(shell->evaluate_script("gone", "document.title='x'").has_value());
                        ui([&] { EXPECT_FALSE(shell->evaluate_script("gone", "1").has_value()); });
                        ui([&] { EXPECT_EQ(shell->webview_url("main").value_or(""), server.url("/title.html")); });
                      });
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(rec.has("load", server.url("/title.html")));
}

TEST_F(GuiTest, InitScriptsRunInOrderInTheirWorldsAndFrames) {
  // The title is set twice. The head script reports what exists before any other page code runs;
  // the onload handler reports after the child frame has loaded, since a window's load event waits
  // for its iframes. By then the child's scripts have left their marks on the top window.
  server.page("/worlds.html",
              "<!doctype html><html><head><script>document.title='start:'+typeof window.__worldSecret+':'+"
              "window.__order;</script></head><body><iframe src='/child.html'></iframe><script>"
              "window.onload=function(){document.title='loaded:'+(window.__framesSeen||0)+':'+"
              "(window.__topOnlyLeak||0)+':'+typeof window.__worldSecret;};</script></body></html>");
  server.page("/child.html", "<!doctype html><p>child</p>");
  // Each entry is the source, the name of its script world (empty for the page's own) and whether
  // it runs in all frames. The third counts itself on the top window only from a child, giving 1.
  // The fourth would set the leak mark if it ran in a child, so it stays 0; its order value is
  // "p2" only if the first script ran before it.
  std::vector<InitScript> scripts = {
      {"window.__pageFlag='p';", "", false},
      {"window.__worldSecret='s';", "zorvel-test-world", false},
      {"if(window!==top){top.__framesSeen=(top.__framesSeen||0)+1;}", "", true},
      {"if(window!==top){top.__topOnlyLeak=1;} window.__order=window.__pageFlag+'2';", "", false},
  };
  auto result =
      drive([&] { return shell->build_window(main_window(server.url("/worlds.html"), scripts)); },
            [&] {
              // The page's first script already sees the page-world scripts (in order), never the world's global.
              EXPECT_TRUE(saw_title("start:undefined:p2"));
              // The all-frames script ran in the child frame; the top-only one did not.
              EXPECT_TRUE(saw_title("loaded:1:0:undefined"));
              // The check runs inside the named world: it sees its own secret but not the page's
              // flag, so the separation holds both ways. It can report through the title because
              // script worlds share one document while having separate globals.
              EXPECT_TRUE(eval_until_title("document.title='world:'+window.__worldSecret+':'+typeof window.__pageFlag",
                                           "world:s:undefined", "zorvel-test-world"));
              EXPECT_TRUE(eval_until_title("document.title='page:'+typeof window.__worldSecret", "page:undefined"));
            });
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(rec.all("load"), std::vector<std::string>{server.url("/worlds.html")})
      << "the child frame's load is not reported";
}

// ---- hook navigations ---------------------------------------------------------------------------------

TEST_F(GuiTest, SubFrameHooksAreCancelledAndReachTheFrameHandlers) {
  server.page("/hooks.html", "<!doctype html><title>hooks</title><p>hooks</p>");
  // The hook address shows up only as the target of the redirect, so a check made on the first
  // address alone would miss it.
  server.route("/redirect-to-hook", {302, "text/plain", "", {{"Location", "/__desktop_hook__?action=redirected"}}});
  server.page("/__desktop_hook__/", "<!doctype html><p>a trailing slash is no hook</p>");
  // Answers false for action=deny alone; the other hooks are let through to the frame handler,
  // which cancels them.
  auto allow = [](const std::string& url) { return url.find("action=deny") == std::string::npos; };

  struct Case {
    const char* name;
    std::string script;
    std::string delivered;  // URI the frame handler must get; "" when none
    std::string reaches;    // request target the server must get; "" when none
  };
  // In the first case the fragment must arrive with its percent escape untouched. In the redirect
  // case the first request goes out and the hook it leads to does not. In the last case the path
  // has one slash more, so it is an ordinary load that must reach the server.
  std::vector<Case> cases = {
      {"hook with a fragment", add_frame("/__desktop_hook__?action=hello#t=secret%20text"),
       server.url("/__desktop_hook__?action=hello#t=secret%20text"), ""},
      {"profile hook path", add_frame("/__profile_hook__?action=settings-get"),
       server.url("/__profile_hook__?action=settings-get"), ""},
      {"redirect to a hook", add_frame("/redirect-to-hook"), server.url("/__desktop_hook__?action=redirected"),
       "/redirect-to-hook"},
      {"trailing slash is no hook", add_frame("/__desktop_hook__/?action=slash"), "",
       "/__desktop_hook__/?action=slash"},
  };
  auto result = drive(
      [&] {
        auto spec = main_window(server.url("/hooks.html"), {}, allow);
        if (auto built = shell->build_window(spec); !built) return built;
        // The frame handler is added during setup, as soon as the view exists and before the steps
        // send their first hook.
        return shell->with_native_webview("main", [&](platform::NativeWebView& native) {
          auto added = native.add_frame_navigation_handler([&](platform::FrameNavigation& navigation) {
            EXPECT_TRUE(shell->on_ui_thread());
            // The navigation is cancelled before its URI is read, so the URI has to remain
            // readable after cancel().
            EXPECT_TRUE(navigation.cancel().has_value());
            rec.add("frame-hook", navigation.uri().value_or("?"));
          });
          EXPECT_TRUE(added.has_value());
        });
      },
      [&] {
        ASSERT_TRUE(saw_title("hooks"));
        for (const auto& c : cases) {
          SCOPED_TRACE(c.name);
          ASSERT_TRUE(shell->evaluate_script("main", c.script).has_value());
          // Only an arrival can be waited for. An empty field means that nothing should arrive,
          // and for the slash case that is checked against the full list once the loop has ended.
          if (!c.delivered.empty()) {
            EXPECT_TRUE(eventually([&] { return rec.has("frame-hook", c.delivered); }));
          }
          if (!c.reaches.empty()) {
            EXPECT_TRUE(eventually([&] { return server.received(c.reaches); }));
          }
        }
        // Refused by the navigation handler: cancelled there, never reported as a frame hook. A fetch of
        // a hook path is no frame navigation: stopped, and not reported either.
        shell->evaluate_script("main", add_frame("/__desktop_hook__?action=deny"));
        shell->evaluate_script("main", "fetch('/__desktop_hook__?action=fetch').catch(function(){});");
        EXPECT_TRUE(eventually([&] { return rec.has("navigation", server.url("/__desktop_hook__?action=deny")); }));
        shell->evaluate_script("main", add_frame("/__desktop_hook__?action=last"));
        // The last hook, sent after the others, is seen: each one before it has been decided.
        EXPECT_TRUE(eventually([&] { return rec.has("frame-hook", server.url("/__desktop_hook__?action=last")); }));
        ui([&] { EXPECT_EQ(shell->webview_url("main").value_or(""), server.url("/hooks.html")); });
      });
  ASSERT_TRUE(result.has_value()) << result.error();
  // The question mark matters: the slash case did go out as /__desktop_hook__/?action=slash, which
  // must not count as a hook request.
  EXPECT_FALSE(server.received("/__desktop_hook__?")) << "a hook request went out";
  EXPECT_FALSE(server.received("/__profile_hook__"));
  auto hooks = rec.all("frame-hook");
  // The frame handler must have seen none of three addresses: the refused hook, the fetch and the
  // path with the slash. The list is complete here because the loop has ended.
  EXPECT_EQ(std::count_if(hooks.begin(), hooks.end(), [](auto& h) { return h.find("deny") != h.npos; }), 0);
  EXPECT_EQ(std::count_if(hooks.begin(), hooks.end(), [](auto& h) { return h.find("fetch") != h.npos; }), 0);
  EXPECT_EQ(std::count_if(hooks.begin(), hooks.end(), [](auto& h) { return h.find("slash") != h.npos; }), 0);
  EXPECT_TRUE(rec.has("navigation", server.url("/__desktop_hook__?action=hello#t=secret%20text")))
      << "the navigation handler is asked for every hook navigation";
}

// Each navigation names the document that asked for it, taken when WebKit asked: the page's own hook
// frame, a hook frame made by a foreign frame inside the page (on the page's own origin all the same),
// and the page's top-level hook. The frame road carries the same sender.
TEST_F(GuiTest, NavigationsCarryTheDocumentThatSentThem) {
  // A second server listens on another port, and a different port is enough to make it a different
  // origin.
  HttpServer foreign;
  const std::string own_hook = server.url("/__desktop_hook__?action=own");
  const std::string forged = server.url("/__desktop_hook__?action=forged");
  const std::string top_hook = server.url("/__desktop_hook__?action=top");
  // The foreign document creates a frame whose address is on the page's own origin. The address
  // alone therefore cannot tell this hook from the page's own; only the sender can.
  foreign.page("/frame.html", "<!doctype html><script>" + std::string(kAddFrame) + "('" + forged + "');</script>");
  server.page("/senders.html",
              "<!doctype html><title>senders</title><iframe src='" + foreign.url("/frame.html") + "'></iframe>");
  auto result = drive(
      [&] {
        // Hooks go on to the extension (the frame road), except the top-level one, which stays.
        auto allow = [&](const std::string& url) { return url != top_hook; };
        if (auto built = shell->build_window(main_window(server.url("/senders.html"), {}, allow)); !built) return built;
        return shell->with_native_webview("main", [&](platform::NativeWebView& native) {
          native.add_frame_navigation_handler([&](platform::FrameNavigation& n) {
            auto sender = n.sender();
            rec.add("frame-sender",
                    n.uri().value_or("?") + " referrer=" + sender.referrer + " document=" + sender.document);
          });
        });
      },
      [&] {
        ASSERT_TRUE(saw_title("senders"));
        shell->evaluate_script("main", add_frame("/__desktop_hook__?action=own"));
        // Two are expected, one from the page and one from the foreign frame. Both must be in
        // before the top-level step, so that each was sent while the first page was shown.
        EXPECT_TRUE(eventually([&] { return rec.all("frame-sender").size() == 2; })) << rec.all("frame-sender").size();
        shell->evaluate_script("main", "location.href='" + top_hook + "';");
        EXPECT_TRUE(eventually([&] { return rec.has("navigation", top_hook); }));
      });
  ASSERT_TRUE(result.has_value()) << result.error();
  const std::string page = server.url("/senders.html");
  // The forged rows are the ones to watch. By the default referrer policy a cross-origin request
  // carries only the origin, so the referrer is the foreign root without /frame.html, while the
  // document is still the top page. The top-level hook has no frame-sender row because it is not a
  // frame navigation.
  for (const auto& [channel, expected] : std::vector<std::pair<std::string, std::string>>{
           {"sender", own_hook + " referrer=" + page + " document=" + page},
           {"sender", forged + " referrer=" + foreign.url("/") + " document=" + page},
           {"sender", top_hook + " referrer=" + page + " document=" + page},
           {"frame-sender", own_hook + " referrer=" + page + " document=" + page},
           {"frame-sender", forged + " referrer=" + foreign.url("/") + " document=" + page},
       }) {
    EXPECT_TRUE(rec.has(channel, expected)) << expected << "\n" << ::testing::PrintToString(rec.all(channel));
  }
}

TEST_F(GuiTest, TopLevelHookProceedsOrStaysAsTheHandlerAnswers) {
  HttpServer foreign;
  foreign.page("/__desktop_hook__", "<!doctype html><title>foreign-hook</title>");
  server.page("/start.html", "<!doctype html><title>start</title>");
  // The own origin's hooks are refused, like the client's main page does with service-host hooks.
  auto allow = [&](const std::string& url) { return url.rfind(server.url("/__desktop_hook__"), 0) != 0; };
  auto result = drive(
      [&] {
        if (auto built = shell->build_window(main_window(server.url("/start.html"), {}, allow)); !built) return built;
        return shell->with_native_webview("main", [&](platform::NativeWebView& native) {
          native.add_frame_navigation_handler([&](platform::FrameNavigation& n) { rec.add("frame-hook", *n.uri()); });
        });
      },
      [&] {
        ASSERT_TRUE(saw_title("start"));
        // Same origin, answered false: cancelled, the page stays and nothing is sent.
        std::string own_hook = server.url("/__desktop_hook__?action=win-close");
        shell->evaluate_script("main", "location.href='" + own_hook + "';");
        // The handler is asked before the navigation is decided, so this shows that the hook was
        // seen, not yet that it was stopped. The fetch below settles that.
        EXPECT_TRUE(eventually([&] { return rec.has("navigation", own_hook); }));
        // A request the page sends after the hook reaches the server: a load of the hook, had it been
        // let through, would have gone out before it.
        shell->evaluate_script("main", "fetch('/after-own-hook').catch(function(){});");
        EXPECT_TRUE(eventually([&] { return server.received("/after-own-hook"); }));
        ui([&] { EXPECT_EQ(shell->webview_url("main").value_or(""), server.url("/start.html")); });
        EXPECT_FALSE(server.received("/__desktop_hook__"));

        // A foreign origin, answered true: an ordinary navigation that reaches the server.
        std::string foreign_hook = foreign.url("/__desktop_hook__?action=open-tab");
        shell->evaluate_script("main", "location.href='" + foreign_hook + "';");
        EXPECT_TRUE(saw_title("foreign-hook"));
        EXPECT_TRUE(foreign.received("/__desktop_hook__?action=open-tab"));
        // The address now includes the hook path and its query, so the foreign page really
        // replaced the first one.
        ui([&] { EXPECT_EQ(shell->webview_url("main").value_or(""), foreign_hook); });
      });
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(rec.all("frame-hook").empty()) << "top-level hooks are not frame hooks";
  EXPECT_TRUE(rec.has("load", foreign.url("/__desktop_hook__?action=open-tab")))
      << ::testing::PrintToString(rec.all("load"));
}

// Takes a connection waiting on the listening socket `fd`, if there is one, into `held`.
bool take_connection(int fd, std::vector<int>& held) {
  // A timeout of 0 makes this a look without waiting, and accept() is reached only if something is
  // pending, so the caller's polling loop is not blocked. One call takes at most one connection.
  // The descriptors in held belong to the caller, who must close them.
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 0) != 1) return false;
  int c = accept(fd, nullptr, nullptr);
  if (c < 0) return false;
  held.push_back(c);
  return true;
}

// While a top-level load is on its way the old document still runs and can send hooks, so the web
// view's address is that of the document it shows, not the one it is loading.
TEST_F(GuiTest, WebViewUrlIsTheShownDocumentWhileAnotherLoads) {
  // A port that takes connections and never answers: the load stays provisional.
  int stuck = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(stuck, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 from the zeroed struct, which lets the kernel choose a free one.
  // getsockname() below fills in the real number.
  ASSERT_EQ(bind(stuck, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // From here on the kernel completes connections by itself, so the browser can connect and send
  // its request before anyone calls accept().
  ASSERT_EQ(listen(stuck, 8), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(stuck, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string pending = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/pending";
  // The connections taken, kept open and unanswered until the end.
  std::vector<int> held;

  server.page("/shown.html", "<!doctype html><title>shown</title>");
  server.route("/redirect-to-pending", {302, "text/plain", "", {{"Location", pending}}});
  auto result = drive(
      [&] { return shell->build_window(main_window(server.url("/shown.html"))); },
      [&] {
        ASSERT_TRUE(saw_title("shown"));
        // Straight to the pending address, and there through a redirect.
        for (const std::string& target : {pending, server.url("/redirect-to-pending")}) {
          SCOPED_TRACE(target);
          shell->evaluate_script("main", "location.href='" + target + "';");
          size_t asked = rec.count("navigation", pending);
          EXPECT_TRUE(eventually([&] { return rec.count("navigation", pending) > asked; }));
          // The load is on its way once its request has reached the port that never answers.
          EXPECT_TRUE(eventually([&] { return take_connection(stuck, held); })) << "no request reached " << pending;
          // The title can only be set if the old document still runs scripts. The target is part
          // of the text, so a title from the first round cannot satisfy the second.
          EXPECT_TRUE(eval_until_title("document.title='still-running-" + target + "'", "still-running-" + target));
          ui([&] { EXPECT_EQ(shell->webview_url("main").value_or(""), server.url("/shown.html")); });
          // Run before the next target's navigation: the scripts are run in the order they were sent.
          shell->evaluate_script("main", "window.stop();");
        }
        // A same-document navigation is the shown document's own address.
        shell->evaluate_script("main", "history.pushState(null,'','/shown-2.html');");
        // The script runs some time after it was sent, so the address is asked for again and
        // again, each time on the UI thread. No page is served at /shown-2.html: pushState changes
        // the address without a request.
        EXPECT_TRUE(eventually([&] {
          return ui([&] { return shell->webview_url("main").value_or(""); }) == server.url("/shown-2.html");
        }));
      });
  // Closed only after the loop has ended. Closing a connection earlier would end the pending load,
  // and with it the state under test.
  for (int fd : held) close(fd);
  close(stuck);
  ASSERT_TRUE(result.has_value()) << result.error();
}

TEST_F(GuiTest, NewWindowRequestsReachTheHandlerAndNoWindowOpens) {
  // The page tries one popup by itself after 200 ms, and its link is there for a click made by
  // script. A refused window.open returns null, which the title reports.
  server.page("/popups.html",
              "<!doctype html><title>popups</title><a id='l' target='_blank' href='/popup-link'>x</a>"
              "<script>setTimeout(function(){var w=window.open('/popup-timer');"
              "document.title='timer-opened-null:'+(w===null);},200);</script>");
  auto result =
      drive([&] { return shell->build_window(main_window(server.url("/popups.html"))); },
            [&] {
              // window.open from the page's own timer (no user gesture) is seen too, and refused.
              EXPECT_TRUE(saw_title("timer-opened-null:true"));
              EXPECT_TRUE(eventually([&] { return rec.has("new-window", server.url("/popup-timer")); }));
              shell->evaluate_script("main", "document.getElementById('l').click();");
              EXPECT_TRUE(eventually([&] { return rec.has("new-window", server.url("/popup-link")); }));
              EXPECT_TRUE(eval_until_title("document.title='open-null:'+(window.open('/popup-eval','_blank')===null);",
                                           "open-null:true"));
              // Each request was answered as it came: a web view made for one would exist by now.
              ui([&] { EXPECT_EQ(shell->window_webviews("main"), std::vector<std::string>{"main"}); });
            });
  ASSERT_TRUE(result.has_value()) << result.error();
  for (const char* path : {"/popup-timer", "/popup-link", "/popup-eval"}) {
    // Exactly one report for each request, and no fetch of its address, so a refusal leaves no
    // load running in the background.
    EXPECT_EQ(rec.count("new-window", server.url(path)), 1u) << path;
    EXPECT_FALSE(server.received(path)) << path;
  }
}

// ---- schemes and cookies ------------------------------------------------------------------------------

TEST_F(GuiTest, SchemeHandlerServesBodyStatusAndHeaders) {
  // The handler fills this list while the loop runs; the test reads it only after drive() has
  // returned.
  std::vector<platform::SchemeRequest> requests;
  shell->register_uri_scheme("zvtest", [&](const platform::SchemeRequest& request) {
    requests.push_back(request);
    platform::SchemeResponse response;
    if (request.uri.find("/page") != std::string::npos) {
      response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
      // The page fetches from its own scheme and host and puts five parts into the title: status,
      // content type, the two extra headers and the body. A failed fetch puts its error there
      // instead, which the check below prints.
      response.body =
          "<!doctype html><script>fetch('zvtest://localhost/data.txt?v=2').then(function(r){return r.text().then("
          "function(t){document.title=[r.status,r.headers.get('content-type'),r.headers.get('x-zorvel-one'),"
          "r.headers.get('x-zorvel-two'),t].join('|');});}).catch(function(e){document.title='failed:'+e;});"
          "</script>";
      return response;
    }
    if (request.uri.find("/data.txt") != std::string::npos) {
      response.headers = {{"Content-Type", "text/plain"}, {"X-Zorvel-One", "1"}, {"X-Zorvel-Two", "2"}};
      // The literal is 13 bytes long with a NUL in fifth place. The first four bytes are kept, so
      // the body is "body text". The status is left as the response was created, and the title
      // must show it as 200.
      response.body = std::string("body\0with-nul", 13).substr(0, 4) + " text";
      return response;
    }
    response.status = 404;
    return response;
  });
  auto result = drive([&] { return shell->build_window(main_window("zvtest://localhost/page")); },
                      [&] {
                        EXPECT_TRUE(saw_title("200|text/plain|1|2|body text"))
                            << (rec.all("title").empty() ? "" : rec.all("title").back());
                      });
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_GE(requests.size(), 2u);
  // The page itself is request 0 and its fetch is request 1. The query has to reach the handler
  // along with the path.
  EXPECT_EQ(requests[1].uri, "zvtest://localhost/data.txt?v=2");
}

TEST_F(GuiTest, CookiesOfTheViewAreReadByUrl) {
  // Set-Cookie appears twice, so the headers must stay a list: a map by name would lose one of
  // them.
  server.route("/login.html",
               {200,
                "text/html",
                "<!doctype html><title>logged-in</title>",
                {{"Set-Cookie", "js_session=abc123; Path=/; HttpOnly"}, {"Set-Cookie", "sub_only=1; Path=/sub"}}});
  auto result = drive(
      [&] { return shell->build_window(main_window(server.url("/login.html"))); },
      [&] {
        ASSERT_TRUE(saw_title("logged-in"));
        // The cookies arrive later through a callback on the UI thread. The promise carries them
        // to this thread, which must wait outside ui(), since waiting on the UI thread would block
        // the callback itself.
        std::promise<Result<std::vector<platform::Cookie>>> got;
        ui([&] {
          shell->webview_cookies("main", server.url("/"), [&](Result<std::vector<platform::Cookie>> cookies) {
            EXPECT_TRUE(shell->on_ui_thread());
            got.set_value(std::move(cookies));
          });
        });
        auto future = got.get_future();
        ASSERT_EQ(future.wait_for(kConditionBound), std::future_status::ready);
        auto cookies = future.get();
        ASSERT_TRUE(cookies.has_value()) << cookies.error();
        ASSERT_EQ(cookies->size(), 1u) << "the /sub cookie is not sent to /";
        EXPECT_EQ((*cookies)[0].name, "js_session");
        EXPECT_EQ((*cookies)[0].value, "abc123");
        // Cookies are kept by host without the port, so the test server's port does not appear
        // here.
        EXPECT_EQ((*cookies)[0].domain, "127.0.0.1");
        EXPECT_EQ((*cookies)[0].path, "/");
        // Page scripts cannot read an HttpOnly cookie, so finding it here shows that the list
        // comes from the cookie store and not from document.cookie.
        EXPECT_TRUE((*cookies)[0].http_only);

        std::promise<bool> unknown;
        // An unknown label still gets its callback, with an error in it. A caller waiting for the
        // answer is not left hanging.
        ui([&] { shell->webview_cookies("nope", server.url("/"), [&](auto r) { unknown.set_value(r.has_value()); }); });
        auto unknown_future = unknown.get_future();
        ASSERT_EQ(unknown_future.wait_for(kConditionBound), std::future_status::ready);
        EXPECT_FALSE(unknown_future.get());
      });
  ASSERT_TRUE(result.has_value()) << result.error();
}

// ---- child web views ----------------------------------------------------------------------------------

TEST_F(GuiTest, ChildWebViewsArePlacedSizedHiddenAndClosed) {
  platform::WebViewSpec child;
  child.label = "web-0";
  child.url = "about:blank";
  child.background = platform::Rgba{255, 0, 0, 255};  // no page: the view shows this colour
  // In window terms the point is 100,100. The first placement covers 10 to 310 across and 42 to
  // 242 down, so the point lies inside it, and it also lies below the 42 px strip used later.
  child.handlers = recording_handlers();
  // Screen point inside the child's area (the window sits at 320,120).
  const int px = 320 + 100, py = 120 + 100;
  auto result = drive(
      [&] { return shell->build_window(main_window("about:blank")); },
      [&] {
        ui([&] {
          ASSERT_TRUE(shell->add_child_webview("main", child, {10, 42}, {300, 200}).has_value());
          EXPECT_FALSE(shell->add_child_webview("main", child, {0, 0}, {1, 1}).has_value()) << "labels are unique";
          EXPECT_FALSE(shell->add_child_webview("nope", child, {0, 0}, {1, 1}).has_value());
          EXPECT_EQ(shell->window_webviews("main"), (std::vector<std::string>{"main", "web-0"}));
          // Positions go in as logical and come back as physical units. They are equal here only
          // because the scale factor is 1.
          EXPECT_EQ(shell->webview_position("web-0").value_or(PhysicalPosition{}), (PhysicalPosition{10, 42}));
          EXPECT_EQ(shell->webview_size("web-0").value_or(PhysicalSize{}), (PhysicalSize{300, 200}));
        });
        EXPECT_TRUE(eventually([&] { return screen_pixel(px, py) == "#FF0000"; })) << screen_pixel(px, py);

        ui([&] {
          // The strip layout: "main" cut to 42 px, the tab below it.
          EXPECT_TRUE(shell->set_webview_size("main", {1280, 42}).has_value());
          EXPECT_TRUE(shell->set_webview_position("web-0", {0, 42}).has_value());
          EXPECT_TRUE(shell->set_webview_size("web-0", {0, 0}).has_value());
          // The fallback is 1 by 1 because 0 by 0 is the expected answer, so an error could
          // otherwise pass.
          EXPECT_EQ(shell->webview_size("web-0").value_or(PhysicalSize{1, 1}), (PhysicalSize{0, 0}));
          EXPECT_EQ(shell->webview_size("main").value_or(PhysicalSize{}), (PhysicalSize{1280, 42}));
          EXPECT_EQ(shell->webview_position("web-0").value_or(PhysicalPosition{}), (PhysicalPosition{0, 42}));
        });
        // Hidden: the window's own background shows through.
        EXPECT_TRUE(eventually([&] { return screen_pixel(px, py) == "#F5F5F7"; })) << screen_pixel(px, py);

        // 42 + 798 = 840, so the strip and the tab fill the window's height exactly.
        ui([&] { EXPECT_TRUE(shell->set_webview_size("web-0", {1280, 798}).has_value()); });
        EXPECT_TRUE(eventually([&] { return screen_pixel(px, py) == "#FF0000"; }));
        ui([&] { EXPECT_TRUE(shell->set_webview_visible("web-0", false).has_value()); });
        EXPECT_TRUE(eventually([&] { return screen_pixel(px, py) == "#F5F5F7"; }));
        ui([&] {
          EXPECT_TRUE(shell->set_webview_visible("web-0", true).has_value());
          EXPECT_TRUE(shell->close_webview("web-0").has_value());
          // Closing and forgetting are two steps. In between, the label is still known and closing
          // again succeeds, but the size and script calls fail. Only forget_webview() takes the
          // label off the window's list.
          EXPECT_TRUE(shell->has_webview("web-0")) << "known until forgotten";
          EXPECT_TRUE(shell->close_webview("web-0").has_value()) << "closing it again: it is closed";
          EXPECT_FALSE(shell->webview_size("web-0").has_value());
          EXPECT_TRUE(shell->evaluate_script("web-0", "1").has_value() == false);
          shell->forget_webview("web-0");
          EXPECT_FALSE(shell->has_webview("web-0"));
          EXPECT_EQ(shell->window_webviews("main"), std::vector<std::string>{"main"});
        });
        EXPECT_TRUE(eventually([&] { return screen_pixel(px, py) == "#F5F5F7"; }));
      });
  ASSERT_TRUE(result.has_value()) << result.error();
}

// ---- processes ----------------------------------------------------------------------------------------

TEST_F(GuiTest, LaunchProcessStartsTheProgramWithItsArgumentsAndNoShell) {
  // The process id in the name keeps test runs at the same time apart.
  auto dir = std::filesystem::temp_directory_path() / ("zorvel-launch-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The name holds a space, a semicolon and a redirect. Through a shell, touch would get only the
  // part up to "made" and the rest would run as a second command, so a file with this whole name
  // appears only if the argument was passed as it is.
  auto target = dir / "made; echo injected > also";
  auto result = drive({}, [&] {
    ui([&] {
      EXPECT_TRUE(shell->launch_process("touch", {target.string()}).has_value());
      // A program that cannot be found, or an empty name, is reported by the call itself, not
      // later.
      EXPECT_FALSE(shell->launch_process("zorvel-no-such-program-here", {}).has_value());
      EXPECT_FALSE(shell->launch_process("", {}).has_value());
    });
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(target); }));
  });
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_FALSE(std::filesystem::exists(dir / "also"));
  std::filesystem::remove_all(dir);
}

// The client keeps its own files private with a umask of its own; a program it starts for the user
// (the system opener, a browser it may start) gets the umask the client was started with.
TEST_F(GuiTest, LaunchProcessGivesTheProgramTheUmaskTheClientWasStartedWith) {
  auto dir = std::filesystem::temp_directory_path() / ("zorvel-umask-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto target = dir / "made";
  // The umask belongs to the whole process, so the old one is kept and put back for the tests that
  // follow. The order counts: 022 must be in force before make_new_files_private() runs, because
  // it stands for the umask the client was started with.
  const mode_t before = ::umask(022);
  base::make_new_files_private();
  auto result = drive({}, [&] {
    ui([&] { EXPECT_TRUE(shell->launch_process("touch", {target.string()}).has_value()); });
    // The file must exist before the umask is put back, so that the launch happens entirely under
    // the private setting.
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(target); }));
  });
  ::umask(before);
  ASSERT_TRUE(result.has_value()) << result.error();
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // 0666 without the bits of 022 is 0644. Had the program been given a stricter umask such as 077,
  // the mode would be 0600.
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "touch makes 0666 less the user's umask 022";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zorvel::testing
