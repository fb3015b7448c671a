// The AI service client: failure texts, reply reading, cost and peak hours, the session cookie, the
// POST against the stand-in service on 127.0.0.1 and the usage log.
#include "fill/ai_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "base/time.h"
#include "support/fill_service.h"
#include "support/fill_world.h"

namespace zorvel::fill {
namespace {

using base::Json;
using testing::FillService;
using testing::FillWorld;

// The rows fix the order of the choices: 401 and 404 keep their own texts whatever the body says,
// then a non-empty "error" string from the body wins, and only then come the text for 429 and the
// bare status. An empty or non-string "error" counts as none.
TEST(ServerErrorMessage, FirstMatchWins) {
  const Json with_error{{"error", "配额已用完"}};
  const Json long_error{{"error", std::string(100, 'e')}};
  const Json empty_error{{"error", ""}};
  const Json number_error{{"error", 5}};
  struct Row {
    long status;
    const Json* body;
    std::string text;
  } rows[] = {
      {401, &with_error, "请先在主窗口登录 Zorvel"},
      {404, &with_error, "服务器还没有 AI 填写计划接口"},
      {429, &with_error, "配额已用完"},
      {429, nullptr, "AI 填写次数用完了或太频繁，稍后再试"},
      {429, &empty_error, "AI 填写次数用完了或太频繁，稍后再试"},
      {429, &number_error, "AI 填写次数用完了或太频繁，稍后再试"},
      {500, nullptr, "服务器 HTTP 500"},
      {503, &long_error, std::string(80, 'e')},
  };
  for (const auto& r : rows) EXPECT_EQ(server_error_message(r.status, r.body), r.text) << r.status;
  const Json array_body = Json::array({"error", "x"});
  EXPECT_EQ(server_error_message(400, &array_body), "服务器 HTTP 400");  // a body that is no object
  // Cut by characters, not bytes.
  std::string cjk;
  // Each of these characters takes three bytes in UTF-8, so 80 characters are 240 bytes. A cut at
  // 80 bytes would end inside the 27th character and leave invalid text.
  for (int i = 0; i < 100; ++i) cjk += "错";
  const Json cjk_error{{"error", cjk}};
  EXPECT_EQ(server_error_message(502, &cjk_error), cjk.substr(0, 80 * 3));
  EXPECT_EQ(reply_not_json_error(), "服务器返回的不是 JSON");
}

// The reply's plan or action is handed on as compact JSON text with sorted keys, so
// {"b":1,"a":[2]} comes out with "a" first. The model and the counts are optional, but a missing
// plan or action is an error.
TEST(ParseReply, PlanAndStepReadings) {
  auto plan =
      parse_plan_reply(Json::parse(R"({"plan":{"b":1,"a":[2]},"model":"m1","usage":{"in":1000,"hit":1500,"out":7}})"));
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->text, R"({"a":[2],"b":1})");
  EXPECT_EQ(plan->model, "m1");
  EXPECT_EQ(plan->in, 1000u);
  // More hits than input tokens are kept as sent; it is cost_cny that copes with them.
  EXPECT_EQ(plan->hit, 1500u);
  EXPECT_EQ(plan->out, 7u);

  // Counts that are not plain non-negative integers read as 0: a fraction even when whole (12.0),
  // a negative number and a text. A model of the wrong type becomes "server", while the empty
  // string below stays empty.
  auto counts = parse_plan_reply(Json::parse(R"({"plan":{},"model":5,"usage":{"in":12.0,"hit":-3,"out":"9"}})"));
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->model, "server");
  EXPECT_EQ(counts->in + counts->hit + counts->out, 0u);
  auto empty_model = parse_plan_reply(Json::parse(R"({"plan":{},"model":""})"));
  EXPECT_EQ(empty_model->model, "");
  // Model names are cut to 60 characters.
  auto long_model = parse_plan_reply(Json{{"plan", Json::object()}, {"model", std::string(100, 'm')}});
  EXPECT_EQ(long_model->model, std::string(60, 'm'));

