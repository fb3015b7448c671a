// The talks pull on the fake backend with a scripted career site and a manual clock (today is
// 2026-01-01 UTC, so the window ends 2026-02-01): paging, the date window, the classification of
// every answer, the fingerprint, the hand-over to "main", and the cookie read from the web views.
#include "talks/talks_pull.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/sha256.h"
#include "support/talks_world.h"
#include "talks/talks_state.h"

namespace zorvel::talks {
namespace {

using base::Json;
using testing::body_reply;
using testing::kCareer;
using testing::page_reply;
using testing::talk;
using testing::TalksWorld;

// Tests the pull from the bottom up: building one request, paging with a lambda as the sender,
// sorting a single answer into records, login or failure, the fingerprint, and then talks_pull
// inside an app on the fake backend. The lower layers take the window and the cookie as arguments,
// while the client tests use TalksWorld, whose site lambda answers and whose fake and log keep the
// results. Those tests clear what an earlier pull left before they check the next one. Reading
// cookies from web views needs a worker thread, with the test thread running the tasks it posts.
const DateWindow kWindow{"2026-01-01", "2026-02-01"};

std::vector<std::string> ids(const std::vector<Json>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.value("xjhbh", ""));
  return out;
}

int current_of(const base::HttpRequest& request) { return Json::parse(request.body)["current"].get<int>(); }

// ---- request ----------------------------------------------------------------------------------

TEST(TalksRequest, HeadersInOrderBodyBytesAndCookieOnlyWhenGiven) {
  base::HttpRequest r = talks_request(kCareer, 3, std::nullopt);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.url, std::string(kCareer) + "/v5-api/jyxt/wzsy/getZhXjhQtListAjax.zf");
  EXPECT_EQ(r.timeout, std::chrono::seconds(60));
  const base::HttpHeaders base_headers{{"Content-Type", "application/json;charset=UTF-8"},
                                       {"Accept", "application/json"},
                                       {"User-Agent", "zorvel-desktop-talks/1.0 (user-contributed)"}};
  EXPECT_EQ(r.headers, base_headers);
  // Compared byte for byte, so a new key order or a space in the body fails here.
  EXPECT_EQ(r.body, R"({"byzd4":"","current":3,"dwhydm":"","dwxzdm":"","size":100,"xjhmc":"","xxdm":"10335"})");

  EXPECT_EQ(talks_request(kCareer, 1, std::string("")).headers, base_headers) << "an empty cookie is not sent";
  auto with = base_headers;
  with.emplace_back("Cookie", "js_session=a; js_session=b");
  EXPECT_EQ(talks_request(kCareer, 1, std::string("js_session=a; js_session=b")).headers, with);
}

// ---- paging and the date window ----------------------------------------------------------------

struct PagingCase {
  const char* why;
  std::function<base::HttpOutcome(int page)> site;
  int requests;
  size_t kept;
};

