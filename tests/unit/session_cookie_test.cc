// The one session-cookie reader: domain matching, the pairs it takes from a cookie store, and the
// search through the main window's web views that the AI requests and the talks pull both ask with
// queries of their own.
#include "shell/session_cookie.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/tabs_world.h"

namespace zorvel::shell {
namespace {

using testing::TabsWorld;

TEST(SessionCookie, DomainMatch) {
  const struct {
    const char* domain;
    const char* host;
    bool match;
  } cases[] = {
      {"career.example.test", "career.example.test", true},
      {".career.example.test", "career.example.test", true},  // the leading dot is ignored
      {"Example.TEST", "career.example.test", true},          // parent domain, any case
      {".zorveljobs.com", "www.zorveljobs.com", true},
      {"ZorvelJobs.com", "www.zorveljobs.com", true},
      {"reer.example.test", "career.example.test", false},   // a suffix that is no label boundary
      {"jobs.com", "www.zorveljobs.com", false},             // not at a dot
      {"evilzorveljobs.com", "www.zorveljobs.com", false},   // another site
      {"www.zorveljobs.com", "career.example.test", false},  // the service's own cookie
      {"example.test.evil", "career.example.test", false},
      {"sub.career.example.test", "career.example.test", false},  // a child never matches its parent
      {"www.zorveljobs.com", "zorveljobs.com", false},
      {"", "career.example.test", false},
      {".", "career.example.test", false},
      {"career.example.test", "", false},
      {"127.0.0.1", "127.0.0.1", true},
      {"0.0.1", "127.0.0.1", false},  // addresses have no parent domains
      {"0.0.1", "10.0.0.1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cookie_domain_matches(c.domain, c.host), c.match) << c.domain << " / " << c.host;
  }
}

platform::Cookie cookie(std::string name, std::string value, std::string domain) {
  return platform::Cookie{std::move(name), std::move(value), std::move(domain), "/", true, true};
}

TEST(SessionCookie, PairsKeepTheSiteCookiesInStoreOrder) {
  const std::vector<platform::Cookie> store = {
      cookie("js_session", "service-secret", "www.zorveljobs.com"),
      cookie("js_session", "host", "career.example.test"),
      cookie("other", "x", "career.example.test"),
      cookie("JS_SESSION", "y", "career.example.test"),                   // names are exact
      cookie("js_session", "split\r\nX-Evil: 1", "career.example.test"),  // would add a header
      cookie("js_session", std::string("nul\0x", 5), "career.example.test"),
      cookie("js_session", "parent", ".example.test"),
      cookie("js_session", "lookalike", "evilcareer.example.test"),
  };
  EXPECT_EQ(session_cookie_pairs(store, "career.example.test"),
            (std::vector<std::string>{"js_session=host", "js_session=parent"}));
  EXPECT_TRUE(session_cookie_pairs({}, "career.example.test").empty());
}

// Runs the reader on a thread of its own while the test thread plays the UI thread.
std::optional<std::string> read_on_worker(TabsWorld& w, const SessionCookieQuery& query) {
  std::optional<std::string> result;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    result = read_session_cookie(w.app, query);
    done = true;
  });
  w.run_posted_until([&] { return done.load(); });
  worker.join();
  return result;
}

// One set of web views, asked by each kind of query: which views count, which of their cookies go,
// and for which address they are read.
TEST(SessionCookie, EachQueryFindsItsOwnView) {
  TabsWorld w;
  auto add = [&](const std::string& label, const std::string& url, std::vector<platform::Cookie> cookies) {
    ASSERT_TRUE(w.fake->add_child_webview("main", {.label = label, .url = url}, {0, 42}, {100, 100}));
    w.fake->set_cookies(label, std::move(cookies));
  };
  w.fake->set_cookies("main", {cookie("js_session", "main", "www.zorveljobs.com")});
  add("web-0", "https://site.test:8443/", {cookie("js_session", "port", "site.test")});
  add("web-1", "https://site.test/a",
      {cookie("js_session", "one", "site.test"), cookie("js_session", "two", ".site.test")});
  add("web-2", "http://site.test.evil.test/", {cookie("js_session", "bait", "site.test")});

  const struct {
    const char* why;
    SessionCookieQuery query;
    std::optional<std::string> cookie;
    std::string read_from;  // the view whose cookies gave the answer, and the address they were read for
    std::string read_for;
  } cases[] = {
      {"host only: the first view on the host, any port, its own address, its first cookie",
       {.host = "site.test"},
       "js_session=port",
       "web-0",
       "https://site.test:8443/"},
      {"host and port: the view on the default port, every cookie joined",
       {.host = "site.test", .port_too = true, .cookie_url = "https://site.test/api", .all_pairs = true},
       "js_session=one; js_session=two",
       "web-1",
       "https://site.test/api"},
      {"the service page itself",
       {.host = "www.zorveljobs.com"},
       "js_session=main",
       "main",
       "https://www.zorveljobs.com/"},
      {"no view on the host", {.host = "other.test"}, std::nullopt, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto before = [&](const std::string& label) { return w.fake->webview(label)->cookie_reads.size(); };
    const size_t read_before = c.read_from.empty() ? 0 : before(c.read_from);
    EXPECT_EQ(read_on_worker(w, c.query), c.cookie);
    if (!c.read_from.empty()) {
      const auto reads = w.fake->webview(c.read_from)->cookie_reads;
      ASSERT_EQ(reads.size(), read_before + 1);
      EXPECT_EQ(reads.back(), c.read_for);
    }
    EXPECT_EQ(w.fake->webview("web-2")->cookie_reads.size(), 0u) << "a look-alike host is never read";
  }
}

TEST(SessionCookie, OnTheUiThreadItAnswersNoneAtOnce) {
  TabsWorld w;
  w.fake->set_cookies("main", {cookie("js_session", "main", "www.zorveljobs.com")});
  EXPECT_EQ(read_session_cookie(w.app, {.host = "www.zorveljobs.com"}), std::nullopt);
  EXPECT_EQ(w.fake->pending(), 0u) << "nothing asked of the UI thread it would have to wait for";
}

// A UI thread that does not answer in time: the worker goes on without a cookie, and what it left in
// the UI queue holds the application only weakly, so the queue of a shell the application owns never
// keeps the application alive.
TEST(SessionCookie, AnUnansweredReadGivesNoneAndLeavesNoHoldOnTheApplication) {
  TabsWorld w;
  w.fake->set_cookies("main", {cookie("js_session", "main", "www.zorveljobs.com")});
  const long owners = w.app.use_count();
  std::optional<std::string> result = "unset";
  std::thread worker([&] {
    result = read_session_cookie(w.app, {.host = "www.zorveljobs.com", .wait = std::chrono::milliseconds(1)});
  });
  worker.join();  // the queue is not run: the search waits there
  EXPECT_EQ(result, std::nullopt);
  EXPECT_GE(w.fake->pending(), 1u);
  EXPECT_EQ(w.app.use_count(), owners);
  w.fake->run_pending();  // the late search finds nobody waiting and ends quietly
}

// The client is ending: a read gives up at once, however long its wait, since the UI thread is about
// to join the worker (a reader that waited its full hour would hold the exit).
TEST(SessionCookie, StoppingWorkersEndTheWaitAtOnce) {
  TabsWorld w;
  w.app->workers().stop_and_join();
  std::optional<std::string> result = "unset";
  std::thread worker(
      [&] { result = read_session_cookie(w.app, {.host = "www.zorveljobs.com", .wait = std::chrono::hours(1)}); });
  worker.join();
  EXPECT_EQ(result, std::nullopt);
}

}  // namespace
}  // namespace zorvel::shell