  // The plan has to be an object inside an object. A null, an array, a reply holding only "action"
  // and a top level that is no object all get the same error.
  for (const char* bad : {R"({"plan":null})", R"({"plan":[1]})", R"({"action":{}})", "[]", R"("plan")"}) {
    auto r = parse_plan_reply(Json::parse(bad));
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error(), "服务器回复里没有计划");
  }
  auto step = parse_step_reply(Json::parse(R"({"action":{"op":"done"}})"));
  ASSERT_TRUE(step);
  EXPECT_EQ(step->text, R"({"op":"done"})");
  EXPECT_EQ(step->model, "server");
  EXPECT_EQ(parse_step_reply(Json::parse(R"({"plan":{}})")).error(), "服务器回复里没有动作");
}

TEST(Cost, DefaultPricesPeakAndOffPeak) {
  const FillAiConfig config;  // 0.3 / 0.006 / 1.2 USD per million, 7.1 CNY per USD
  ServiceReply million_miss;
  million_miss.in = 1'000'000;
  // One million uncached tokens cost 0.3 USD, times 7.1 is 2.13 CNY at peak; off-peak is half of
  // it, 1.065.
  EXPECT_DOUBLE_EQ(cost_cny(million_miss, config, true), 0.3 * 7.1);
  EXPECT_DOUBLE_EQ(cost_cny(million_miss, config, false), 1.065);
  ServiceReply more_hits_than_input;
  more_hits_than_input.in = 1000;
  more_hits_than_input.hit = 1500;
  // The uncached part is in minus hit but not below zero: 1000 - 1500 counts as 0, and only the
  // 1500 hits are paid for.
  EXPECT_DOUBLE_EQ(cost_cny(more_hits_than_input, config, true), (1500 * 0.006) / 1e6 * 7.1);
  ServiceReply mixed;
  mixed.in = 1200;
  mixed.hit = 200;
  mixed.out = 300;
  // Of 1200 input tokens 200 were hits, so 1000 pay the full price: 300 + 1.2 + 360 for the output
  // = 661.2, divided by a million and times 7.1 is about 0.0047 CNY.
  EXPECT_DOUBLE_EQ(cost_cny(mixed, config, true), ((1000 * 0.3 + 200 * 0.006) + 300 * 1.2) / 1e6 * 7.1);
}

// Both peak ranges include their first minute and exclude their last hour mark: 01:00 and 06:00
// are peak, 04:00 and 10:00 are not. The weekend rows use hours that would be peak on a weekday,
// so the day alone decides them.
TEST(PeakHours, WeekdaysOneToFourAndSixToTenUtc) {
  auto at = [](int64_t y, unsigned m, unsigned d, unsigned h, unsigned min) {
    // Days since the epoch times 86400 plus the time of day gives UTC seconds, independent of the
    // time zone of the machine running the test.
    return base::WallTime{base::days_from_civil({y, m, d}) * 86400 + h * 3600 + min * 60, 0};
  };
  // 2026-01-02 is a Friday, 2026-01-03 a Saturday, 2026-01-05 a Monday.
  struct Row {
    base::WallTime t;
    bool peak;
    const char* why;
  } rows[] = {
      {at(2026, 1, 2, 9, 59), true, "Friday 09:59"},   {at(2026, 1, 2, 10, 0), false, "Friday 10:00"},
      {at(2026, 1, 3, 2, 0), false, "Saturday 02:00"}, {at(2026, 1, 5, 0, 59), false, "Monday 00:59"},
      {at(2026, 1, 5, 1, 0), true, "Monday 01:00"},    {at(2026, 1, 5, 3, 59), true, "Monday 03:59"},
      {at(2026, 1, 5, 4, 0), false, "Monday 04:00"},   {at(2026, 1, 5, 5, 30), false, "Monday 05:30"},
      {at(2026, 1, 5, 6, 0), true, "Monday 06:00"},    {at(2026, 1, 4, 7, 0), false, "Sunday 07:00"},
  };
  for (const auto& r : rows) EXPECT_EQ(is_peak_time(r.t), r.peak) << r.why;
}

