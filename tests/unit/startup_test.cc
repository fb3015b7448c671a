// Start-up on the fake backend: app_main's registrations and configuration thread, the main window's
// set-up step under a table of environments, and the browser arguments.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <pthread.h>

#include <algorithm>
#include <stdexcept>
#include <future>
#include <thread>

#include "app/handover.h"
#include "app/main_window.h"
#include "base/log.h"
#include "shell/browser_args.h"
#include "shell/tabs.h"
#include "support/data_dir.h"
#include "support/shell_app.h"
#include "talks/talks_state.h"

namespace zorvel::app {
namespace {

using shell::AppConfig;
using shell::HookSender;
using shell::Origins;
using shell::Tabs;
using shell::browser_args;
using shell::build_app_config;
using shell::kBrowserArgs;
using shell::packaged_assets;

using testing::FakeApp;
using testing::RecordingDispatchers;

const std::string kService = Origins{}.service;
const std::string kFlag = std::string(kNoFontScript);

// Runs app_main on the fake backend; the event loop ends as soon as the set-up step is done.
int run_app_main(FakeApp& fx, StartupOptions options = {}) {
  fx.shell->post([shell = fx.shell] { shell->exit_app(0); });
  return app_main(fx.app, options);
}

std::vector<std::string> init_script_sources(const FakeApp& fx) {
  std::vector<std::string> out;
  auto view = fx.shell->webview("main");
  for (const auto& s : view->spec.init_scripts) out.push_back(s.source);
  return out;
}

TEST(BrowserArgs, DiagnosticArgumentsFollowAfterOneBlank) {
  ASSERT_EQ(kBrowserArgs.size(), 62u);
  const std::string base(kBrowserArgs);
  struct Case {
    std::optional<std::string> diag;
    std::string expected;
  } cases[] = {
      {std::nullopt, base},
      {"", base + " "},
      {"--enable-logging --v=1", base + " --enable-logging --v=1"},
      {" padded ", base + "  padded "},
      {"\xff\xfe", base},  // not UTF-8: as if unset
  };
  for (const auto& c : cases) {
    base::MapEnv env;
    if (c.diag) env.set("ZORVEL_WV2_DIAG_ARGS", *c.diag);
    EXPECT_EQ(browser_args(env), c.expected);
  }
}

TEST(Startup, StartUrlFollowsZorvelMainUrl) {
  struct Case {
    const char* name;
    std::optional<std::string> main_url;
    std::string loaded;
  } cases[] = {
      {"unset", std::nullopt, kService},
      {"not UTF-8", std::string("http://\xff.example/"), kService},
      {"foreign site", "http://127.0.0.1:8765/page?x=1", "http://127.0.0.1:8765/page?x=1"},
      {"kept exactly as given", "  HTTP://Example.COM/a/../b ", "  HTTP://Example.COM/a/../b "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApp fx;
    if (c.main_url) fx.env.set("ZORVEL_MAIN_URL", *c.main_url);
    ASSERT_EQ(run_app_main(fx), 0);
    EXPECT_EQ(fx.shell->webview("main")->spec.url, c.loaded);
    // The "main" entry of the tab list keeps the service origin whatever the main web view shows.
    Tabs& tabs = fx.app->state<Tabs>();
    EXPECT_EQ(tabs.entries.at("main").url, kService);
    EXPECT_EQ(tabs.entries.at("main").title, "Zorvel Jobs");
  }
}

TEST(StartupDeathTest, AStartUrlThatIsNoUrlIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* bad : {"", "not a url", "http://exa mple.com/"}) {
    EXPECT_EXIT(
        {
          FakeApp fx;
          fx.env.set("ZORVEL_MAIN_URL", bad);
          run_app_main(fx);
        },
        ::testing::ExitedWithCode(101), "the start URL is not a URL")
        << bad;
  }
}

TEST(Startup, NoFontFlagComesFirstWheneverTheVariableIsPresent) {
  struct Case {
    std::optional<std::string> no_font;
    bool flag;
  } cases[] = {
      {std::nullopt, false}, {"1", true}, {"0", true}, {"", true}, {"\xff", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.no_font.value_or("<unset>"));
    FakeApp fx;
    if (c.no_font) fx.env.set("ZORVEL_NO_FONT", *c.no_font);
    ASSERT_EQ(run_app_main(fx), 0);
    std::vector<std::string> expected;
    if (c.flag) expected.push_back(kFlag);
    expected.push_back(std::string(tab_shell_script()));
    EXPECT_EQ(init_script_sources(fx), expected);
    auto view = fx.shell->webview("main");
    for (const auto& s : view->spec.init_scripts) {
      EXPECT_EQ(s.world, "");  // both run in the page's own world
      EXPECT_FALSE(s.all_frames);
    }
  }
}

TEST(Startup, MainWindowIsFramelessAndSizedAsSpecified) {
  FakeApp fx;
  fx.env.set("ZORVEL_WV2_DIAG_ARGS", "--a --b");
  ASSERT_EQ(run_app_main(fx), 0);
  auto window = fx.shell->window("main");
  ASSERT_TRUE(window);
  const platform::WindowSpec& w = window->spec;
  const platform::Rgba grey{0xF5, 0xF5, 0xF7, 255};
  EXPECT_EQ(w.title, "");
  EXPECT_EQ(w.inner_size.width, 1280);
  EXPECT_EQ(w.inner_size.height, 840);
  ASSERT_TRUE(w.min_inner_size);
  EXPECT_EQ(w.min_inner_size->width, 960);
  EXPECT_EQ(w.min_inner_size->height, 640);
  EXPECT_FALSE(w.decorations);
  EXPECT_TRUE(w.centred);
  EXPECT_EQ(w.background, grey);
  EXPECT_EQ(w.webview.label, "main");
  EXPECT_EQ(w.webview.background, grey);
  EXPECT_EQ(w.webview.browser_args, std::string(kBrowserArgs) + " --a --b");
  EXPECT_EQ(fx.shell->window_webviews("main"), (std::vector<std::string>{"main"}));
}

// The window carries the shipped PNG icons, byte for byte, smallest first.
TEST(Startup, MainWindowCarriesTheShippedIcons) {
  FakeApp fx;
  ASSERT_EQ(run_app_main(fx), 0);
  auto window = fx.shell->window("main");
  ASSERT_TRUE(window);
  const auto& icons = window->spec.icons;
  ASSERT_EQ(icons.size(), 6u);
  size_t i = 0;
  for (const char* name : {"16x16", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
    std::ifstream file(std::string(ZORVEL_SOURCE_DIR) + "/assets/icons/" + name + ".png", std::ios::binary);
    std::string shipped((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(shipped.empty()) << name;
    EXPECT_EQ(icons[i++], shipped) << name;
  }
}

TEST(Startup, SharedStatesStartAsSpecified) {
  FakeApp fx;
  fx.clock.advance(std::chrono::seconds(7));
  ASSERT_EQ(run_app_main(fx), 0);
  Tabs& tabs = fx.app->state<Tabs>();
  EXPECT_EQ(tabs.order, (std::vector<std::string>{"main"}));
  EXPECT_EQ(tabs.active, "main");
  EXPECT_EQ(tabs.last_open.first, "");
  EXPECT_EQ(tabs.last_open.second.since_start, std::chrono::seconds(7));
  EXPECT_EQ(tabs.entries.size(), 1u);
  EXPECT_EQ(tabs.counter, 0u);
  auto& talks_state = fx.app->state<talks::TalksFetch>();
  EXPECT_EQ(talks_state.fingerprint, "");
  EXPECT_FALSE(talks_state.cookie);
  EXPECT_EQ(fx.app->state<Origins>().service, kService);
  EXPECT_EQ(fx.app->state<AppConfig>().product_name, "Zorvel Jobs");
}

// A run that ended in the middle of a write leaves the temporary file of its atomic write: those of
// the plan cache and of the talks fingerprint go at the next start, by their exact name; the files
// themselves and every other name stay.
TEST(Startup, TemporariesOfWritesCutShortAreTidied) {
  testing::TempDataDir dir;
  const std::string plan = "0123456789abcdef0123456789abcdef.json";
  const std::vector<std::string> gone = {
      "fill-plans/." + plan + ".tmp-4242-0",
      "fill-plans/." + plan + ".tmp-1-17",
      ".talks-fetch.json.tmp-99-3",
  };
  const std::vector<std::string> kept = {
      "fill-plans/" + plan,
      "talks-fetch.json",
      "fill-plans/." + plan + ".tmp-",
      "fill-plans/." + plan + ".tmp-12",
      "fill-plans/." + plan + ".tmp-1-2x",
      "fill-plans/." + plan + ".tmp--2",
      "fill-plans/.0123456789ABCDEF0123456789ABCDEF.json.tmp-1-2",
      "fill-plans/.0123456789abcdef.json.tmp-1-2",
      "fill-plans/.notes.txt.tmp-1-2",
      "fill-plans/.talks-fetch.json.tmp-1-2",
      "fill-plans/" + plan + ".tmp-1-2",
      "." + plan + ".tmp-1-2",
      "talks-fetch.json.tmp-1-2",
      ".talks-fetch.json.bak.tmp-1-2",
      ".talks-fetch.json.tmp-1-2.json",
  };
  for (const auto& name : gone) dir.write(name, "half");
  for (const auto& name : kept) dir.write(name, "keep");
  FakeApp fx;
  fx.env.set("XDG_DATA_HOME", dir.root().string());
  ASSERT_EQ(run_app_main(fx), 0);
  for (const auto& name : gone) EXPECT_FALSE(dir.exists(name)) << name;
  for (const auto& name : kept) EXPECT_EQ(dir.read(name), "keep") << name;
}

// Two clients on one data folder: while one holds it, another opens no window, tidies nothing (the
// holder's upload in progress and the stored file it is committing stay), says so in one line and
// ends with exit code 0. The holder keeps the folder until its application goes; then a client
// takes it and tidies.
TEST(Startup, ASecondClientOnAHeldDataFolderLeavesItToTheHolder) {
  testing::TempDataDir dir;
  const std::string stored = "attachments/" + std::string(32, 'a') + ".pdf";
  const std::vector<std::string> in_progress = {
      "attachments/.tmp-0123456789abcdef0123456789abcdef",      // an upload's bytes so far
      "attachments/.pending-" + std::string(32, 'a') + ".pdf",  // a commit's mark
      stored,
      ".fill-profile.json.tmp-7-1",
  };
  for (const auto& name : in_progress) dir.write(name, "mine");
  auto holder = base::FolderLock::try_take(dir.data(), kDataFolderLock);
  ASSERT_TRUE(holder.has_value() && *holder);
  {
    FakeApp fx;
    fx.env.set("XDG_DATA_HOME", dir.root().string());
    base::LogCapture log;
    EXPECT_EQ(run_app_main(fx), 0);
    EXPECT_FALSE(fx.shell->window("main"));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[desktop] another client is running on the data folder " + dir.data().string() +
                                       "; this one leaves it to that one and exits"});
    for (const auto& name : in_progress) EXPECT_EQ(dir.read(name), "mine") << name;
  }
  holder->reset();
  FakeApp fx;
  fx.env.set("XDG_DATA_HOME", dir.root().string());
  ASSERT_EQ(run_app_main(fx), 0);
  EXPECT_TRUE(fx.shell->window("main"));
  EXPECT_FALSE(dir.exists(in_progress[0]));
  EXPECT_FALSE(dir.exists(stored)) << "a marked file the index does not list goes once the run that marked it is over";
  EXPECT_FALSE(dir.exists(in_progress[3]));
}

// The icon started again while a client runs: the running one brings its minimised window to the
// front and the second one opens nothing, tidies nothing, says so in one line and ends with 0 at
// once (it does not sit out the wait that is kept for a closing holder).
TEST(Startup, ASecondStartHandsOverToTheRunningClient) {
  testing::TempDataDir dir;
  const std::string upload = "attachments/.tmp-0123456789abcdef0123456789abcdef";
  FakeApp first;
  first.env.set("XDG_DATA_HOME", dir.root().string());
  std::promise<int> first_code;
  std::thread first_loop([&] { first_code.set_value(app_main(first.app)); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(first.shell->window("main") && dir.exists(std::string(kHandoverSocket)))) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the first client's window and socket";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(first.shell->minimize_window("main"));
  dir.write(upload, "mine");  // an upload in progress: the second client must leave it alone
  {
    FakeApp second;
    second.env.set("XDG_DATA_HOME", dir.root().string());
    base::LogCapture log;
    EXPECT_EQ(run_app_main(second), 0);
    EXPECT_FALSE(second.shell->window("main"));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[desktop] another client is running on the data folder " + dir.data().string() +
                                       "; its window is brought to the front and this one exits"});
  }
  while (first.shell->window("main")->presented == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the first client's window to be brought to the front";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(first.shell->window("main")->minimized);
  EXPECT_EQ(dir.read(upload), "mine");
  first.shell->exit_app(0);
  first_loop.join();
  EXPECT_EQ(first_code.get_future().get(), 0);
  EXPECT_FALSE(dir.exists(std::string(kHandoverSocket))) << "the socket goes with its client";
}

TEST(StartupDeathTest, RegisteringTheStatesTwiceIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FakeApp fx;
        run_app_main(fx);
        run_app_main(fx);
      },
      ::testing::ExitedWithCode(101), "registered twice");
}

TEST(Startup, FontSchemeIsRegistered) {
  FakeApp fx;
  ASSERT_EQ(run_app_main(fx), 0);
  auto missing = fx.shell->request_scheme("zvfont://localhost/missing.woff2");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  auto font = fx.shell->request_scheme("zvfont://localhost/ZorvelSansSC.woff2");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->status, 200);
}

