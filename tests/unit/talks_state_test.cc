// The talks state: talks-fetch.json (load, atomic save), the "talks-result" and "talks-login-done"
// actions through the main page's dispatcher, the login retry with its one-pull-at-a-time rule, and
// the schedule of the talks thread on injected sleeps.
#include "talks/talks_state.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <thread>

#include "base/fs.h"
#include "shell/dispatch.h"
#include "support/talks_world.h"
#include "talks/talks_pull.h"
#include "talks/talks_sync.h"

namespace zorvel::talks {
namespace {

using base::Json;
using testing::page_reply;
using testing::talk;
using testing::TalksWorld;

const std::string kFp(64, 'a');
const std::string kFp2 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

void write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<std::string> read(const std::filesystem::path& path) {
  auto text = base::read_file_if_exists(path);
  return text ? *text : std::nullopt;
}

// Sends a hook of the service page in "main" through the real dispatcher (and its sender gate).
void hook(TalksWorld& w, const std::string& query) {
  auto url = base::parse_url(std::string(testing::kService) + "/__desktop_hook__?" + query);
  ASSERT_TRUE(url);
  // Sent by the page "main" shows.
  const std::string shown = w.fake->webview_url("main").value_or("");
  shell::dispatch_desktop_hook(w.app, *url, shell::hook_sender({shown, shown}));
}

TEST(TalksFetchFile, LoadsOnlyAFingerprint) {
  const struct {
    const char* why;
    std::optional<std::string> file;
    std::string loaded;
  } cases[] = {
      {"no file", std::nullopt, ""},
      {"the stored fingerprint", R"({"at":1767225600,"fingerprint":")" + kFp + R"("})", kFp},
      {"not JSON", "fingerprint=" + kFp, ""},
      {"not UTF-8", "{\"fingerprint\":\"\xff\"}", ""},
      {"a number", R"({"at":1,"fingerprint":12})", ""},
      {"the empty text", R"({"fingerprint":""})", ""},
      {"not 64 hex digits", R"({"fingerprint":"abc"})", ""},
      {"upper-case hex is not our form", R"({"fingerprint":")" + std::string(64, 'A') + R"("})", ""},
      {"a planted script", R"({"fingerprint":"');alert(1);//"})", ""},
      {"not an object", R"([")" + kFp + R"("])", ""},
  };
  for (const auto& c : cases) {
    TalksWorld w;
    if (c.file) write(w.fetch_file(), *c.file);
    EXPECT_EQ(load_talks_fingerprint(w.app), c.loaded) << c.why;
  }
  TalksWorld w;
  w.env.unset("XDG_DATA_HOME");
  w.env.unset("HOME");
  EXPECT_EQ(talks_fetch_path(w.app), std::nullopt);
  EXPECT_EQ(load_talks_fingerprint(w.app), "");
  save_talks_fetch(w.app, kFp);  // no data folder: nothing happens, nothing breaks
}

TEST(TalksResult, StoresOnlyAnAcceptedFingerprint) {
  const struct {
    const char* why;
    std::string query;
    bool stored;
  } cases[] = {
      {"ok", "action=talks-result&status=ok&fp=" + kFp, true},
      {"unchanged", "action=talks-result&status=unchanged&fp=" + kFp, true},
      {"ok with an empty fp", "action=talks-result&status=ok&fp=", false},
      {"ok without fp", "action=talks-result&status=ok", false},
      {"OK in capitals", "action=talks-result&status=OK&fp=" + kFp, false},
      {"auth", "action=talks-result&status=auth&fp=" + kFp, false},
      {"error", "action=talks-result&status=error&fp=" + kFp, false},
      {"no status", "action=talks-result&fp=" + kFp, false},
      {"an fp that is no fingerprint", "action=talks-result&status=ok&fp=not-a-fingerprint", false},
      {"63 digits", "action=talks-result&status=ok&fp=" + kFp.substr(1), false},
  };
  for (const auto& c : cases) {
    TalksWorld w;
    w.clock.advance(std::chrono::seconds(90));
    hook(w, c.query);
    EXPECT_EQ(stored_fingerprint(w.app), c.stored ? kFp : "") << c.why;
    auto file = read(w.fetch_file());
    if (c.stored) {
      ASSERT_TRUE(file) << c.why;
      EXPECT_EQ(*file, R"({"at":1767225690,"fingerprint":")" + kFp + R"("})") << c.why;
      EXPECT_EQ(load_talks_fingerprint(w.app), kFp);
    } else {
      EXPECT_FALSE(file) << c.why;
    }
  }
}

TEST(TalksResult, LogsTheStatusEscapedAndReplacesTheFileWhole) {
  TalksWorld w;
  hook(w, "action=talks-result&status=ok%0A%5Bdesktop%5D+forged&fp=" + kFp);
  EXPECT_TRUE(w.log.contains("[desktop] talks-result status=ok\\n[desktop] forged"));
  hook(w, "action=talks-result&status=ok&fp=" + kFp);
  hook(w, "action=talks-result&status=unchanged&fp=" + kFp2);
  EXPECT_EQ(stored_fingerprint(w.app), kFp2);
  EXPECT_EQ(load_talks_fingerprint(w.app), kFp2);
  // Only the file is in the folder: no temporary file left behind.
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(w.fetch_file().parent_path())) {
    ++entries;
    EXPECT_EQ(e.path().filename(), "talks-fetch.json");
  }
  EXPECT_EQ(entries, 1u);

  // A write that fails keeps the old file whole; the fingerprint in memory moves on all the same.
  {
    base::AtomicWriteFault fault(base::AtomicWriteStep::Rename);
    hook(w, "action=talks-result&status=ok&fp=" + kFp);
  }
  EXPECT_EQ(stored_fingerprint(w.app), kFp);
  EXPECT_EQ(load_talks_fingerprint(w.app), kFp2);
}

TEST(TalksResult, AForeignPageInMainCannotStore) {
  TalksWorld w;
  w.fake->set_current_url("main", "https://evil.example.test/");
  hook(w, "action=talks-result&status=ok&fp=" + kFp);
  EXPECT_EQ(stored_fingerprint(w.app), "");
  EXPECT_FALSE(read(w.fetch_file()));
}

// A career site whose answers wait until the test lets them go, so that a pull can be held running.
struct HeldSite {
  std::mutex mu;
  std::condition_variable cv;
  int arrived = 0;
  int released = 0;
  std::vector<std::optional<std::string>> cookies;

