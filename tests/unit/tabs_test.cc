// The tab manager on the fake backend: opening (de-duplication, labels, the built web view, refusals and
// the fallback to the system browser), activation, closing, layout, navigation, titles and the tab-list
// push.
#include "shell/tabs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "shell/dispatch.h"
#include "fill/native_input.h"
#include "stores/attach_readout.h"
#include "stores/profile_tab.h"
#include "app/startup.h"
#include "fill/fill_injection.h"
#include "shell/browser_args.h"
#include "support/shell_app.h"
#include "support/tabs_world.h"

namespace zorvel::shell {
namespace {

using namespace std::chrono_literals;
using testing::TabsWorld;

// Drives the tab manager through a fresh TabsWorld in nearly every test, then compares what it
// left behind: the order and active label in `Tabs`, the web views and calls held by the fake
// shell, the captured log lines, and the scripts evaluated in "main". The helpers below reduce the
// log and those scripts to one answer each. Time is the manual clock, so limits are tested to the
// millisecond, and work posted to the UI queue takes effect when the test runs that queue. Tables
// of cases feed the parameterised suites, and the last test checks that calls from another thread
// end the process.
bool any_line_contains(const TabsWorld& w, const std::string& text) {
  for (const auto& line : w.log.lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Returns the newest tab-list script evaluated in "main", or an empty string if there was none.
// Other scripts sent to "main" are skipped by the prefix, so a caller's find() looks at the
// current list and not at an older one.
std::string last_tab_push(const TabsWorld& w) {
  std::string last;
  for (const auto& s : w.scripts("main")) {
    if (s.starts_with("window.__zorvelSetTabs")) last = s;
  }
  return last;
}

// The count is cumulative and includes the pushes made while the tabs were being opened. A test
// that checks one action therefore takes a baseline first and compares against baseline + n. Each
// comparison adds 0 or 1.
int tab_pushes(const TabsWorld& w) {
  int n = 0;
  for (const auto& s : w.scripts("main")) n += s.starts_with("window.__zorvelSetTabs");
  return n;
}

// Reads a file of the source tree in binary mode, so its bytes compare exactly with the script
// given to a web view. A file that cannot be opened yields an empty string rather than an error,
// and the mismatch then shows up in the caller's comparison.
std::string read_source(const std::string& relative) {
  std::ifstream in(std::string(ZORVEL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ---- opening -------------------------------------------------------------------------------------

struct DedupCase {
  const char* name;
  // How far the manual clock moves between the two openings; no real time passes.
  std::chrono::milliseconds gap;
  const char* second_url;
  std::vector<std::string> order;
  // Expected number of "open_tab dedup" log lines: 1 when the second opening is swallowed, 0 when
  // it makes a tab.
  int dedup_lines;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const DedupCase& c, std::ostream* os) { *os << c.name; }

class DedupTest : public ::testing::TestWithParam<DedupCase> {};

// The repeat window is half-open: a gap of 799 ms is refused and one of exactly 800 ms opens
// web-1. The comparison is on the URL text, so "/apply" and "/apply/" count as different and both
// open even with a gap of 0 ms.
TEST_P(DedupTest, SameTextWithin800msOpensOnce) {
  const auto& c = GetParam();
  TabsWorld w;
  open_tab(w.app, "https://jobs.acme.test/apply");
  w.clock.advance(c.gap);
  open_tab(w.app, c.second_url);
  EXPECT_EQ(w.order(), c.order);
  int dedups = 0;
  for (const auto& line : w.log.lines()) dedups += line.starts_with("[desktop] open_tab dedup ");
  EXPECT_EQ(dedups, c.dedup_lines);
}

// The lambda turns the case name into the test's suffix. GoogleTest needs these suffixes to be
// unique within the suite and made of letters, digits or underscores, so a new case needs such a
// name.
INSTANTIATE_TEST_SUITE_P(
    Opening, DedupTest,
    ::testing::Values(DedupCase{"HalfASecond", 500ms, "https://jobs.acme.test/apply", {"main", "web-0"}, 1},
                      DedupCase{"JustUnder", 799ms, "https://jobs.acme.test/apply", {"main", "web-0"}, 1},
                      DedupCase{"EightHundredMs", 800ms, "https://jobs.acme.test/apply", {"main", "web-0", "web-1"}, 0},
                      DedupCase{
                          "OtherTextSamePage", 0ms, "https://jobs.acme.test/apply/", {"main", "web-0", "web-1"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// If the refused attempt at 500 ms renewed the record, the third one at 800 ms would be just 300
// ms after it and would be refused too, leaving web-0 alone. Repeated clicking must not extend the
// window.
TEST(OpenTab, DedupWindowCountsFromTheLastAcceptedOpening) {
  TabsWorld w;
  open_tab(w.app, "https://a.test/");
  w.clock.advance(500ms);
  open_tab(w.app, "https://a.test/");  // refused: the record stays at t=0
  w.clock.advance(300ms);
  open_tab(w.app, "https://a.test/");  // 800 ms after the accepted one
  EXPECT_EQ(w.order(), (std::vector<std::string>{"main", "web-0", "web-1"}));
}

TEST(OpenTab, BuildsTheTabUnderTheStripWithItsScriptsHandlersAndFrameHook) {
  TabsWorld w(std::map<std::string, std::string>{{"ZORVEL_WV2_DIAG_ARGS", "--x=1"}});
  open_tab(w.app, "https://jobs.acme.test/apply?id=7");

  auto view = w.fake->webview("web-0");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->window, "main");
  EXPECT_EQ(view->spec.url, "https://jobs.acme.test/apply?id=7");
  // The variable's text is appended after the built-in switches with one space between them, so
  // diagnostics add to the defaults and do not replace them.
  EXPECT_EQ(view->spec.browser_args, "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --x=1");
  EXPECT_EQ(view->position.x, 0);
  // The window is 1280 x 840 at scale 1. The strip takes the top 42, so the tab starts at y = 42
  // and gets 840 - 42 = 798 of height.
  EXPECT_EQ(view->position.y, 42);
  EXPECT_EQ(view->size.width, 1280);
  EXPECT_EQ(view->size.height, 798);
  // The shortcuts script is the last one, in the page's world; the fill bundle, when built in,
  // precedes it in the client's own world.
  ASSERT_FALSE(view->spec.init_scripts.empty());
  const auto& shortcuts = view->spec.init_scripts.back();
  EXPECT_EQ(shortcuts.source, read_source("web/tab-shortcuts.js"));
  EXPECT_EQ(shortcuts.world, "");
  EXPECT_FALSE(shortcuts.all_frames);
  // The bundle is in the build once its modules are joined; it must then reach every tab.
  std::ifstream bundle_file(std::string(ZORVEL_BINARY_DIR) + "/fill-bundle.js", std::ios::binary);
  // The bundle file is optional in a build, so its presence decides which script list is expected:
  // three scripts with it, the shortcuts script alone without it.
  if (bundle_file) {
    std::stringstream bundle;
    bundle << bundle_file.rdbuf();
    // Then the bundle's page-world part, in the page's own world.
    ASSERT_EQ(view->spec.init_scripts.size(), 3u);
    EXPECT_EQ(view->spec.init_scripts[0].source, bundle.str());
    EXPECT_EQ(view->spec.init_scripts[0].world, kFillScriptWorld);
    EXPECT_FALSE(view->spec.init_scripts[0].all_frames);
    EXPECT_EQ(view->spec.init_scripts[1].source, read_source("web/fill/fill-page-world.js"));
    EXPECT_EQ(view->spec.init_scripts[1].world, "");
    EXPECT_FALSE(view->spec.init_scripts[1].all_frames);
  } else {
    EXPECT_EQ(view->spec.init_scripts.size(), 1u);
  }
  EXPECT_TRUE(view->spec.handlers.on_navigation);
  EXPECT_TRUE(view->spec.handlers.on_load_started);
  EXPECT_TRUE(view->spec.handlers.on_title_changed);
  EXPECT_TRUE(view->spec.handlers.on_new_window);

  auto calls = w.fake->calls();
  // Both searches run on one local copy of the call list, which makes the iterators comparable.
  // The frame hook reaches into the native view through with_native_webview, so the view has to be
  // added before that call.
  auto added = std::find(calls.begin(), calls.end(), "add_child_webview(web-0)");
  auto hooked = std::find(calls.begin(), calls.end(), "with_native_webview(web-0)");
  ASSERT_NE(added, calls.end());
  ASSERT_NE(hooked, calls.end());
  EXPECT_LT(added, hooked);

  // Registered as given, active, and pushed.
  EXPECT_EQ(w.active(), "web-0");
  // The whole script is compared, which fixes the key order and the guard in front of the call.
  // The title of web-0 is still empty because its page has not reported one, and its URL keeps the
  // query that the log lines drop.
  EXPECT_EQ(last_tab_push(w),
            "window.__zorvelSetTabs && window.__zorvelSetTabs({\"order\":[{\"label\":\"main\",\"title\":\"Zorvel "
            "Jobs\",\"url\":\"https://www.zorveljobs.com\"},{\"label\":\"web-0\",\"title\":\"\",\"url\":\"https://"
            "jobs.acme.test/apply?id=7\"}],\"active\":\"web-0\"});");
}

// The history keys and side buttons are mapped by the shell in employer tabs only: the main web view
// (as start-up builds it) keeps the strip's own keys.
TEST(OpenTab, OnlyEmployerTabsHaveTheShellMapTheirHistoryKeys) {
  // TabsWorld builds "main" by hand, so this test uses FakeApp and app_main to get the web view
  // that start-up really creates.
  testing::FakeApp fx;
  // Queued before app_main starts, so the opening happens once the application runs. The exit
  // request in the same task is what lets app_main return, with the 0 asserted below.
  fx.shell->post([&] {
    open_tab(fx.app, "https://jobs.acme.test/apply");
    fx.shell->exit_app(0);
  });
  ASSERT_EQ(app::app_main(fx.app), 0);
  auto main = fx.shell->webview("main");
  auto tab = fx.shell->webview("web-0");
  ASSERT_TRUE(main);
  ASSERT_TRUE(tab);
  EXPECT_FALSE(main->spec.history_shortcuts);
  EXPECT_TRUE(tab->spec.history_shortcuts);
}

// Labels come from a counter that a close does not wind back. After web-0 is closed the next tab
// is web-1, so a late event or message naming web-0 cannot hit a different page.
TEST(OpenTab, LabelsCountOnAfterAClose) {
  TabsWorld w;
  open_tab(w.app, "https://a.test/");
  close_tab(w.app, "web-0");
  open_tab(w.app, "https://b.test/");
  EXPECT_EQ(w.order(), (std::vector<std::string>{"main", "web-1"}));
  EXPECT_FALSE(w.fake->webview("web-0"));
}

TEST(OpenTab, NothingOpensWithoutTheMainWindow) {
  TabsWorld w;
  // This flag is global to the process, not part of the world. The TabsWorld destructor puts it
  // back to false, so the next test starts as a running client.
  CLOSING = true;  // as if shutting down already: the close passes and the window goes
  w.fake->raise_close_request("main");
  ASSERT_FALSE(w.fake->has_window("main"));
  open_tab(w.app, "https://a.test/");
  EXPECT_EQ(w.order(), std::vector<std::string>{"main"});
  // The check for the window comes before a label is taken, so the counter is untouched. A child
  // the shell refuses to add is different: that one does use up its label.
  EXPECT_EQ(w.tabs().counter, 0u);
}

struct RefusedCase {
  const char* name;
  const char* url;
  const char* shown;  // as the log line shows it
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedOpeningTest : public ::testing::TestWithParam<RefusedCase> {};

// Only web addresses open: anything else is refused with one line, opens no tab and starts nothing.
TEST_P(RefusedOpeningTest, OpenTabAndOpenExternalRefuse) {
  const auto& c = GetParam();
  // Both entry points must log this same text, so it is built once from the case's expected short
  // form.
  const std::string refusal = std::string("[desktop] open_external: 非 http/https，拒开：") + c.shown;
  {
    TabsWorld w;
    open_tab(w.app, c.url);
    EXPECT_EQ(w.order(), std::vector<std::string>{"main"});
    EXPECT_EQ(w.tabs().counter, 0u);
    // open_tab may log its own request line as well, so this looks for the refusal among the
    // lines; the block for open_external below requires it to be the sole line.
    EXPECT_TRUE(w.log.contains(refusal)) << ::testing::PrintToString(w.log.lines());
    EXPECT_TRUE(w.fake->launched().empty());
  }
  {
    TabsWorld w;
    open_external(w.app, c.url);
    // Exact equality also covers the case with a line break in the URL: since just "data:" is
    // shown, the text after the break cannot appear as a log line of its own.
    EXPECT_EQ(w.log.lines(), std::vector<std::string>{refusal});
    EXPECT_TRUE(w.fake->launched().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Opening, RefusedOpeningTest,
    // A URL that is no web URL is shown by its scheme alone: the rest may be all private content (a
    // data: URL carries the whole document, a mailto: URL the address).
    ::testing::Values(RefusedCase{"Mailto", "mailto:hr@acme.test?subject=cv", "mailto:"},
                      RefusedCase{"Javascript", "javascript:alert(1)", "javascript:"},
                      RefusedCase{"File", "file:///etc/passwd", "file:"},
                      RefusedCase{"Relative", "jobs/apply#x", "(no absolute URL)"},
                      RefusedCase{"Ftp", "ftp://files.acme.test/cv", "ftp:"},
                      RefusedCase{"DataContent", "data:text/html,<p>Phone 13800138000</p>", "data:"},
                      RefusedCase{"ControlCharacters", "data:x\nforged line", "data:"}),
    [](const auto& info) { return std::string(info.param.name); });

// The URL is parsed and written out again before it is handed over: scheme and host become lower
// case and each space becomes %20, while ";", "$(x)", the query and the fragment stay. The
// argument list must have one element, so none of these characters splits it.
TEST(OpenExternal, HandsTheSerialisedUrlToTheOpenerAsOneArgument) {
  TabsWorld w;
  open_external(w.app, "HTTPS://Jobs.Acme.test/a b;rm -rf ~?q=1&r=$(x)#top");
  auto launched = w.fake->launched();
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].first, "xdg-open");
  EXPECT_EQ(launched[0].second, std::vector<std::string>{"https://jobs.acme.test/a%20b;rm%20-rf%20~?q=1&r=$(x)#top"});
  EXPECT_TRUE(w.log.lines().empty());
}

TEST(OpenExternal, StartFailureIsLogged) {
  TabsWorld w;
  w.fake->fail(platform::fake::FakeOp::LaunchProcess, "no such program");
  open_external(w.app, "https://a.test/");
  EXPECT_EQ(w.log.lines(), std::vector<std::string>{"[desktop] open_external failed: no such program"});
}

TEST(OpenTab, RefusedChildFallsBackToTheSystemBrowserAndSpendsTheLabel) {
  TabsWorld w;
  // The final 1 limits the injected failure to one call, which lets the second opening further
  // down succeed.
  w.fake->fail(platform::fake::FakeOp::AddChildWebview, "out of views", 1);
  open_tab(w.app, "https://jobs.acme.test/apply?token=s3cret");
  EXPECT_EQ(w.order(), std::vector<std::string>{"main"});
  EXPECT_EQ(w.active(), "main");
  ASSERT_EQ(w.fake->launched().size(), 1u);
  // The browser gets the full URL with its query, because the page may not work without it, while
  // the log line for the same opening stops at the path.
  EXPECT_EQ(w.fake->launched()[0].second, std::vector<std::string>{"https://jobs.acme.test/apply?token=s3cret"});
  EXPECT_EQ(w.log.lines(), (std::vector<std::string>{
                               "[desktop] open_tab https://jobs.acme.test/apply",
                               "[desktop] open_tab add_child failed: out of views, fallback to system browser"}));
  // The failed attempt had already taken web-0, so this tab becomes web-1. Labels may therefore
  // have gaps, and code must not derive a tab's position from its number.
  open_tab(w.app, "https://b.test/");
  EXPECT_EQ(w.order(), (std::vector<std::string>{"main", "web-1"}));
}

TEST(OpenTab, LogLinesCarryNoQueryOrFragment) {
  TabsWorld w;
  open_tab(w.app, "https://jobs.acme.test/apply?token=s3cret#t=typed");
  // 100 ms is inside the repeat window, so the second call takes the dedup path and its separate
  // log line is checked for the query and fragment as well.
  w.clock.advance(100ms);
  open_tab(w.app, "https://jobs.acme.test/apply?token=s3cret#t=typed");
  EXPECT_TRUE(w.log.contains("[desktop] open_tab https://jobs.acme.test/apply"));
  EXPECT_TRUE(w.log.contains("[desktop] open_tab dedup https://jobs.acme.test/apply"));
  EXPECT_FALSE(any_line_contains(w, "s3cret"));
  EXPECT_FALSE(any_line_contains(w, "typed"));
}

TEST(NewWindow, MainOpensWebAddressesInATabAndNothingElse) {
  TabsWorld w;
  on_main_new_window(w.app, "blob:https://www.zorveljobs.com/1234");
  on_main_new_window(w.app, "about:blank");
  // Nothing may even be queued for these addresses; checking the order alone would miss an opening
  // that is still waiting in the UI queue.
  EXPECT_EQ(w.fake->pending(), 0u);

  on_main_new_window(w.app, "https://jobs.acme.test/");
  EXPECT_TRUE(w.order().size() == 1);  // the opening runs from the UI queue, not inside the request
  w.run_posted(1);
  EXPECT_EQ(w.order(), (std::vector<std::string>{"main", "web-0"}));
}

TEST(NewWindow, TabRequestsOpenNothing) {
  TabsWorld w;
  open_tab(w.app, "https://a.test/");
  // The request comes from the employer page itself, not from "main". The queue is checked and
  // then run, so an opening that was merely postponed would be noticed too.
  w.fake->request_new_window("web-0", "https://b.test/");
  EXPECT_EQ(w.fake->pending(), 0u);
  w.fake->run_pending();
  EXPECT_EQ(w.order(), (std::vector<std::string>{"main", "web-0"}));
}

// ---- bounds ----------------------------------------------------------------------------------------

// One web view may ask for 4 openings in any second; the rest of a flood is refused with a line each,
// other web views keep their own allowance, and a second later the web view may ask again.
TEST(OpenBounds, AWebViewOpensAtMostFourTabsASecond) {
  TabsWorld w;
  // All ten requests fall on the same instant of the manual clock. Numbers 0 to 3 use up the
  // allowance of web-7 and 4 to 9 are refused. The allowance is kept by the label passed in, and
  // no tab called web-7 needs to exist.
  for (int i = 0; i < 10; ++i) request_open_tab(w.app, "web-7", "https://t.test/" + std::to_string(i) + "?q=x");
  request_open_tab(w.app, "main", "https://main.test/");
  w.run_posted_until([&] { return w.order().size() == 6; });
  ASSERT_EQ(w.order().size(), 6u);
  std::set<std::string> opened;  // the posted openings may run in any order
  for (int i = 0; i < 5; ++i) opened.insert(w.fake->webview("web-" + std::to_string(i))->spec.url);
  EXPECT_EQ(opened, (std::set<std::string>{"https://t.test/0?q=x", "https://t.test/1?q=x", "https://t.test/2?q=x",
                                           "https://t.test/3?q=x", "https://main.test/"}));
  size_t refused = 0;
  for (const auto& line : w.log.lines()) refused += line.starts_with("[desktop] open_tab refused https://t.test/");
  // 10 requests minus the 4 allowed. Each refusal has its own line, and those lines show the URL
  // without "?q=x".
  EXPECT_EQ(refused, 6u);
  EXPECT_TRUE(
      w.log.contains("[desktop] open_tab refused https://t.test/9: web-7 asked for more than 4 tabs in a second"))
      << ::testing::PrintToString(w.log.lines());

  // At 999 ms the four accepted requests still count and the order stays at 6. One more
  // millisecond makes it a full second and the next request passes. It gets web-5, since labels 0
  // to 4 are taken and refused requests used none.
  w.clock.advance(999ms);
  request_open_tab(w.app, "web-7", "https://t.test/late");
  w.fake->run_pending();
  EXPECT_EQ(w.order().size(), 6u);
  w.clock.advance(1ms);
  request_open_tab(w.app, "web-7", "https://t.test/next");
  w.run_posted_until([&] { return w.order().size() == 7; });
  EXPECT_EQ(w.fake->webview("web-5")->spec.url, "https://t.test/next");
}

// At most 20 tabs besides "main" are open; the next opening is refused with a line and starts nothing,
// and once a tab closes there is room again.
TEST(OpenBounds, AtMostTwentyTabsAreOpen) {
  TabsWorld w;
  for (size_t i = 0; i < kMaxTabs; ++i) {
    // The openings are a second apart and differ in text, so neither the per-second allowance nor
    // the repeat window can be the reason for a refusal; what is left to test is the limit on open
    // tabs.
    w.clock.advance(1s);
    open_tab(w.app, "https://t.test/" + std::to_string(i));
  }
  // The order holds "main" as well, so 20 tabs make 21 entries, labelled web-0 to web-19.
  ASSERT_EQ(w.order().size(), kMaxTabs + 1);
  w.log.clear();
  open_tab(w.app, "https://t.test/one-more?secret=1");
  EXPECT_EQ(w.order().size(), kMaxTabs + 1);
  EXPECT_EQ(w.log.lines(),
            (std::vector<std::string>{"[desktop] open_tab https://t.test/one-more",
                                      "[desktop] open_tab refused https://t.test/one-more: 20 tabs are open"}));
  EXPECT_FALSE(w.fake->webview("web-20"));
  EXPECT_TRUE(w.fake->launched().empty()) << "a refused tab is not handed to the system browser either";
  close_tab(w.app, "web-3");
  // Room comes from the number of tabs open, not from the number ever opened: closing web-3 brings
  // it to 19. The new tab is web-20, which shows that the refused opening above did not spend that
  // label.
  open_tab(w.app, "https://t.test/one-more");
  EXPECT_EQ(w.order().back(), "web-20");
}

// ---- activation and closing ------------------------------------------------------------------------

class OpenTabs : public ::testing::Test {
 protected:
  // The three openings share one instant of the manual clock but differ in text, so none is taken
  // for a repeat. Each test starts with "main", web-0, web-1 and web-2 in this order and web-2
  // active.
  void SetUp() override {
    for (const char* url : {"https://a.test/", "https://b.test/", "https://c.test/"}) open_tab(w.app, url);
  }
  TabsWorld w;
};

// The successor is the last label in the order, not the neighbour: with web-0 closed and web-1,
// web-2 left, web-2 is shown. The state, the visible view and the pushed list must all agree on
// it.
TEST_F(OpenTabs, ClosingTheActiveTabActivatesTheRightmost) {
  activate_tab(w.app, "web-0");
  close_tab(w.app, "web-0");
  EXPECT_EQ(w.order(), (std::vector<std::string>{"main", "web-1", "web-2"}));
  EXPECT_EQ(w.active(), "web-2");
  EXPECT_TRUE(w.fake->webview("web-2")->visible);
  EXPECT_NE(last_tab_push(w).find("\"active\":\"web-2\""), std::string::npos);
}

// Typing after a click on the strip goes to the tab now shown: every change of the active tab hands
// it the keyboard focus (the strip's own web view keeps it only while "main" is active).
TEST_F(OpenTabs, TheActiveTabTakesTheKeyboardFocus) {
  // Scans the fake shell's whole call record and keeps the latest focus call, so each check sees
  // the effect of the step just before it.
  auto last_focus = [&] {
    std::string last;
    for (const auto& call : w.fake->calls()) {
      if (call.rfind("focus_webview(", 0) == 0) last = call;
    }
    return last;
  };
  EXPECT_EQ(last_focus(), "focus_webview(web-2)");  // a new tab is active and focused
  activate_tab(w.app, "main");
  EXPECT_EQ(last_focus(), "focus_webview(main)");
  activate_tab(w.app, "web-0");
  EXPECT_EQ(last_focus(), "focus_webview(web-0)");
  close_tab(w.app, "web-0");
  EXPECT_EQ(last_focus(), "focus_webview(web-2)");
}

TEST_F(OpenTabs, ClosingAnInactiveTabKeepsTheActiveOne) {
  activate_tab(w.app, "web-1");
  close_tab(w.app, "web-2");
  EXPECT_EQ(w.active(), "web-1");
  EXPECT_FALSE(w.fake->webview("web-2"));
}

TEST_F(OpenTabs, MainIsNeverClosed) {
  w.log.clear();
  // Taken before the close, because opening the three tabs has already pushed the list. Refusing
  // to close "main" changes nothing in the strip, so the count must stay the same.
  const auto pushes = tab_pushes(w);
  close_tab(w.app, "main");
  EXPECT_EQ(w.log.lines(), std::vector<std::string>{"[desktop] close_tab main"});
  EXPECT_EQ(w.order().front(), "main");
  EXPECT_TRUE(w.fake->webview("main"));
  EXPECT_EQ(tab_pushes(w), pushes);
}

// register_tab adds a label and entry without creating a web view. Closing such a tab has nothing
// to destroy in the shell, and that must not be treated as a failed close, or the label could not
// be removed; both the order and the entry map are cleared.
TEST_F(OpenTabs, ALabelWithoutWebViewStillLeaves) {
  register_tab(w.app, "profile", "profile", "投递档案");
  close_tab(w.app, "profile");
  EXPECT_EQ(w.order(), (std::vector<std::string>{"main", "web-0", "web-1", "web-2"}));
  EXPECT_EQ(w.active(), "web-2");
  EXPECT_FALSE(w.tabs().entries.count("profile"));
}

// A web view that cannot be closed keeps its tab: the strip and the window never disagree, and a later
// close succeeds.
TEST_F(OpenTabs, AViewThatCannotBeClosedKeepsItsTab) {
  activate_tab(w.app, "web-1");
  w.fake->fail(platform::fake::FakeOp::CloseWebview, "busy", 1);
  const auto pushes = tab_pushes(w);
  close_tab(w.app, "web-1");
  EXPECT_EQ(w.order(), (std::vector<std::string>{"main", "web-0", "web-1", "web-2"}));
  EXPECT_EQ(w.active(), "web-1");
  EXPECT_TRUE(w.fake->has_webview("web-1"));
  EXPECT_TRUE(w.fake->webview("web-1")->visible);
  // Inactive tabs are laid out at 0 x 0, so the full width shows that the failed close did not
  // leave the tab collapsed.
  EXPECT_EQ(w.fake->webview("web-1")->size.width, 1280);
  EXPECT_TRUE(w.log.contains("[desktop] close_tab web-1 failed: busy"));
  // The strip, which may have folded the tab away already, gets it back.
  EXPECT_EQ(tab_pushes(w), pushes + 1);
  EXPECT_NE(last_tab_push(w).find("\"label\":\"web-1\""), std::string::npos);
  EXPECT_TRUE(w.tabs().entries.count("web-1"));

  // The injected failure covered a single call, so this close goes through, and the rightmost
  // remaining tab becomes active.
  close_tab(w.app, "web-1");
  EXPECT_FALSE(w.fake->has_webview("web-1"));
  EXPECT_EQ(w.active(), "web-2");
}

// A web view that is already destroyed (its window went, or an earlier close did it) counts as closed:
// its tab leaves.
TEST_F(OpenTabs, AViewThatIsAlreadyClosedCountsAsClosed) {
  // Destroys the view directly in the fake shell, so the manager still lists web-1 when it is
  // asked to close it.
  ASSERT_TRUE(w.fake->close_webview("web-1"));
  close_tab(w.app, "web-1");
  EXPECT_EQ(w.order(), (std::vector<std::string>{"main", "web-0", "web-2"}));
  EXPECT_FALSE(w.fake->has_webview("web-1"));
  EXPECT_FALSE(w.log.contains("[desktop] close_tab web-1 failed: no web view web-1"));
}

// A label no tab has changes nothing: the tab shown stays shown, with its size and the focus, "main"
// keeps the strip, the strip gets no push (it already shows the truth), and the refusal is logged.
TEST_F(OpenTabs, ActivatingALabelNoTabHasChangesNothing) {
  activate_tab(w.app, "web-1");
  const auto pushes = tab_pushes(w);
  // Every baseline is taken after the activation above, which itself moves views, sets the focus
  // and pushes the list. An unchanged size of the call record then means the refused activations
  // did not reach the shell.
  const auto calls = w.fake->calls().size();
  w.log.clear();
  for (const char* label : {"web-99", "profile", ""}) {
    activate_tab(w.app, label);
    EXPECT_EQ(w.active(), "web-1") << label;
  }
  EXPECT_TRUE(w.fake->webview("web-1")->visible);
  EXPECT_EQ(w.fake->webview("web-1")->size.width, 1280);
  EXPECT_EQ(w.fake->webview("main")->size.height, 42);
  EXPECT_EQ(w.fake->calls().size(), calls) << "no geometry, focus or script call";
  EXPECT_EQ(tab_pushes(w), pushes);
  // Each attempt leaves two lines, the request and the refusal; the refusal also names the tab
  // that stays shown.
  EXPECT_EQ(w.log.lines(), (std::vector<std::string>{
                               "[desktop] activate_tab web-99",
                               "[desktop] activate_tab web-99 refused: no tab has this label; web-1 stays shown",
                               "[desktop] activate_tab profile",
                               "[desktop] activate_tab profile refused: no tab has this label; web-1 stays shown",
                               "[desktop] activate_tab ",
                               "[desktop] activate_tab  refused: no tab has this label; web-1 stays shown",
                           }));
  // A valid activation still works afterwards, so the refusals left the manager in a usable state.
  activate_tab(w.app, "web-0");
  EXPECT_TRUE(w.fake->webview("web-0")->visible);
  EXPECT_FALSE(w.fake->webview("web-1")->visible);
}

// Works in place on a plain list of labels. Both copies of web-0 go, the others keep their
// relative order, and a label that is absent leaves the list as it was.
TEST(RemoveTabLabel, RemovesEveryOccurrenceKeepingTheRest) {
  std::vector<std::string> order{"main", "web-0", "web-1", "web-0"};
  remove_tab_label(order, "web-0");
  EXPECT_EQ(order, (std::vector<std::string>{"main", "web-1"}));
  remove_tab_label(order, "nope");
  EXPECT_EQ(order, (std::vector<std::string>{"main", "web-1"}));
}

// ---- layout ----------------------------------------------------------------------------------------

struct Box {
  // Position and size in logical pixels, that is, physical pixels divided by the window's scale.
  // The defaulted comparison is exact on doubles, so expected values must be ones the layout
  // reaches without rounding error.
  double x, y, width, height;
  bool visible;
  friend bool operator==(const Box&, const Box&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x << "," << b.y << " " << b.width << "x" << b.height << (b.visible ? "" : " hidden") << ")";
  }
};

// Takes a snapshot of what the fake shell holds for the label. The label must have a web view,
// because the result is dereferenced without a check.
Box box_of(const TabsWorld& w, const std::string& label) {
  auto v = w.fake->webview(label);
  return {v->position.x, v->position.y, v->size.width, v->size.height, v->visible};
}

struct LayoutCase {
  const char* name;
  double scale;
  // Physical pixels. 1000 x 700 at scale 1.25 is 800 x 560 logical: an active tab gets 560 - 42 =
  // 518 of height, and "main" gets all 560 when it is active itself.
  platform::PhysicalSize inner;
  const char* active;
  Box main, web0, web1;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The small windows show the lower limits. 150 x 120 at scale 1 gives a width of 200, and a tab
// height of 100 instead of 120 - 42 = 78. 300 x 60 at scale 2 is 150 x 30: the width is raised to
// 200, but the height of an active "main" stays 30.
TEST_P(LayoutTest, GeometryFollowsWindowAndActiveTab) {
  const auto& c = GetParam();
  TabsWorld w;
  open_tab(w.app, "https://a.test/");
  open_tab(w.app, "https://b.test/");
  w.fake->set_scale_factor("main", c.scale);
  w.fake->set_inner_size("main", c.inner);
  activate_tab(w.app, c.active);
  EXPECT_EQ(box_of(w, "main"), c.main);
  EXPECT_EQ(box_of(w, "web-0"), c.web0);
  EXPECT_EQ(box_of(w, "web-1"), c.web1);
}

// An inactive tab keeps the position it had; its size is 0 x 0 and it is hidden.
INSTANTIATE_TEST_SUITE_P(
    Layout, LayoutTest,
    ::testing::Values(
        LayoutCase{"Scale125TabActive",
                   1.25,
                   {1000, 700},
                   "web-0",
                   {0, 0, 800, 42, true},
                   {0, 42, 800, 518, true},
                   {0, 42, 0, 0, false}},
        LayoutCase{"Scale125MainActive",
                   1.25,
                   {1000, 700},
                   "main",
                   {0, 0, 800, 560, true},
                   {0, 42, 0, 0, false},
                   {0, 42, 0, 0, false}},
        LayoutCase{
            "Floors", 1.0, {150, 120}, "web-1", {0, 0, 200, 42, true}, {0, 42, 0, 0, false}, {0, 42, 200, 100, true}},
        LayoutCase{"ShortWindowMainActive",
                   2.0,
                   {300, 60},
                   "main",
                   {0, 0, 200, 30, true},
                   {0, 42, 0, 0, false},
                   {0, 42, 0, 0, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, UnreadableWindowUsesDefaults) {
  TabsWorld w;
  open_tab(w.app, "https://a.test/");
  w.fake->fail(platform::fake::FakeOp::WindowScaleFactor, "gone");
  w.fake->fail(platform::fake::FakeOp::WindowInnerSize, "gone");
  // A scale of 2 that must go unnoticed: were it read, 1280 would become 640. The expected boxes
  // come from the defaults, scale 1 and 1280 x 840.
  w.fake->set_scale_factor("main", 2.0);
  layout(w.app);
  EXPECT_EQ(box_of(w, "web-0"), (Box{0, 42, 1280, 798, true}));
  EXPECT_EQ(box_of(w, "main"), (Box{0, 0, 1280, 42, true}));
}

TEST(Layout, LogLinesWhenAsked) {
  TabsWorld w(std::map<std::string, std::string>{{"ZORVEL_LAYOUT_LOG", ""}});
  open_tab(w.app, "https://a.test/");
  open_tab(w.app, "https://b.test/");
  w.fake->set_scale_factor("main", 1.25);
  w.fake->set_inner_size("main", {1000, 700});
  w.log.clear();
  layout(w.app);
  // The lines report physical pixels, rounded: the 42 of the strip times 1.25 is 52.5 and shows as
  // 53, and the tab height of 518 becomes 647.5 and shows as 648. The inactive web-0 keeps its
  // position with size 0x0.
  EXPECT_EQ(w.log.lines(), (std::vector<std::string>{
                               "[desktop] layout active=web-1 sf=1.25 inner=1000x700",
                               "[desktop]   wv main pos=Some(0,0) size=Some(1000x53)",
                               "[desktop]   wv web-0 pos=Some(0,53) size=Some(0x0)",
                               "[desktop]   wv web-1 pos=Some(0,53) size=Some(1000x648)",
                           }));
  w.log.clear();
  w.fake->set_scale_factor("main", 1.0);
  // Fails a single size query. "main" is reported first, so its line gets "None" for the size
  // while its position is still shown, and the layout carries on.
  w.fake->fail(platform::fake::FakeOp::WebviewSize, "gone", 1);
  layout(w.app);
  EXPECT_EQ(w.log.lines()[0], "[desktop] layout active=web-1 sf=1 inner=1000x700");
  EXPECT_EQ(w.log.lines()[1], "[desktop]   wv main pos=Some(0,0) size=None");
}

TEST(Layout, NoLinesWithoutTheVariable) {
  TabsWorld w;
  open_tab(w.app, "https://a.test/");
  w.log.clear();
  layout(w.app);
  EXPECT_TRUE(w.log.lines().empty());
}

// ---- navigation, titles, the push ------------------------------------------------------------------

struct NavCase {
  const char* op;
  const char* active;
  std::vector<std::string> scripts;  // evaluated in web-0
};
void PrintTo(const NavCase& c, std::ostream* os) { *os << c.op << " in " << c.active; }

class TabNavTest : public ::testing::TestWithParam<NavCase> {};

TEST_P(TabNavTest, RunsInTheActiveEmployerTabOnly) {
  const auto& c = GetParam();
  TabsWorld w;
  open_tab(w.app, "https://a.test/");
  register_tab(w.app, "profile", "profile", "投递档案");
  activate_tab(w.app, c.active);
  // Opening and registering tabs has already pushed lists into "main"; clearing them leaves just
  // what tab_nav evaluates.
  w.fake->clear_evaluations();
  tab_nav(w.app, c.op);
  EXPECT_EQ(w.scripts("web-0"), c.scripts);
  EXPECT_TRUE(w.scripts("main").empty());
}

// The operation names are matched exactly, so "Back" does nothing. A known operation does nothing
// either while "main" or the profile tab is active, and it is not redirected to web-0 in the
// background.
INSTANTIATE_TEST_SUITE_P(Navigation, TabNavTest,
                         ::testing::Values(NavCase{"back", "web-0", {"history.back();"}},
                                           NavCase{"forward", "web-0", {"history.forward();"}},
                                           NavCase{"reload", "web-0", {"location.reload();"}},
                                           NavCase{"Back", "web-0", {}}, NavCase{"back", "main", {}},
                                           NavCase{"back", "profile", {}}));

// The first title is pushed at once and the same title again is ignored. A different one arriving
// inside the gap is held back and goes out when the gap ends, which makes two pushes for three
// reports.
TEST(Titles, PushOnlyWhenTheTitleChanges) {
  TabsWorld w;
  open_tab(w.app, "https://a.test/");
  const auto pushes = tab_pushes(w);
  w.fake->report_title("web-0", "Apply");
  EXPECT_EQ(tab_pushes(w), pushes + 1);
  w.fake->report_title("web-0", "Apply");
  EXPECT_EQ(tab_pushes(w), pushes + 1);
  w.fake->report_title("web-0", "Apply - step 2");
  // Within the gap after the last title push: pushed at the gap's end.
  w.fake->advance(kTitlePushGap);
  w.fake->run_pending();
  EXPECT_EQ(tab_pushes(w), pushes + 2);
  // A title for a label without a tab, such as a late report from a closed page, is dropped
  // without a push.
  on_tab_title_changed(w.app, "web-9", "no such tab");
  EXPECT_EQ(tab_pushes(w), pushes + 2);
}

TEST(Titles, NavigationKeepsTheUrlTheTabWasOpenedWith) {
  TabsWorld w;
  open_tab(w.app, "https://a.test/start");
  w.fake->navigate("web-0", "https://a.test/elsewhere");
  // The title report brings a fresh push after the navigation, so the URL checked below was
  // written after the page had moved on.
  w.fake->report_title("web-0", "x");
  EXPECT_NE(last_tab_push(w).find("\"url\":\"https://a.test/start\""), std::string::npos);
}

TEST(PushTabList, TitlesAreJsonStringsWithOrderBeforeActive) {
  TabsWorld w;
  open_tab(w.app, "https://a.test/");
  // Covers the characters that could break the script's string: quotes, the backslash and the line
  // break are escaped, and the valid three-byte character passes through. The lone byte FF is not
  // valid UTF-8 and becomes the replacement character, EF BF BD. The closing script tag stays as
  // it is.
  w.fake->report_title("web-0", "\"quoted\" \\ </script><b>x</b>\n\xE4\xB8\xAD\xFF");
  EXPECT_EQ(last_tab_push(w),
            "window.__zorvelSetTabs && window.__zorvelSetTabs({\"order\":[{\"label\":\"main\",\"title\":\"Zorvel "
            "Jobs\",\"url\":\"https://www.zorveljobs.com\"},{\"label\":\"web-0\",\"title\":\"\\\"quoted\\\" \\\\ "
            "</script><b>x</b>\\n\xE4\xB8\xAD\xEF\xBF\xBD\",\"url\":\"https://a.test/\"}],\"active\":\"web-0\"});");
}

// The list names every tab's title and URL: it goes to "main" only while "main" shows the service
// origin (a plain link of the service page may take "main" to any site), and again once it does.
TEST(PushTabList, OnlyWhileMainShowsTheServiceOrigin) {
  // Scheme, host and port must all match the service origin, while path, query and fragment do not
  // matter. The refused rows differ in the host, the scheme or the port, or have no web origin at
  // all.
  struct Case {
    const char* shown;
    bool pushed;
  } cases[] = {
      {"https://www.zorveljobs.com/jobs?x=1#top", true},
      {"https://evil.test/", false},
      {"http://www.zorveljobs.com/", false},
      {"https://www.zorveljobs.com:8443/", false},
      {"data:text/html,x", false},
      {"about:blank", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    TabsWorld w;
    // Set before the first tab opens, so every push attempt in this round already sees the address
    // under test.
    w.fake->set_current_url("main", c.shown);
    open_tab(w.app, "https://a.test/");
    w.fake->report_title("web-0", "A");
    dispatch_desktop_hook(w.app, *base::parse_url(std::string(testing::kService) + "/__desktop_hook__?action=hello"),
                          HookSender{testing::kService, c.shown});
    // Three triggers, one push each: the opening, the new title and the hello message. On a
    // foreign page all three are withheld.
    EXPECT_EQ(tab_pushes(w), c.pushed ? 3 : 0);
  }
}

TEST(PushTabList, ALabelWithoutEntryGetsEmptyTitleAndUrlAndNothingIsSentWithoutMain) {
  TabsWorld w;
  // Puts a label into the order with no matching entry. The push must still list it, with empty
  // strings, rather than fail or leave it out.
  w.tabs().order.push_back("web-5");
  push_tab_list(w.app);
  EXPECT_NE(last_tab_push(w).find("{\"label\":\"web-5\",\"title\":\"\",\"url\":\"\"}"), std::string::npos);

  ASSERT_TRUE(w.fake->close_webview("main"));
  w.fake->forget_webview("main");
  // Drops the earlier push, so the check that follows sees just what the call without "main"
  // evaluates.
  w.fake->clear_evaluations();
  push_tab_list(w.app);
  EXPECT_TRUE(w.fake->evaluations().empty());
}

// The tab state has no locks: every function that reads or changes it, here and in the stores and the
// fill, ends the process by name when it is called off the UI thread.
TEST(TabsDeathTest, EveryReaderOfTheTabStateRefusesOtherThreadsByName) {
  // The process has, or may have, other threads, and a plain fork would copy just the calling one.
  // In this style GoogleTest starts the test binary again for each death check and runs this test
  // up to that statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TabsWorld w;
  const base::Url hook = *base::parse_url(std::string(testing::kService) + "/__desktop_hook__?action=native");
  struct Case {
    // The function named in the exit message. In the last two rows this is a reader that is
    // reached through a request handler, not the handler that is called.
    const char* name;
    std::function<void(const platform::AppHandle&)> call;
  } cases[] = {
      {"open_tab", [](const platform::AppHandle& app) { open_tab(app, "https://a.test/"); }},
      {"request_open_tab", [](const platform::AppHandle& app) { request_open_tab(app, "main", "https://a.test/"); }},
      {"register_tab", [](const platform::AppHandle& app) { register_tab(app, "web-0", "https://a.test/", ""); }},
      {"activate_tab", [](const platform::AppHandle& app) { activate_tab(app, "main"); }},
      {"close_tab", [](const platform::AppHandle& app) { close_tab(app, "web-0"); }},
      {"layout", [](const platform::AppHandle& app) { layout(app); }},
      {"tab_nav", [](const platform::AppHandle& app) { tab_nav(app, "back"); }},
      {"push_tab_list", [](const platform::AppHandle& app) { push_tab_list(app); }},
      {"on_tab_title_changed", [](const platform::AppHandle& app) { on_tab_title_changed(app, "web-0", "t"); }},
      {"open_profile_tab", [](const platform::AppHandle& app) { stores::open_profile_tab(app); }},
      {"refresh_fill_tabs", [](const platform::AppHandle& app) { fill::refresh_fill_tabs(app); }},
      {"is_active_tab", [&](const platform::AppHandle& app) { fill::handle_native_request(app, "web-0", hook, {}); }},
      {"active_label", [&](const platform::AppHandle& app) { stores::handle_attach_get(app, "web-0", hook, {}); }},
  };
  for (const auto& c : cases) {
    // The call runs on a new thread while the test's own thread waits in join. The process has to
    // end with code 101 and this text on standard error; a call that simply returns lets the join
    // finish and fails the check.
    EXPECT_EXIT(std::thread([&] { c.call(w.app); }).join(), ::testing::ExitedWithCode(101),
                std::string(c.name) + " called off the UI thread");
  }
}

}  // namespace
}  // namespace zorvel::shell