TEST(Startup, MainWebViewRoutesBothRoadsToTheDesktopDispatcher) {
  FakeApp fx;
  platform::fake::FakeShell* shell = fx.shell;
  std::vector<std::string> seen;  // what the dispatcher saw, and what was queued at that moment
  StartupOptions options;
  options.dispatchers.desktop = [&](const platform::AppHandle&, const base::Url& url, const HookSender& sender) {
    seen.push_back(url.query.value_or("") + " " + sender.origin);
    if (seen.size() == 2) shell->exit_app(0);
    return false;
  };
  const std::string top = kService + "/__desktop_hook__?action=hello&road=top";
  const std::string frame = kService + "/__desktop_hook__?action=hello&road=frame";
  // Runs inside the event loop, after the set-up step.
  shell->post([&] {
    EXPECT_FALSE(shell->navigate("main", top));  // answered later, from the queue
    // cancelled; dispatched later, from the queue, with the sender the shell reported
    EXPECT_TRUE(shell->frame_navigate("main", frame, "https://ads.example/f"));
    EXPECT_TRUE(seen.empty());
  });
  std::promise<void> done;
  std::thread watchdog([shell, finished = done.get_future()] {
    if (finished.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) shell->exit_app(1);
  });
  EXPECT_EQ(app_main(fx.app, options), 0);
  done.set_value();
  watchdog.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"action=hello&road=top " + kService,
                                            "action=hello&road=frame https://ads.example"}));
}