  base::HttpOutcome answer(const base::HttpRequest& request) {
    std::unique_lock lock(mu);
    std::optional<std::string> cookie;
    for (const auto& [name, value] : request.headers) {
      if (name == "Cookie") cookie = value;
    }
    cookies.push_back(cookie);
    const int me = ++arrived;
    cv.notify_all();
    cv.wait(lock, [&] { return released >= me; });
    return page_reply(Json::array({talk("a", "2026-01-02")}), 1);
  }
  void wait_arrived(int n) {
    std::unique_lock lock(mu);
    cv.wait_for(lock, std::chrono::seconds(5), [&] { return arrived >= n; });
  }
  void release_all() {
    std::lock_guard lock(mu);
    released = 1 << 20;
    cv.notify_all();
  }
};

TEST(TalksLoginRetry, StoresTheFreshCookieAndJoinsARunningPull) {
  TalksWorld w;
  platform::WebViewSpec spec;
  spec.label = "web-0";
  spec.url = "https://career.example.test/";
  ASSERT_TRUE(w.fake->add_child_webview("main", spec, {0, 42}, {100, 100}));
  store_cookie(w.app, "js_session=old");

  HeldSite site;
  w.site = [&](int, const base::HttpRequest& r) { return site.answer(r); };

  // A periodic pull is under way with the old cookie ...
  std::thread periodic([&] { talks_pull_once_at_a_time(w.app); });
  site.wait_arrived(1);
  // ... when the user logs in and presses "我已登录": the retry reads the cookie afresh, stores it and
  // joins the running pull instead of sending a second request alongside it.
  w.fake->set_cookies("web-0", {platform::Cookie{"js_session", "fresh", "career.example.test", "/", true, true}});
  std::atomic<bool> retried{false};
  std::thread retry([&] {
    talks_login_retry(w.app);
    retried = true;
  });
  w.run_posted_until([&] { return retried.load(); });
  retry.join();
  EXPECT_EQ(site.arrived, 1) << "no second pull while one runs";
  EXPECT_EQ(stored_cookie(w.app), std::optional<std::string>("js_session=fresh"));
  EXPECT_TRUE(w.log.contains("[desktop] talks: cookie from webview = true"));

  // Once the running pull ends, it pulls once more, with the fresh cookie.
  site.release_all();
  periodic.join();
  ASSERT_EQ(site.cookies.size(), 2u);
  EXPECT_EQ(site.cookies[0], std::optional<std::string>("js_session=old"));
  EXPECT_EQ(site.cookies[1], std::optional<std::string>("js_session=fresh"));
  for (const auto& line : w.log.lines()) EXPECT_EQ(line.find("fresh"), std::string::npos) << "cookie logged: " << line;

  // A retry that finds no career cookie clears the stored one.
  w.fake->set_cookies("web-0", {});
  std::atomic<bool> cleared{false};
  std::thread again([&] {
    talks_login_retry(w.app);
    cleared = true;
  });
  w.run_posted_until([&] { return cleared.load(); });
  again.join();
  EXPECT_EQ(stored_cookie(w.app), std::nullopt);
  EXPECT_TRUE(w.log.contains("[desktop] talks: cookie from webview = false"));
  EXPECT_EQ(site.cookies.back(), std::nullopt);
}

TEST(TalksSchedule, ThirtySecondsThenEverySixHoursUntilStopped) {
  TalksWorld w;
  std::vector<std::chrono::nanoseconds> sleeps;
  int pulls_seen = 0;
  w.site = [&](int, const base::HttpRequest&) {
    ++pulls_seen;
    return page_reply(Json::array(), 0);
  };
  // The fifth sleep is where the client ends.
  talks_sync_schedule(w.app, [&](std::chrono::nanoseconds d) {
    sleeps.push_back(d);
    return sleeps.size() < 5;
  });
  using std::chrono::seconds;
  EXPECT_EQ(sleeps, (std::vector<std::chrono::nanoseconds>{seconds(30), seconds(21570), seconds(30), seconds(21570),
                                                           seconds(30)}));
  EXPECT_EQ(pulls_seen, 2);
  EXPECT_EQ(kFirstPullDelay + kPullInterval, seconds(6 * 3600));
}

TEST(TalksLoginRetry, EachPressIsABoundedWorkerAndPullsNeverOverlap) {
  TalksWorld w;
  HeldSite site;
  w.site = [&](int, const base::HttpRequest& r) { return site.answer(r); };
  auto& workers = w.app->workers();
  auto retries = [&] { return workers.running(kLoginRetryWorkerKind); };

  hook(w, "action=talks-login-done");
  EXPECT_TRUE(w.log.contains("[desktop] talks: login-done, will retry in thread"));
  // The retry reads the cookie through the UI thread (none: no career tab), then pulls; the pull waits.
  w.run_posted_until([&] { return w.log.contains("[desktop] talks: cookie from webview = false"); });
  site.wait_arrived(1);

  // A second press while that pull runs joins it, and its worker ends at once.
  hook(w, "action=talks-login-done");
  ASSERT_TRUE(w.run_posted_until([&] {
    return w.log.contains("[desktop] talks: login retry joins the running pull (one more pull follows it)");
  }));
  EXPECT_EQ(site.arrived, 1);
  site.release_all();
  ASSERT_TRUE(w.run_posted_until([&] { return retries() == 0; }));
  EXPECT_EQ(site.arrived, 2) << "the joined press gave exactly one more pull, after the first";

  // With the bound reached, a press is refused with a line and nothing else happens.
  HeldSite held;
  w.site = [&](int, const base::HttpRequest& r) { return held.answer(r); };
  workers.set_limit(kLoginRetryWorkerKind, 1);
  hook(w, "action=talks-login-done");
  w.run_posted_until([&] { return held.arrived >= 1; });
  hook(w, "action=talks-login-done");
  bool refused = false;
  for (const auto& line : w.log.lines()) refused |= line.starts_with("[desktop] talks: login retry not started: ");
  EXPECT_TRUE(refused);
  held.release_all();
  ASSERT_TRUE(w.run_posted_until([&] { return retries() == 0; }));
  EXPECT_EQ(held.arrived, 1);
}

TEST(TalksSchedule, TheWorkerEndsWhenTheClientStopsItsWorkers) {
  TalksWorld w;
  std::atomic<int> pulls{0};
  w.site = [&](int, const base::HttpRequest&) {
    ++pulls;
    return page_reply(Json::array(), 0);
  };
  ASSERT_TRUE(w.app->workers().spawn("talks", "talks-sync", [app = w.app] { talks_sync_loop(app); }));
  ASSERT_TRUE(w.clock.wait_for_sleepers(1));
  w.clock.advance(std::chrono::seconds(29));
  EXPECT_EQ(pulls.load(), 0);
  w.clock.advance(std::chrono::seconds(1));
  for (int i = 0; i < 500 && pulls.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(pulls.load(), 1) << "the first pull 30 s after start";
  ASSERT_TRUE(w.clock.wait_for_sleepers(1));
  // Hours of sleep left: stopping wakes the worker at once and it pulls no more.
  w.app->workers().stop_and_join();
  EXPECT_EQ(w.app->workers().running("talks"), 0u);
  EXPECT_EQ(pulls.load(), 1);
}

}  // namespace
}  // namespace zorvel::talks