// Another page is asked for only when the page just read was full, 100 records before the date
// filter, when pages read times 100 is less than total, and when fewer than 200 pages were read.
// In the last row page 1 holds 100 records of 2025-12-31: none is kept, but the page is full and
// 100 is less than 150, so page 2 is asked for and gives the 100 kept.
TEST(TalksPaging, TheRuleForTheNextPage) {
  const PagingCase cases[] = {
      {"250 records: pages 1 and 2 full, page 3 is the last (300 is not less than 250)",
       [](int p) { return page_reply(testing::talks(p < 3 ? 100 : 50, "2026-01-10", p * 1000), 250); }, 3, 250},
      {"a page of 99 ends the paging whatever total says",
       [](int p) { return page_reply(testing::talks(99, "2026-01-10", p * 1000), 100000); }, 1, 99},
      {"at most 200 pages", [](int p) { return page_reply(testing::talks(100, "2026-01-10", p * 1000), 1000000); }, 200,
       20000},
      {"total 100 and a full page: 100 is not less than 100",
       [](int p) { return page_reply(testing::talks(100, "2026-01-10", p * 1000), 100); }, 1, 100},
      {"no total: no second page", [](int p) { return page_reply(testing::talks(100, "2026-01-10", p * 1000)); }, 1,
       100},
      {"a negative total is no total",
       [](int p) { return page_reply(testing::talks(100, "2026-01-10", p * 1000), -5); }, 1, 100},
      {"a total that is no integer is no total",
       [](int p) { return page_reply(testing::talks(100, "2026-01-10", p * 1000), "900"); }, 1, 100},
      {"skipped records count towards a full page",
       [](int p) { return page_reply(testing::talks(100, p == 1 ? "2025-12-31" : "2026-01-02", p * 1000), 150); }, 2,
       100},
  };
  for (const auto& c : cases) {
    int asked = 0;
    std::vector<int> pages;
    PullOutcome out = pull_talks_pages(
        [&](const base::HttpRequest& r) {
          ++asked;
          pages.push_back(current_of(r));
          return c.site(asked);
        },
        kCareer, std::nullopt, kWindow);
    EXPECT_EQ(out.kind, PullOutcome::Kind::Records) << c.why;
    EXPECT_EQ(out.requests, c.requests) << c.why;
    // The count the pull reports is held against the calls the sender really got.
    EXPECT_EQ(asked, c.requests) << c.why;
    EXPECT_EQ(out.records.size(), c.kept) << c.why;
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) ASSERT_EQ(pages[i], i + 1) << c.why;
  }
}