TEST(Startup, WithoutNativeAccessTheClientStartsAndLogsOneLine) {
  FakeApp fx;
  fx.shell->fail(platform::fake::FakeOp::WithNativeWebview, "no controller");
  base::LogCapture log;
  ASSERT_EQ(run_app_main(fx), 0);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"[desktop] win_bridge: with_webview failed: no controller"}));
  EXPECT_TRUE(fx.shell->window("main"));
  EXPECT_FALSE(fx.shell->frame_navigate("main", kService + "/__desktop_hook__?action=hello"));
}

TEST(StartupDeathTest, AFailedWindowBuildStopsTheClient) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FakeApp fx;
        fx.shell->fail(platform::fake::FakeOp::BuildWindow, "no display");
        run_app_main(fx);
      },
      ::testing::ExitedWithCode(101), "error while running zorvel desktop: no display");
}

TEST(Startup, ConfigurationIsBuiltOnItsOwnThreadWithAn8MiBStack) {
  FakeApp fx;
  StartupOptions options;
  pthread_t caller = pthread_self();
  bool other_thread = false;
  size_t stack = 0;
  char name[32] = {};
  options.build_config = [&]() -> Result<AppConfig> {
    other_thread = !pthread_equal(pthread_self(), caller);
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &stack);
      pthread_attr_destroy(&attr);
    }
    pthread_getname_np(pthread_self(), name, sizeof name);
    return build_app_config(packaged_assets());
  };
  ASSERT_EQ(run_app_main(fx, options), 0);
  EXPECT_TRUE(other_thread);
  EXPECT_GE(stack, kConfigThreadStack);
  EXPECT_STREQ(name, "gen-app-context");
}