// Parts of a millisecond are dropped, not rounded: 2999.999999 ms gives 2999 and 0.999999 ms gives
// 0.
TEST(ElapsedMs, WholeMilliseconds) {
  EXPECT_EQ(elapsed_ms(std::chrono::nanoseconds(2'999'999'999)), 2999u);
  EXPECT_EQ(elapsed_ms(std::chrono::milliseconds(1)), 1u);
  EXPECT_EQ(elapsed_ms(std::chrono::nanoseconds(999'999)), 0u);
}

// ---- the session cookie and the POST, against the stand-in ------------------------------------

struct ServiceRoad : ::testing::Test {
  // One service is shared between the tests, so SetUp resets it; otherwise modes and logged
  // requests from an earlier test would show up in the next.
  FillService& service = testing::shared_fill_service();
  std::unique_ptr<FillWorld> f;
  FillAiConfig config;

  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the bodies may use f without
    // checking it.
    if (!service.running()) GTEST_SKIP() << "stand-in service did not start";
    service.reset();
    f = std::make_unique<FillWorld>(service.origin());
    login("abc123");
  }
  // The default domain is the service's own host. The second cookie is there to show that nothing
  // but js_session is sent on.
  void login(const std::string& value, const std::string& domain = "127.0.0.1") {
    f->w.fake->set_cookies("main", {{"js_session", value, domain, "/"}, {"other", "x", domain, "/"}});
  }
  Result<Json> post(const Json& body, std::chrono::seconds timeout = std::chrono::seconds(10),
                    std::string_view path = kPlanPath) {
    // This stays as the result if the lambda never runs, so a call that did not happen cannot pass
    // for a success.
    Result<Json> out = fail("not run");
    testing::run_as_worker(f->w, [&] { out = post_fill_request(f->w.app, config, path, body, timeout); });
    return out;
  }
  std::optional<std::string> cookie() {
    std::optional<std::string> out;
    testing::run_as_worker(f->w, [&] { out = service_session_cookie(f->w.app); });
    return out;
  }
};

// The expected body shows the serialisation: keys sorted at every level, no spaces, and non-ASCII
// text left as it is.
TEST_F(ServiceRoad, SendsTheCookieAndTheCompactBodyWithItsHeadersInOrder) {
  const Json body{{"schema", Json{{"z", 1}, {"a", "王"}}}, {"outline", Json{{"fields", Json::array()}}}};
  auto reply = post(body);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ((*reply)["model"], "standin-model");
  const Json requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  const Json& r = requests[0];
  EXPECT_EQ(r["listener"], "service");
  EXPECT_EQ(r["method"], "POST");
  EXPECT_EQ(r["path"], "/api/v1/fill/plan");
  EXPECT_EQ(r["body"], R"({"outline":{"fields":[]},"schema":{"a":"王","z":1}})");
  std::vector<std::string> ours;
  for (const auto& h : r["headers"]) {
    const std::string name = h[0];
    // Other headers, such as those the HTTP library adds itself, are passed over; these three must
    // come in exactly this order.
    if (name == "Cookie" || name == "Accept" || name == "Content-Type")
      ours.push_back(name + ": " + h[1].get<std::string>());
  }
  EXPECT_EQ(ours, (std::vector<std::string>{"Cookie: js_session=abc123", "Accept: application/json",
                                            "Content-Type: application/json"}));
}

// Each row sets how the service answers the plan path and gives the text the caller must see. The
// body is judged after the status: HTML under 429 or 500 falls back to the status text, but under
// 200 it is reported as not JSON.
TEST_F(ServiceRoad, OutcomesBecomeTheirTexts) {
  struct Row {
    const char* why;
    Json mode;
    std::string text;  // "" means success
  } rows[] = {
      {"401 with an error text", {{"status", 401}, {"body", {{"error", "会话过期"}}}}, "请先在主窗口登录 Zorvel"},
      {"404", {{"status", 404}, {"body", {{"error", "x"}}}}, "服务器还没有 AI 填写计划接口"},
      {"429 with a text", {{"status", 429}, {"body", {{"error", "今日次数已用完"}}}}, "今日次数已用完"},
      {"429 with an HTML body",
       {{"status", 429}, {"html", true}, {"body", "<h1>slow down</h1>"}},
       "AI 填写次数用完了或太频繁，稍后再试"},
      {"500 with an HTML body", {{"status", 500}, {"html", true}, {"body", "<h1>oops</h1>"}}, "服务器 HTTP 500"},
      {"200 with an HTML body", {{"status", 200}, {"html", true}, {"body", "<h1>login</h1>"}}, "服务器返回的不是 JSON"},
      {"a long error text", {{"status", 400}, {"body", {{"error", std::string(100, 'e')}}}}, std::string(80, 'e')},
      {"gzip", {{"status", 200}, {"gzip", true}, {"body", {{"plan", {{"a", 1}}}}}}, ""},
      {"a dropped socket", {{"drop", true}}, "连不上服务器"},
  };
  for (const auto& row : rows) {
    // Set anew for every row, so no row depends on the answer of the one before.
    service.mode(std::string(kPlanPath), row.mode);
    auto reply = post(Json::object());
    if (row.text.empty()) {
      EXPECT_TRUE(reply) << row.why << ": " << reply.error();
    } else {
      ASSERT_FALSE(reply) << row.why;
      EXPECT_EQ(reply.error(), row.text) << row.why;
    }
  }
}

// The service answers well after the request's timeout: a client that waited for it would get the
// answer, so the failure alone shows that the timeout ended the request (how soon is no check).
TEST_F(ServiceRoad, AReplyLaterThanTheTimeoutIsNoConnection) {
  // The service waits 2.5 s against a timeout of 1 s.
  service.mode(std::string(kStepPath), {{"delay_ms", 2500}, {"body", {{"action", Json::object()}}}});
  auto reply = post(Json::object(), std::chrono::seconds(1), kStepPath);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "连不上服务器");
}

// A client that stops does not wait for the service's answer: the request in flight ends with the
// stop (the service here holds it for half a minute and then answers, so a request the stop did not
// end would come back with the plan).
TEST_F(ServiceRoad, AStopEndsTheRequestInFlight) {
  // The 100 s timeout below is longer than the 30 s delay, so an early failure can only come from
  // the stop.
  service.mode(std::string(kPlanPath), {{"delay_ms", 30000}, {"body", {{"plan", Json::object()}}}});
  // Atomic because the test thread polls it while the worker runs. The reply itself needs no lock,
  // as it is read only after the join.
  std::atomic<bool> done{false};
  Result<Json> reply = fail("not run");
  // A thread of its own instead of post(), since this thread has to serve the UI queue and call
  // the stop while the request is still open.
  std::thread worker([&] {
    reply = post_fill_request(f->w.app, config, kPlanPath, Json::object(), std::chrono::seconds(100));
    done = true;
  });
  // The cookie is read through the UI queue; then the request reaches the service.
  while (!done && service.requests().empty()) {
    f->w.fake->wait_for_tasks(1, std::chrono::milliseconds(10));
    f->w.fake->run_pending();
  }
  ASSERT_FALSE(done) << "the request ended before the stop";
  // The stop comes before the join; the other way round the join would sit out the whole delay.
  f->w.app->workers().stop_and_join();
  worker.join();
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), kNoConnectionText);
}

TEST_F(ServiceRoad, ARedirectIsNotFollowedAndTheOtherHostSeesNothing) {
  // A redirect ends as a failed connection, so the session cookie is not carried to another
  // address. The listener field of each logged request shows which of the service's listeners got
  // it.
  service.mode(std::string(kPlanPath), {{"redirect", true}});
  auto reply = post(Json::object());
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "连不上服务器");
  for (const auto& r : service.requests()) EXPECT_EQ(r["listener"], "service");
}

TEST_F(ServiceRoad, ChannelAndCookieFailuresSendNothing) {
  config.channel = "direct";
  // The cookie from SetUp is still valid here, so the channel alone stops the request. The empty
  // channel below is refused as unknown too, and does not fall back to "proxy".
  EXPECT_EQ(post(Json::object()).error(), "direct 通道只在调试版可用（正式版经服务器生成，本机不存模型密钥）");
  config.channel = "";
  EXPECT_EQ(post(Json::object()).error(), "未知通道 ");
  config.channel = "proxy";
  f->w.fake->set_cookies("main", {});
  EXPECT_EQ(post(Json::object()).error(), "请先在主窗口登录 Zorvel");
  // Checked once at the end, and covers all three refused calls.
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(ServiceRoad, OnlyTheServicesOwnCookieIsTaken) {
  // The career site's cookie of the same name never goes to the service.
  login("career-secret", "career.example.test");
  EXPECT_EQ(cookie(), std::nullopt);
  // A value that would split the request's headers is passed over.
  login("abc\r\nX-Injected: 1");
  EXPECT_EQ(cookie(), std::nullopt);
  // A single line break at the very end is enough to refuse the value; it is not trimmed.
  login("ok\n");
  EXPECT_EQ(cookie(), std::nullopt);
  // "main" on a foreign page: its cookies are not asked for; another view on the service host is.
  login("abc123");
  // The cookie set just before is still there, so it is the page's address that rules "main" out.
  f->w.fake->set_current_url("main", "https://elsewhere.example.net/");
  EXPECT_EQ(cookie(), std::nullopt);
  const std::string tab = f->open_tab(service.origin() + "/jobs");
  f->w.fake->set_cookies(tab, {{"js_session", "from-tab", "127.0.0.1", "/"}});
  EXPECT_EQ(cookie(), "js_session=from-tab");
}

// ---- the usage log ------------------------------------------------------------------------

TEST(UsageLog, ManyThreadsAppendWholeLinesAndTheFirstCreatesTheFolder) {
  testing::TempDataDir dir;
  testing::TabsWorld w(dir.env());
  // The folder must be missing at the start, so that the threads race to create it as well as to
  // write.
  ASSERT_FALSE(std::filesystem::exists(dir.data()));
  constexpr int kThreads = 16, kEach = 200;
  std::vector<std::thread> threads;
  const std::string filler(3000, 'x');  // longer than a pipe's atomic write, shorter than a page
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) append_ai_usage(w.app, Json{{"t", t}, {"i", i}, {"pad", filler}});
    });
  }
  for (auto& th : threads) th.join();
  std::ifstream in(dir.data() / "fill-ai-usage.jsonl", std::ios::binary);
  std::string line;
  // The line count and the set of (thread, index) pairs are checked together: 16 * 200 = 3200
  // lines with as many different pairs mean that no entry was lost or written twice.
  std::set<std::pair<int, int>> seen;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    auto parsed = base::parse_json(line);
    ASSERT_TRUE(parsed) << "torn line " << lines;
    seen.insert({(*parsed)["t"].get<int>(), (*parsed)["i"].get<int>()});
  }
  EXPECT_EQ(lines, kThreads * kEach);
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(UsageLog, RemoteTextsCannotForgeLinesOrTurnTheTextAround) {
  // Holds characters that end a line or are taken as a line end by some readers (\n, \r, U+2028,
  // U+0085), the right-to-left override U+202E, which reverses the text shown after it, and the
  // control character DEL.
  const Json entry{{"err", "bad\nline\u2028\u202Eevil\u0085\x7f"}, {"model", "m\r"}};
  const std::string text = to_log_json(entry);
  EXPECT_EQ(text.find_first_of("\n\r\x7f"), std::string::npos);
  for (const char* raw : {"\u2028", "\u202E", "\u0085"}) EXPECT_EQ(text.find(raw), std::string::npos) << text;
  auto back = base::parse_json(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, entry);  // the same texts, only written as escapes
  // Ordinary non-ASCII text is not escaped, so the log stays readable.
  EXPECT_EQ(to_log_json(Json{{"err", "连不上服务器"}}), R"({"err":"连不上服务器"})");
}

// There is nothing to compare: the test passes when the call returns without throwing or crashing.
TEST(UsageLog, NoDataDirectoryIsSilent) {
  testing::TabsWorld w;  // no XDG_DATA_HOME, no HOME
  append_ai_usage(w.app, Json{{"ok", true}});
}

}  // namespace
}  // namespace zorvel::fill