TEST(TalksPaging, DateWindowKeepsTheLastDayAndStopsAtTheDayAfter) {
  // The order matters. The day after the window stands before records that lie inside it, so their
  // absence shows that the stop cuts off the rest of the page. The short date, compared as text,
  // would sort after 2026-02-01, because its sixth byte is 1 and not 0, so it has to be dropped
  // before it can count as a stop. The last day is kept with its time attached, so only the date
  // part decides.
  Json page = Json::array({
      talk("before", "2025-12-31 23:00"),           // before today: skipped
      talk("today", "2026-01-01"),                  // the first day of the window
      talk("short", "2026-1-5"),                    // no leading zeros, under 10 bytes: skipped, no stop
      Json{{"xjhbh", "no-date"}},                   // no date: skipped
      Json{{"xjhbh", "num"}, {"xjhrq", 20260105}},  // a date that is no text: skipped
      "not a record",                               // skipped
      talk("last", "2026-02-01 09:00"),             // the last day of the window: kept
      talk("after", "2026-02-02"),                  // the day after: stops the page and the pull
      talk("inside-but-late", "2026-01-20"),
  });
  // Nine entries and 91 more make a full page of 100, so a short page cannot be the reason that
  // paging ends.
  for (int i = 0; i < 91; ++i) page.push_back(talk("pad" + std::to_string(i), "2026-01-03"));
  int asked = 0;
  PullOutcome out = pull_talks_pages(
      [&](const base::HttpRequest&) {
        ++asked;
        return page_reply(page, 1000);
      },
      kCareer, std::nullopt, kWindow);
  EXPECT_EQ(asked, 1) << "a stop asks for no further page, even with total 1000 and a full page";
  EXPECT_EQ(ids(out.records), (std::vector<std::string>{"today", "last"}));

  // The window ends 31 days after its first day: from 1 January to 1 February. One second earlier
  // in UTC the day is still 2025-12-31.
  EXPECT_EQ(talks_window(base::WallTime{1'767'225'600, 0}).last, "2026-02-01");
  EXPECT_EQ(talks_window(base::WallTime{1'767'225'599, 0}).first, "2025-12-31") << "UTC, not local time";
  // February 2025 has 28 days, so 31 days after the 1st is 4 March, not 1 March: the window counts
  // days and not calendar months.
  const DateWindow leap = talks_window(base::WallTime{1'738'368'000, 0});  // 2025-02-01
  EXPECT_EQ(leap.last, "2025-03-04");
}

// ---- classification ------------------------------------------------------------------------------

base::HttpOutcome redirect_to(const std::string& location) {
  // The client reports a redirect it did not follow as a transport failure with the response
  // attached. The classifier needs that response, because only the Location header tells a login
  // redirect from any other.
  base::HttpResponse r;
  r.status = 302;
  r.headers = {{"Location", location}};
  base::TransportFailure f{base::TransportKind::Redirect, "HTTP 302 redirect not followed", r};
  return f;
}

base::HttpOutcome json_reply(const std::string& json) { return body_reply(json); }

// The rows also fix the order of the tests. The status goes before the body: a 500 whose JSON says
// code 401 is a failure, not a login demand. The code goes before success and result: 4001 with
// success true and a proper list is still a login demand. Values are not converted, so the text
// "401" is no code and the text "false" is no refusal, and both rows end as records.
TEST(TalksClassification, EveryLoginAndErrorForm) {
  using K = TalksAnswer::Kind;
  const struct {
    const char* why;
    base::HttpOutcome outcome;
    K kind;
    // Filled for a failure only; login and record rows expect it empty.
    std::string message;
  } cases[] = {
      {"no status arrived: the client's text",
       base::TransportFailure{base::TransportKind::Connect, "Couldn't connect to server", std::nullopt}, K::Failure,
       "Couldn't connect to server"},
      {"timeout", base::TransportFailure{base::TransportKind::Timeout, "Timeout was reached", std::nullopt}, K::Failure,
       "Timeout was reached"},
      {"a body above the client's limit",
       base::TransportFailure{base::TransportKind::TooLarge, "response body larger than 10485760 bytes", std::nullopt},
       K::Failure, "response body larger than 10485760 bytes"},
      {"401", body_reply("{}", 401), K::Login, ""},
      {"403 with an HTML body", body_reply("<html>forbidden</html>", 403), K::Login, ""},
      {"500", body_reply(R"({"code":401})", 500), K::Failure, "HTTP 500"},
      {"404", body_reply("nothing", 404), K::Failure, "HTTP 404"},
      {"a redirect to the login host is a login demand (never followed)",
       redirect_to("https://zjuam.example.test/cas/LOGIN?service=x"), K::Login, ""},
      {"any other redirect is a failure", redirect_to("https://elsewhere.example.test/"), K::Failure,
       "HTTP 302 redirect not followed"},
      {"a body that is not UTF-8", body_reply("\xff\xfe{}"), K::Failure, "response body is not UTF-8 text"},
      {"HTML naming login in any case", body_reply("<html><a href=/Login>Sign in</a></html>"), K::Login, ""},
      {"HTML naming 登录", body_reply("<p>请先登录</p>"), K::Login, ""},
      {"other HTML", body_reply("<p>维护中</p>"), K::Failure, "非 JSON 响应"},
      {"code 4001 with success true", json_reply(R"({"code":4001,"success":true,"result":{"records":[]}})"), K::Login,
       ""},
      {"code 401", json_reply(R"({"code":401})"), K::Login, ""},
      {"code 403", json_reply(R"({"code":403,"success":true})"), K::Login, ""},
      {"code 4002", json_reply(R"({"code":4002})"), K::Login, ""},
      {"code \"401\" is no integer", json_reply(R"({"code":"401","success":true,"result":{"records":[]}})"), K::Records,
       ""},
      {"success false naming 登录", json_reply(R"({"code":500,"success":false,"message":"请重新登录"})"), K::Login, ""},
      {"success false naming 鉴权", json_reply(R"({"success":false,"message":"鉴权失败"})"), K::Login, ""},
      {"success false naming TOKEN", json_reply(R"({"success":false,"message":"Token expired"})"), K::Login, ""},
      {"success false, no login: code shown as Some(n)",
       json_reply(R"({"code":500,"success":false,"message":"服务器繁忙"})"), K::Failure,
       "接口错误 code=Some(500) message=服务器繁忙"},
      {"success false without code: None", json_reply(R"({"success":false,"message":"busy"})"), K::Failure,
       "接口错误 code=None message=busy"},
      {"success false, message not a text", json_reply(R"({"code":-3,"success":false,"message":7})"), K::Failure,
       "接口错误 code=Some(-3) message="},
      {"success \"false\" is no boolean", json_reply(R"({"success":"false","result":{"records":[]}})"), K::Records, ""},
      {"no result is no list", json_reply(R"({"code":200,"success":true})"), K::Failure, "响应缺少 result"},
      {"records not an array", json_reply(R"({"success":true,"result":{"records":{}}})"), K::Failure,
       "响应缺少 result.records"},
      {"a JSON array", json_reply("[1,2]"), K::Failure, "响应缺少 result"},
      {"records", json_reply(R"({"code":200,"success":true,"result":{"records":[],"total":0}})"), K::Records, ""},
  };
  for (const auto& c : cases) {
    TalksAnswer a = classify_talks_answer(c.outcome);
    EXPECT_EQ(a.kind, c.kind) << c.why;
    EXPECT_EQ(a.message, c.message) << c.why;
  }
}

TEST(TalksPaging, ALoginOrFailureOnALaterPageDropsWhatWasKept) {
  // Page 1 gives 100 of 250 records, so page 2 is asked for and ends once in a server error and
  // once in a login demand.
  for (auto late : {body_reply("", 502), body_reply("{}", 401)}) {
    PullOutcome out = pull_talks_pages(
        [&](const base::HttpRequest& r) { return current_of(r) == 1 ? page_reply(testing::talks(100), 250) : late; },
        kCareer, std::nullopt, kWindow);
    EXPECT_NE(out.kind, PullOutcome::Kind::Records);
    EXPECT_TRUE(out.records.empty());
    EXPECT_EQ(out.requests, 2);
  }
}

// ---- fingerprint ---------------------------------------------------------------------------------

TEST(TalksFingerprint, KnownVectorAndOrderIndependence) {
  Json a = talk("2", "2026-01-05 14:00", "星河科技");
  a["xjhcdmc"] = "紫金港 报告厅";
  a["zbdz"] = "https://example.test/2";
  a["extra"] = "not part of the fingerprint";
  // The null xjhcdmc becomes an empty field between two bars, so the fields after it keep their
  // places.
  Json b{{"xjhbh", "1"},   {"dwmc", "云帆"},          {"xjhrq", "2026-01-03"},
         {"zbdz", "线上"}, {"xjhmc", "云帆校园招聘"}, {"xjhcdmc", nullptr}};
  EXPECT_EQ(talks_fingerprint_lines({a, b}),
            (std::vector<std::string>{"2|星河科技|2026-01-05 14:00|紫金港 报告厅|https://example.test/2|星河科技宣讲会",
                                      "1|云帆|2026-01-03||线上|云帆校园招聘"}));
  // sha256("1|云帆|...招聘\n2|星河科技|...宣讲会"), worked out apart from this code.
  const std::string known = "91b0ae3252ee4362cf5f0d49546e1d06796d3f98ea204b21d0ce2892340dc9ee";
  EXPECT_EQ(talks_fingerprint({a, b}), known);
  EXPECT_EQ(talks_fingerprint({b, a}), known);
  EXPECT_TRUE(is_fingerprint(known));
  Json changed = b;
  changed["xjhmc"] = "云帆校园招聘（改期）";
  EXPECT_NE(talks_fingerprint({a, changed}), known);
}

// ---- the pull in the client -----------------------------------------------------------------------

std::vector<std::string> main_scripts(TalksWorld& w) { return w.scripts("main"); }

TEST(TalksPullInClient, PushesNewRecordsThenLogsNoChangeOnceAccepted) {
  TalksWorld w;
  w.site = [](int, const base::HttpRequest&) {
    return page_reply(Json::array({talk("a", "2026-01-02"), talk("b", "2026-01-03")}), 2);
  };
  w.fake->clear_evaluations();
  talks_pull(w.app);
  const std::string fp = talks_fingerprint({talk("a", "2026-01-02"), talk("b", "2026-01-03")});
  auto scripts = main_scripts(w);
  ASSERT_EQ(scripts.size(), 2u);
  // A good pull with new records sends two scripts, login-done first and the push second. Each
  // tests its hook with && before calling it, so a page that has not defined the hook runs it
  // without an error.
  EXPECT_EQ(scripts[0], "window.__zorvelTalksLoginDone && window.__zorvelTalksLoginDone();");
  const std::string payload =
      scripts[1].substr(std::string("window.__zorvelTalksPush && window.__zorvelTalksPush(").size());
  // Pins the bytes of the call: compact JSON with its keys in alphabetical order.
  EXPECT_TRUE(scripts[1].starts_with("window.__zorvelTalksPush && window.__zorvelTalksPush({\"fingerprint\":\"" + fp +
                                     "\",\"keep_days\":30,\"raw_records\":[{\"dwmc\""))
      << scripts[1];
  EXPECT_TRUE(scripts[1].ends_with("],\"school\":\"zju\"});"));
  Json sent = Json::parse(payload.substr(0, payload.size() - 2));
  EXPECT_EQ(sent["raw_records"].size(), 2u);
  EXPECT_TRUE(w.log.contains("[desktop] talks: pushed n=2 fp=" + fp.substr(0, 12)));

  // The pull itself stores nothing: the same records push again until the page's answer stores.
  w.fake->clear_evaluations();
  talks_pull(w.app);
  EXPECT_EQ(main_scripts(w).size(), 2u);
  EXPECT_EQ(stored_fingerprint(w.app), "");

  // Takes the part of the page's answer. From here the pull finds its own fingerprint stored and
  // sends nothing, not even the login-done call.
  store_fingerprint(w.app, fp);
  w.fake->clear_evaluations();
  talks_pull(w.app);
  EXPECT_TRUE(main_scripts(w).empty());
  EXPECT_TRUE(w.log.contains("[desktop] talks: no change (n=2)"));
}

TEST(TalksPullInClient, LoginFailureAndEmptyOutcomes) {
  TalksWorld w;
  // A failure on page 2: nothing of page 1 is pushed.
  w.site = [](int n, const base::HttpRequest&) {
    return n == 1 ? page_reply(testing::talks(100), 250) : body_reply("", 502);
  };
  w.fake->clear_evaluations();
  talks_pull(w.app);
  EXPECT_TRUE(main_scripts(w).empty());
  EXPECT_TRUE(w.log.contains("[desktop] talks pull failed: HTTP 502"));

  // Remote text in the failure line cannot forge a line.
  w.clear_sent();
  w.site = [](int, const base::HttpRequest&) {
    // In the raw string \n is still a JSON escape, so the parsed message holds a real line break.
    // The expected log line has a backslash and an n in its place, which keeps the remote text
    // inside the failure line.
    return body_reply(R"({"code":1,"success":false,"message":"boom\n[desktop] talks: pushed n=9"})");
  };
  talks_pull(w.app);
  EXPECT_TRUE(
      w.log.contains("[desktop] talks pull failed: 接口错误 code=Some(1) message=boom\\n[desktop] talks: pushed n=9"));

  w.clear_sent();
  w.site = [](int, const base::HttpRequest&) { return body_reply("{}", 401); };
  talks_pull(w.app);
  EXPECT_TRUE(w.log.contains("[desktop] talks pull: auth required, showing banner"));
  // One script only: a login demand sends neither the login-done call nor a push.
  EXPECT_EQ(main_scripts(w),
            (std::vector<std::string>{"window.__zorvelTalksNeedLogin && window.__zorvelTalksNeedLogin('" +
                                      std::string(kCareer) + "/');"}));

  w.fake->clear_evaluations();
  // A sound answer whose only record lies before the window: nothing is kept, and an empty list is
  // not handed to the page.
  w.site = [](int, const base::HttpRequest&) { return page_reply(Json::array({talk("old", "2025-06-01")}), 1); };
  talks_pull(w.app);
  EXPECT_TRUE(main_scripts(w).empty());
  EXPECT_TRUE(w.log.contains("[desktop] talks: empty result, skip push"));
}

TEST(TalksPullInClient, LineSeparatorsAreEscapedInThePush) {
  TalksWorld w;
  w.site = [](int, const base::HttpRequest&) {
    // These are the two separator characters themselves; the check with a doubled backslash below
    // looks for their escaped form. JSON allows them raw inside a string, but JavaScript before
    // ES2019 ends the line there, and the payload runs as script.
    return page_reply(Json::array({talk("a", "2026-01-02", "星河\u2028科技\u2029")}), 1);
  };
  w.fake->clear_evaluations();
  talks_pull(w.app);
  auto scripts = main_scripts(w);
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[1].find("\u2028"), std::string::npos);
  EXPECT_EQ(scripts[1].find("\u2029"), std::string::npos);
  EXPECT_NE(scripts[1].find("星河\\u2028科技\\u2029"), std::string::npos) << scripts[1];
}

// An origin is scheme, host and port together. Only the first row matches in all three; its path
// and query do not count. No row stores a fingerprint, so each pull has something to push, and an
// empty list of scripts can come only from the page's address.
TEST(TalksPullInClient, CallbacksReachMainOnlyWhileItShowsTheServiceOrigin) {
  TalksWorld w;
  w.site = [](int, const base::HttpRequest&) { return page_reply(Json::array({talk("a", "2026-01-02")}), 1); };
  const struct {
    std::string url;
    bool delivered;
  } cases[] = {
      {std::string(testing::kService) + "/jobs?x=1", true},
      {"https://evil.example.test/", false},
      {"http://www.zorveljobs.com/", false},  // another scheme is another origin
      {"https://www.zorveljobs.com:8443/", false},
      {"about:blank", false},
  };
  for (const auto& c : cases) {
    w.fake->set_current_url("main", c.url);
    w.fake->clear_evaluations();
    talks_pull(w.app);
    EXPECT_EQ(main_scripts(w).size(), c.delivered ? 2u : 0u) << c.url;
  }
  w.site = [](int, const base::HttpRequest&) { return body_reply("", 403); };
  w.fake->set_current_url("main", "https://evil.example.test/");
  w.fake->clear_evaluations();
  talks_pull(w.app);
  EXPECT_TRUE(main_scripts(w).empty()) << "no banner over a foreign page either";
}

// ---- cookies -------------------------------------------------------------------------------------

platform::Cookie cookie(std::string name, std::string value, std::string domain) {
  return platform::Cookie{std::move(name), std::move(value), std::move(domain), "/", true, true};
}

// Runs `fn` on a worker while the test thread plays the UI thread; returns its result.
template <class Fn>
auto on_worker(TalksWorld& w, Fn fn) {
  // Optional, so the result type needs no default constructor. fn has to return something, since
  // there is no optional of void; callers with nothing to give return 0.
  std::optional<decltype(fn())> result;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    result = fn();
    // Set last, so the loop below cannot end before the result is there.
    done = true;
  });
  // Runs what the worker posts to the UI thread. A plain join here would hang once the worker
  // waits for such a task.
  w.run_posted_until([&] { return done.load(); });
  // Has to come before the result is read and before the locals the worker refers to go out of
  // scope.
  worker.join();
  return *result;
}

TEST(TalksCookies, ReadThroughTheFirstCareerTabThatHasOne) {
  TalksWorld w;
  EXPECT_EQ(on_worker(w, [&] { return talks_cookie_from_webview(w.app); }), std::nullopt) << "no career tab";

  platform::WebViewSpec spec;
  auto add = [&](const std::string& label, const std::string& url, std::vector<platform::Cookie> cookies) {
    spec.label = label;
    spec.url = url;
    ASSERT_TRUE(w.fake->add_child_webview("main", spec, {0, 42}, {100, 100}));
    w.fake->set_cookies(label, std::move(cookies));
  };
  // "main" itself on the service: its js_session belongs to the service.
  w.fake->set_cookies("main", {cookie("js_session", "service-secret", "www.zorveljobs.com")});
  // The address starts with the text of the career origin but belongs to another host, so
  // comparing prefixes is not enough to tell them apart.
  add("web-0", "https://career.example.test.evil.test/", {cookie("js_session", "bait", "career.example.test")});
  add("web-1", "https://career.example.test:8443/", {cookie("js_session", "port", "career.example.test")});
  // The right origin but no js_session, so the search goes on to the next tab.
  add("web-2", "https://career.example.test/login", {cookie("other", "x", "career.example.test")});
  // Both career cookies are taken, in the order of the view, while the one for the service is left
  // out by its domain. The search ends here, so the value in web-4 is not used.
  add("web-3", "https://career.example.test/home",
      {cookie("js_session", "service-secret", "www.zorveljobs.com"),
       cookie("js_session", "host", "career.example.test"), cookie("js_session", "parent", "example.test")});
  add("web-4", "https://career.example.test/", {cookie("js_session", "later", "career.example.test")});
  EXPECT_EQ(on_worker(w, [&] { return talks_cookie_from_webview(w.app); }),
            std::optional<std::string>("js_session=host; js_session=parent"));

  // A cookie read that fails passes over that view.
  w.fake->fail(platform::fake::FakeOp::WebviewCookies, "store gone", 1);
  EXPECT_EQ(on_worker(w, [&] { return talks_cookie_from_webview(w.app); }),
            std::optional<std::string>("js_session=host; js_session=parent"));
  // The same tabs gave a cookie to the worker a moment ago. Here the caller is the thread that has
  // to run posted work, so a wait would hold up the very task it waits for.
  EXPECT_EQ(talks_cookie_from_webview(w.app), std::nullopt) << "on the UI thread: never waits";
}

TEST(TalksCookies, APullWithoutStoredCookieReadsOneForItselfOnly) {
  TalksWorld w;
  w.site = [](int, const base::HttpRequest&) { return page_reply(Json::array(), 0); };
  // On a worker, because the fallback read gives nothing on the UI thread.
  on_worker(w, [&] {
    talks_pull(w.app);
    return 0;
  });
  ASSERT_EQ(w.sent().size(), 1u);
  for (const auto& [name, value] : w.sent()[0].headers) EXPECT_NE(name, "Cookie") << "no career tab, no cookie";

  platform::WebViewSpec spec;
  spec.label = "web-0";
  spec.url = "https://career.example.test/";
  ASSERT_TRUE(w.fake->add_child_webview("main", spec, {0, 42}, {100, 100}));
  w.fake->set_cookies("web-0", {cookie("js_session", "fresh", "career.example.test")});
  w.clear_sent();
  on_worker(w, [&] {
    talks_pull(w.app);
    return 0;
  });
  ASSERT_EQ(w.sent().size(), 1u);
  EXPECT_EQ(w.sent()[0].headers.back(), (std::pair<std::string, std::string>{"Cookie", "js_session=fresh"}));
  EXPECT_EQ(stored_cookie(w.app), std::nullopt) << "the fallback read is not stored";

  // A stored cookie wins, and the web views are not asked.
  store_cookie(w.app, "js_session=stored");
  w.clear_sent();
  talks_pull(w.app);
  EXPECT_EQ(w.sent()[0].headers.back(), (std::pair<std::string, std::string>{"Cookie", "js_session=stored"}));
  // The log is not cleared in this test, so the loop covers all three pulls: the value read from
  // the web view must not appear in any line.
  for (const auto& line : w.log.lines()) EXPECT_EQ(line.find("fresh"), std::string::npos) << line;
}

}  // namespace
}  // namespace zorvel::talks