TEST(Startup, AFailedConfigurationEndsWithExitCode101BeforeAnyWindow) {
  struct Case {
    const char* name;
    std::function<Result<AppConfig>()> build;
  } cases[] = {
      {"error", [] { return Result<AppConfig>(fail("bad version")); }},
      {"exception", []() -> Result<AppConfig> { throw std::runtime_error("boom"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApp fx;
    StartupOptions options;
    options.build_config = c.build;
    base::LogCapture log;
    EXPECT_EQ(app_main(fx.app, options), 101);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(fx.shell->window("main"));
    auto calls = fx.shell->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "run()"), 0) << "the event loop must not start";
  }
}

// When the loop ends, every worker is stopped and joined, and the program's application, shell
// included, is destroyed on the thread that ran the loop before app_main returns. A worker in a long
// sleep (the talks loop between pulls) does not hold the exit.
TEST(Startup, TheProgramEndsWithEveryWorkerJoinedAndTheShellDestroyedOnItsThread) {
  base::ManualClock clock;  // never advanced: a worker's sleep ends only by the stop
  base::MapEnv env;
  auto shell = std::make_unique<platform::fake::FakeShell>();
  std::optional<std::thread::id> destroyed_on;
  shell->on_destroyed = [&] { destroyed_on = std::this_thread::get_id(); };
  shell->exit_app(0);  // the loop ends right after the set-up step, the talks worker started
  EXPECT_EQ(app_main(std::move(shell), clock, env), 0);
  ASSERT_TRUE(destroyed_on);
  EXPECT_EQ(*destroyed_on, std::this_thread::get_id());
}

TEST(Startup, WorkersInALongSleepAreWokenAndJoinedWhenTheLoopEnds) {
  FakeApp fx;
  std::atomic<int> woke_stopped{0};
  fx.shell->post([&] {
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(fx.app->workers().spawn("sync", "sync", [&, app = fx.app] {
        if (!app->workers().sleep_for(std::chrono::hours(6))) ++woke_stopped;
      }));
    }
  });
  ASSERT_EQ(run_app_main(fx), 0);
  EXPECT_EQ(woke_stopped.load(), 2);  // both ended before app_main returned
  EXPECT_EQ(fx.app->workers().running(), 0u);
  EXPECT_EQ(fx.app.use_count(), 1);  // and let go of the application
}

}  // namespace
}  // namespace zorvel::app
