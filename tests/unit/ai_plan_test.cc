// "ai-plan" requests: every check in its order and at its bounds, the plan cache (hit, miss, repair,
// nocache, keyed by the asking tab's host), the two rate windows on the fake clock, steps, the reply
// road and the usage log's lines.
#include "fill/ai_plan.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/url.h"
#include "fill/ai_client.h"
#include "support/fill_service.h"
#include "support/fill_world.h"

namespace zorvel::fill {
namespace {

using base::Json;
using testing::FillWorld;

// Percent-encodes every byte but unreserved ones, as the page's encodeURIComponent would.
std::string encode(const std::string& text) {
  // The loop variable has to be unsigned: a UTF-8 byte such as 0xE5 would be negative in a signed
  // char, which std::isalnum does not accept and %02X would print with leading F digits. buf holds
  // '%', two digits and the terminating zero.
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// A payload that passes every check; the tests below change one member at a time. The order of the
// members here is of no account, as they are written out sorted: the schema goes out as
// {"edu":["school"],"name":"text"}, and the expected texts rely on that.
Json plan_payload() {
  return Json{{"op", "plan"},
              {"host", "jobs.example.com"},
              {"fp", "0123abcdEF"},
              {"outline", {{"fields", Json::array({{{"id", "f1"}, {"label", "姓名"}}})}, {"buttons", Json::array()}}},
              {"schema", {{"name", "text"}, {"edu", Json::array({"school"})}}}};
}

// Keeps the host, fp and schema of plan_payload, so a plan stored with this payload is found by a
// plan_payload request from the same tab host. A test that changes the fp or the schema has to
// change it in both to get a hit.
Json put_payload() {
  Json p = plan_payload();
  p["op"] = "cache-put";
  p["plan"] = {{"items", Json::array({{{"id", "f1"}, {"source", "name"}}})}};
  p["model"] = "page-model";
  return p;
}

// Has no host, fp, outline or schema, and a step passes without them. Its goal key, "school", is
// one that is_sensitive_key lets through.
Json step_payload() {
  return Json{{"op", "step"},
              {"field", {{"label", "学校"}}},
              {"goal", {{"key", "school"}}},
              {"obs", {{"options", Json::array({"A", "B"})}}},
              {"history", Json::array()}};
}

std::optional<std::string> fragment(const Json& payload) { return encode(base::to_compact(payload)); }

// Each test has a new world with its own clock, while the HTTP service is shared by all of them.
// The clock starts at 1767225600 (2026-01-01 00:00 UTC), and the expected ts values are counted
// from there.
struct AiPlan : ::testing::Test {
  FillWorld f{service().origin()};
  const std::string host = "jobs.example.com";

  static testing::FillService& service() { return testing::shared_fill_service(); }
  // The service outlives a test, so what it recorded and the replies set on it have to be dropped
  // here, or service_calls would count requests of an earlier test. The js_session cookie makes
  // the user signed in; without cookies a live call is refused, as the test of failures shows.
  void SetUp() override {
    service().reset();
    f.w.fake->set_cookies("main", {{"js_session", "s1", "127.0.0.1", "/"}});
  }
  // A request as its worker runs it (the cookie read waits for the UI thread, which this thread is).
  Json raw(const std::optional<std::string>& payload, const std::string& tab_host = "jobs.example.com") {
    // Filled through a reference from the worker's function, so run_as_worker must be done with
    // that function before it returns.
    Json out;
    testing::run_as_worker(f.w, [&] { out = ai_plan_request(f.w.app, payload, tab_host); });
    return out;
  }
  Json request(const Json& payload, const std::string& tab_host = "jobs.example.com") {
    return raw(fragment(payload), tab_host);
  }
  // A reply without "msg" gives "<ok>", so a table can hold accepted and refused payloads in one
  // column.
  std::string msg(const Json& payload) { return request(payload).value("msg", std::string("<ok>")); }
  // Reads the log anew at each call. With no file the stream yields no line and the result is
  // empty; a line that is there has to be valid JSON, since the parsed value is dereferenced at
  // once.
  std::vector<Json> usage() {
    std::vector<Json> out;
    std::ifstream in(f.dir.data() / "fill-ai-usage.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(*base::parse_json(line));
    return out;
  }
  // Counts only what reached the service, which is how the tests tell a live call from a cache hit
  // or a refusal.
  size_t service_calls(const std::string& path) {
    size_t n = 0;
    for (const auto& r : service().requests()) n += r["path"] == path;
    return n;
  }
};

TEST_F(AiPlan, PayloadSizeJsonAndOp) {
  // The size is measured before decoding: exactly 1,572,864 bytes passes on to the next check.
  const std::string head = encode(R"({"op":"nope","pad":")"), tail = encode(R"("})");
  // 'a' is unreserved and stays one byte, so the padding fills the gap between head and tail
  // exactly. The whole still decodes to an object with an unknown op, so the answer bad-op shows
  // that the size check let it by.
  const std::string exact = head + std::string(kMaxPayloadBytes - head.size() - tail.size(), 'a') + tail;
  ASSERT_EQ(exact.size(), kMaxPayloadBytes);
  EXPECT_EQ(raw(exact)["msg"], "bad-op");
  EXPECT_EQ(raw(head + std::string(kMaxPayloadBytes - head.size() - tail.size() + 1, 'a') + tail)["msg"],
            "payload-too-big");
  EXPECT_EQ(raw(std::optional<std::string>())["msg"], "bad-json");  // no fragment at all
  EXPECT_EQ(raw(std::optional<std::string>(""))["msg"], "bad-json");
  EXPECT_EQ(raw(std::optional<std::string>("%7Bnot"))["msg"], "bad-json");
  // The brackets balance, so nothing but the nesting of 129 levels can make this bad JSON.
  EXPECT_EQ(raw(std::optional<std::string>(encode(std::string(129, '[') + std::string(129, ']'))))["msg"], "bad-json");
  // A payload that parses but is no object, or whose op is missing, not a string or in other
  // letter case, gets bad-op and not bad-json.
  EXPECT_EQ(request(Json::array({1}))["msg"], "bad-op");
  EXPECT_EQ(request(Json{{"op", 1}})["msg"], "bad-op");
  EXPECT_EQ(request(Json{{"op", "Plan"}})["msg"], "bad-op");
  EXPECT_EQ(request(Json::object())["msg"], "bad-op");
}

TEST_F(AiPlan, TheSwitchOffRefusesEveryOpFirst) {
  f.w.env.set("ZORVEL_FILL_AI", "0");
  // With the switch on, the empty array would get bad-op; here it gets the switch's answer, so the
  // op has not been looked at yet.
  for (const Json& p : {plan_payload(), put_payload(), step_payload(), Json::array()}) {
    EXPECT_EQ(request(p), (Json{{"msg", "AI 未启用"}, {"ok", false}}));
  }
  // One byte over the size limit, and the switch still answers: it comes before the size check
  // too.
  EXPECT_EQ(raw(std::optional<std::string>(std::string(kMaxPayloadBytes + 1, 'a')))["msg"], "AI 未启用");
  EXPECT_TRUE(service().requests().empty());
  EXPECT_FALSE(f.dir.exists("fill-ai-usage.jsonl"));
}

TEST_F(AiPlan, HostFpOutlineAndSchemaBounds) {
  auto with = [](const char* pointer, Json value) {
    // Starts from a fresh valid payload and sets the one member at the pointer, so a refusal can
    // only come from that member.
    Json p = plan_payload();
    p[Json::json_pointer(pointer)] = std::move(value);
    return p;
  };
  auto without = [](const char* key) {
    Json p = plan_payload();
    p.erase(key);
    return p;
  };
  // The entries are bare numbers: the bounds count them, and what an entry holds is not checked.
  Json fields600 = Json::array(), buttons100 = Json::array();
  for (int i = 0; i < 600; ++i) fields600.push_back(i);
  for (int i = 0; i < 100; ++i) buttons100.push_back(i);
  Json fields601 = fields600, buttons101 = buttons100;
  fields601.push_back(0);
  buttons101.push_back(0);
  Json at_bounds = with("/outline/fields", fields600);
  at_bounds["outline"]["buttons"] = buttons100;
  at_bounds["host"] = std::string(200, 'h');
  at_bounds["fp"] = std::string(32, 'f');
  // All four upper bounds are reached in one request and must pass together. It is sent as a
  // cache-put, which is answered without the service, so the check at the end that nothing was
  // called still holds. An empty object is a valid plan.
  Json put_at_bounds = at_bounds;
  put_at_bounds["op"] = "cache-put";
  put_at_bounds["plan"] = Json::object();
  EXPECT_EQ(request(put_at_bounds), (Json{{"ok", true}}));

  // Each row breaks one rule. Lengths 201 and 33 are one above the longest host and fp, the "g" in
  // "12g4" is no hex digit, and an outline with fields but no buttons is as bad as none. Too many
  // entries have a message of their own, apart from that for a wrong shape.
  struct Row {
    Json payload;
    const char* msg;
  } rows[] = {
      {with("/host", std::string(201, 'h')), "bad-host-or-fp"},
      {with("/host", ""), "bad-host-or-fp"},
      {with("/host", 5), "bad-host-or-fp"},
      {without("host"), "bad-host-or-fp"},
      {with("/fp", ""), "bad-host-or-fp"},
      {with("/fp", std::string(33, 'a')), "bad-host-or-fp"},
      {with("/fp", "12g4"), "bad-host-or-fp"},
      {without("outline"), "bad-outline"},
      {with("/outline/fields", Json::object()), "bad-outline"},
      {with("/outline", Json{{"fields", Json::array()}}), "bad-outline"},
      {with("/outline/fields", fields601), "outline-too-big"},
      {with("/outline/buttons", buttons101), "outline-too-big"},
      {without("schema"), "bad-schema"},
      {with("/schema", Json::array()), "bad-schema"},
  };
  for (const auto& row : rows) EXPECT_EQ(msg(row.payload), row.msg) << row.payload.dump().substr(0, 120);
  // A tab whose document has no host (a data: page, or the view gone) cannot ask at all.
  EXPECT_EQ(request(plan_payload(), "")["msg"], "bad-host-or-fp");
  EXPECT_TRUE(service().requests().empty());
}

TEST_F(AiPlan, CachePutChecksItsPlan) {
  auto put_with = [](Json plan) {
    Json p = put_payload();
    p["plan"] = std::move(plan);
    return p;
  };
  // A missing plan and a plan of null are told apart: the first is no-plan, while the second is
  // there but is no object, so it is bad-plan.
  Json no_plan = put_payload();
  no_plan.erase("plan");
  EXPECT_EQ(msg(no_plan), "no-plan");
  EXPECT_EQ(msg(put_with(nullptr)), "bad-plan");
  EXPECT_EQ(msg(put_with(Json::array())), "bad-plan");
  EXPECT_EQ(msg(put_with(Json{{std::string(65, 'k'), 1}})), "bad-plan");
  // The long string sits in an object in an array in the plan, so the check has to walk the whole
  // tree and not just its top level.
  EXPECT_EQ(msg(put_with(Json{{"a", Json::array({Json{{"deep", std::string(65, 's')}}})}})), "bad-plan");
  std::string cjk64;
  for (int i = 0; i < 64; ++i) cjk64 += "字";
  EXPECT_EQ(msg(put_with(Json{{"a", cjk64}})), "<ok>");  // 64 characters, 192 bytes
  // Every key and value here is short enough by itself. Together the 2000 members of about 40
  // bytes come to some 80 KB, so only the limit on the whole plan can refuse them.
  Json big = Json::object();
  for (int i = 0; i < 2000; ++i) big["k" + std::to_string(i)] = std::string(30, 'v');
  EXPECT_GT(base::to_compact(big).size(), kMaxPlanBytes);
  EXPECT_EQ(msg(put_with(big)), "bad-plan");
  EXPECT_FALSE(f.dir.exists("fill-ai-usage.jsonl"));  // cache-puts leave no usage line
}

TEST_F(AiPlan, ACachedPlanIsServedWithoutTheServiceAndLogged) {
  // Moves the clock off its start, so that the time in the file and in the log is 1767225600 + 5
  // and shows when the request ran.
  f.w.clock.advance(std::chrono::seconds(5));
  ASSERT_EQ(request(put_payload()), (Json{{"ok", true}}));
  // The file: named by the key's first 32 hex digits, holding model, plan and time.
  const std::string key = plan_cache_key(host, "0123abcdEF", plan_payload()["schema"], FillAiConfig{});
  const std::string file = "fill-plans/" + key.substr(0, 32) + ".json";
  ASSERT_TRUE(f.dir.exists(file));
  EXPECT_EQ(f.dir.read(file),
            R"({"model":"page-model","plan":{"items":[{"id":"f1","source":"name"}]},"ts":1767225605})");

  // The plan comes back as text, not as an object, hence the escaped quotes. A hit has cost and
  // token counts of 0, and its model is the one stored with the plan.
  const Json hit = request(plan_payload());
  EXPECT_EQ(
      base::to_compact(hit),
      R"({"cached":true,"cost_cny":0.0,"model":"page-model","ok":true,"text":"{\"items\":[{\"id\":\"f1\",\"source\":\"name\"}]}","usage":{"hit":0,"in":0,"out":0}})");
  EXPECT_EQ(service_calls("/api/v1/fill/plan"), 0u);
  const auto lines = usage();
  // Two requests but one line: the hit is logged, the cache-put is not.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(
      base::to_compact(lines[0]),
      R"({"cached":true,"cost_cny":0.0,"fp":"0123abcdEF","host":"jobs.example.com","in":0,"model":"page-model","ok":true,"out":0,"ts":1767225605})");

  // Schema members in another order are the same key; "nocache" as text is no nocache.
  Json reordered = plan_payload();
  reordered["schema"] = Json::parse(R"({"edu":["school"],"name":"text"})");
  reordered["nocache"] = "yes";
  EXPECT_EQ(request(reordered)["cached"], true);
  EXPECT_EQ(service_calls("/api/v1/fill/plan"), 0u);
}

TEST_F(AiPlan, TheCacheBelongsToTheAskingTabsHost) {
  ASSERT_EQ(request(put_payload()), (Json{{"ok", true}}));
  // Another site naming the first site's host in its payload reads nothing of it.
  const Json other = request(plan_payload(), "evil.example.org");
  // The payload is the one that would be a hit for the first site. Only the tab's host differs,
  // and that alone makes it a miss and a live call.
  EXPECT_EQ(other["cached"], false);
  EXPECT_EQ(service_calls("/api/v1/fill/plan"), 1u);
  // And its cache-put under that payload host does not reach the first site's entry.
  Json poison = put_payload();
  // Differs from the first site's plan in its source, so a mixed-up entry would show as "idcard"
  // in the text read below.
  poison["plan"] = {{"items", Json::array({{{"id", "f1"}, {"source", "idcard"}}})}};
  EXPECT_EQ(request(poison, "evil.example.org"), (Json{{"ok", true}}));
  const Json mine = request(plan_payload());
  EXPECT_EQ(mine["text"], R"({"items":[{"id":"f1","source":"name"}]})");
  // The same site under another payload host still finds its own plan.
  Json renamed = plan_payload();
  // The payload's host must have the right form, but it has no part in the key.
  renamed["host"] = "anything.example";
  EXPECT_EQ(request(renamed)["cached"], true);
}

TEST_F(AiPlan, LivePlansRepairAndNocache) {
  // A plan is stored from the start, so each "cached": false below means that the cache was passed
  // over and not that it was empty.
  ASSERT_EQ(request(put_payload()), (Json{{"ok", true}}));
  f.w.clock.advance(std::chrono::hours(4));  // 2026-01-01 04:00 UTC, a Thursday: off peak
  Json nocache = plan_payload();
  nocache["nocache"] = true;
  const Json live = request(nocache);
  EXPECT_EQ(live["cached"], false);
  EXPECT_EQ(live["ok"], true);
  EXPECT_EQ(live["model"], "standin-model");
  EXPECT_EQ(live["text"], R"({"items":[{"id":"f1","source":"name"}]})");
  EXPECT_EQ(live["usage"], (Json{{"hit", 200}, {"in", 1200}, {"out", 300}}));
  // Of the 1200 input tokens 200 are cache hits, so 1000 * 0.3 + 200 * 0.006 = 301.2 for the input
  // and 300 * 1.2 = 360 for the output. 661.2 / 1e6 * 7.1 * 0.5 gives 0.00234726.
  EXPECT_DOUBLE_EQ(live["cost_cny"].get<double>(), ((1000 * 0.3 + 200 * 0.006) + 300 * 1.2) / 1e6 * 7.1 * 0.5);
  EXPECT_TRUE(live["ms"].is_number_unsigned());

  Json repair = plan_payload();
  // A repair member is enough to pass over the cache, even when it is null. The null itself is not
  // sent on: the second body below equals the first.
  repair["repair"] = nullptr;
  EXPECT_EQ(request(repair)["cached"], false);
  Json repair_obj = plan_payload();
  repair_obj["repair"] = {{"errors", Json::array({"f9"})}};
  EXPECT_EQ(request(repair_obj)["cached"], false);

  // The bodies are compared as whole texts, so this also shows what stays behind: op, host, fp and
  // nocache never reach the service.
  std::vector<std::string> bodies;
  for (const auto& r : service().requests()) bodies.push_back(r["body"]);
  const std::string outline = R"({"buttons":[],"fields":[{"id":"f1","label":"姓名"}]})";
  const std::string schema = R"({"edu":["school"],"name":"text"})";
  EXPECT_EQ(bodies, (std::vector<std::string>{
                        R"({"outline":)" + outline + R"(,"schema":)" + schema + "}",
                        R"({"outline":)" + outline + R"(,"schema":)" + schema + "}",
                        R"({"outline":)" + outline + R"(,"repair":{"errors":["f9"]},"schema":)" + schema + "}"}));
  const auto lines = usage();
  ASSERT_EQ(lines.size(), 3u);
  // The line of the null repair. It says "repair": true although no repair was sent, and its token
  // counts equal those of the first call, so the cost text can be taken from there.
  EXPECT_EQ(
      base::to_compact(lines[1]),
      R"({"cached":false,"channel":"proxy","cost_cny":)" + base::to_compact(live["cost_cny"]) +
          R"(,"fp":"0123abcdEF","hit":200,"host":"jobs.example.com","in":1200,"model":"standin-model","ms":0,"ok":true,"out":300,"peak":false,"repair":true,"ts":1767240000})");
  EXPECT_EQ(lines[0]["repair"], false);
  EXPECT_EQ(lines[0]["peak"], false);
}

TEST_F(AiPlan, FailuresAreAnsweredAndLoggedWithTheConfiguredModel) {
  // Status 200 with a model but no plan: a good status alone does not make a good reply. The log
  // line below names the configured model, not the "m" of this reply.
  service().mode("/api/v1/fill/plan", {{"status", 200}, {"body", {{"model", "m"}}}});
  EXPECT_EQ(request(plan_payload()), (Json{{"msg", "服务器回复里没有计划"}, {"ok", false}}));
  // Signs the user out. This failure is logged like the one before, so there are two lines.
  f.w.fake->set_cookies("main", {});
  EXPECT_EQ(request(plan_payload())["msg"], "请先在主窗口登录 Zorvel");
  const auto lines = usage();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(
      base::to_compact(lines[0]),
      R"({"channel":"proxy","err":"服务器回复里没有计划","fp":"0123abcdEF","host":"jobs.example.com","model":"deepseek-flash","ok":false,"ts":1767225600})");
  EXPECT_EQ(lines[1]["err"], "请先在主窗口登录 Zorvel");
}

TEST_F(AiPlan, ABrokenCacheFileIsAMissAndAFileWithoutPlanGivesNull) {
  const std::string key = plan_cache_key(host, "0123abcdEF", plan_payload()["schema"], FillAiConfig{});
  const std::string file = "fill-plans/" + key.substr(0, 32) + ".json";
  // Cut off in the middle, so it does not parse. The request goes live instead of failing.
  f.dir.write(file, R"({"model":"x","plan":{"a")");
  EXPECT_EQ(request(plan_payload())["cached"], false);
  // Parses but has no plan. This still counts as a hit, with the missing plan written out as null.
  f.dir.write(file, R"({"model":"has space"})");
  const Json hit = request(plan_payload());
  EXPECT_EQ(hit["cached"], true);
  EXPECT_EQ(hit["text"], "null");
  EXPECT_EQ(hit["model"], "deepseek-flash");  // not a valid model name: the configured one
}

TEST_F(AiPlan, TwentyLivePlansPerTenMinutes) {
  Json nocache = plan_payload();
  nocache["nocache"] = true;
  // The clock stands still in this loop, so all 20 calls have the same time and will leave the
  // window together.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(request(nocache)["ok"], true) << i;
  EXPECT_EQ(request(nocache), (Json{{"msg", "AI 调用太频繁，稍后再试"}, {"ok", false}}));
  // Refusals do not count, cache-puts and hits are never refused.
  EXPECT_EQ(request(put_payload()), (Json{{"ok", true}}));
  EXPECT_EQ(request(plan_payload())["cached"], true);
  // At 599 seconds the 20 calls are still inside the window; one second later their age equals the
  // span and they are dropped.
  f.w.clock.advance(std::chrono::seconds(599));
  EXPECT_EQ(request(nocache)["msg"], "AI 调用太频繁，稍后再试");
  f.w.clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(request(nocache)["ok"], true);
  // 20 calls, then one after the window had passed. The two refused ones never got to the service.
  EXPECT_EQ(service_calls("/api/v1/fill/plan"), 21u);
  EXPECT_EQ(usage().size(), 22u);  // 21 live plans and one cache hit; refusals leave none
}

TEST(PruneRequestTimes, DropsEntriesOfTheSpanOrOlder) {
  using base::Instant;
  // Seen from second 601 the ages are 601, 600 and 599 seconds. An age equal to the span is
  // already too old, so only the entry of second 2 stays.
  std::deque<Instant> times{Instant{std::chrono::seconds(0)}, Instant{std::chrono::seconds(1)},
                            Instant{std::chrono::seconds(2)}};
  prune_request_times(times, Instant{std::chrono::seconds(601)}, kPlanWindowSpan);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0], Instant{std::chrono::seconds(2)});
}

TEST(ValidModelName, PrintableAsciiUpToSixtyBytes) {
  // '!' and '~' are the first and the last printable ASCII characters after the blank, so the last
  // name touches both ends of the range.
  const Json ok[] = {Json("m"), Json(std::string(60, 'x')), Json("deepseek-v3.1!~")};
  const Json bad[] = {Json(""), Json(std::string(61, 'x')), Json("with space"), Json("模型"), Json(5), Json(nullptr)};
  for (const auto& v : ok) EXPECT_TRUE(valid_model_name(&v)) << v;
  for (const auto& v : bad) EXPECT_FALSE(valid_model_name(&v)) << v;
  // A null pointer means no value at all, a case apart from the JSON null in the table.
  EXPECT_FALSE(valid_model_name(nullptr));
}

// ---- steps ------------------------------------------------------------------------------------

TEST(SensitiveKey, IdentityAndContactKeys) {
  // Blanks around the key are cut, the ideographic space U+3000 and the tab included, and ASCII
  // letters match in either case. "family_members[0].name" and "emergency_phone" show that some
  // keys are matched by how they begin.
  for (const char* key :
       {" Phone ", "EMAIL", "family", "family_members[0].name", "emergency_phone", "references", "\u3000idcard\t", "QQ",
        "id_card", "address", "passport", "wechat", "mobile", "tel", "name"}) {
    EXPECT_TRUE(is_sensitive_key(key)) << key;
  }
  // Most keys must match whole, so "email2" and "name_en" pass. A family key counts only at the
  // start, which lets "my_family" by, and full-width letters are not folded to ASCII.
  for (const char* key : {"email2", "name_en", "school", "", "  ", "ＰＨＯＮＥ", "my_family"}) {
    EXPECT_FALSE(is_sensitive_key(key)) << key;
  }
}

TEST_F(AiPlan, StepChecks) {
  auto with = [](const char* pointer, Json value) {
    Json p = step_payload();
    p[Json::json_pointer(pointer)] = std::move(value);
    return p;
  };
  Json eight = Json::array(), nine = Json::array(), fifty_one = Json::array();
  for (int i = 0; i < 8; ++i) eight.push_back(i);
  nine = eight;
  nine.push_back(8);
  for (int i = 0; i < 51; ++i) fifty_one.push_back(i);
  // Options may be left out, and so may the goal's key; but options that are there must be an
  // array, and not of 51 entries.
  Json no_options = step_payload();
  no_options["obs"].erase("options");
  Json no_key = step_payload();
  no_key["goal"].erase("key");
  // The rows with "<ok>" go all the way to the service and back. A key that is no string, such as
  // 5, is not compared with the identity keys.
  struct Row {
    Json payload;
    const char* msg;
  } rows[] = {
      {with("/history", eight), "<ok>"},
      {with("/history", nine), "bad-step-shape"},
      {with("/history", Json::object()), "bad-step-shape"},
      {with("/field", "x"), "bad-step-shape"},
      {with("/goal", Json::array()), "bad-step-shape"},
      {with("/obs", nullptr), "bad-step-shape"},
      {no_options, "<ok>"},
      {with("/obs/options", Json::object()), "bad-step-shape"},
      {with("/obs/options", fifty_one), "bad-step-shape"},
      {with("/goal/key", " Phone "), "identity-key"},
      {with("/goal/key", "emergency_phone"), "identity-key"},
      {with("/goal/key", 5), "<ok>"},
      {no_key, "<ok>"},
      {with("/field/label", std::string(16'384, 'x')), "step-too-big"},
  };
  for (const auto& row : rows) EXPECT_EQ(msg(row.payload), row.msg) << row.payload.dump().substr(0, 100);

  // The size is that of the payload written anew: the page's white space does not count.
  Json fits = step_payload();
  // Measures the payload with an empty label, so that room is what the limit leaves for it. Each
  // 'x' adds one byte, and the payload ends up exactly at the limit.
  fits["field"]["label"] = "";
  const size_t room = kMaxStepBytes - base::to_compact(fits).size();
  fits["field"]["label"] = std::string(room, 'x');
  ASSERT_EQ(base::to_compact(fits).size(), kMaxStepBytes);
  std::string spaced = base::to_compact(fits);
  // Puts 500 blanks after the opening brace, which takes the text as sent 500 bytes over the
  // limit; it must still pass.
  spaced.insert(1, 500, ' ');
  EXPECT_EQ(raw(std::optional<std::string>(encode(spaced)))["ok"], true);
  fits["field"]["label"] = std::string(room + 1, 'x');
  EXPECT_EQ(msg(fits), "step-too-big");
}

TEST_F(AiPlan, AStepGoesToTheStepEndpointAndIsLogged) {
  const Json answer = request(step_payload());
  // A step's reply has no "cached" member at all, neither true nor false.
  EXPECT_EQ(base::to_compact(answer).find("cached"), std::string::npos);
  EXPECT_EQ(answer["text"], R"({"op":"done"})");
  EXPECT_EQ(answer["model"], "standin-model");
  EXPECT_EQ(answer["usage"], (Json{{"hit", 0}, {"in", 100}, {"out", 20}}));
  // Taken before the calls below add to the record. The op is not in the body; the path tells a
  // step from a plan.
  const Json requests = service().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["path"], "/api/v1/fill/step");
  EXPECT_EQ(requests[0]["body"],
            R"({"field":{"label":"学校"},"goal":{"key":"school"},"history":[],"obs":{"options":["A","B"]}})");
  // A reply without a model name is no failure: the model is then given as "server".
  service().mode("/api/v1/fill/step", {{"body", {{"action", {{"op", "done"}}}}}});
  EXPECT_EQ(request(step_payload())["model"], "server");
  // A plan in place of an action is refused, although the same member would do for a plan request.
  service().mode("/api/v1/fill/step", {{"body", {{"plan", Json::object()}}}});
  EXPECT_EQ(request(step_payload()), (Json{{"msg", "服务器回复里没有动作"}, {"ok", false}}));
  const auto lines = usage();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(
      base::to_compact(lines[0]),
      R"({"channel":"proxy","cost_cny":)" + base::to_compact(answer["cost_cny"]) +
          R"(,"hit":0,"in":100,"model":"standin-model","ms":0,"ok":true,"op":"step","out":20,"peak":false,"ts":1767225600})");
  EXPECT_EQ(
      base::to_compact(lines[2]),
      R"({"channel":"proxy","err":"服务器回复里没有动作","model":"deepseek-flash","ok":false,"op":"step","ts":1767225600})");
  EXPECT_FALSE(std::filesystem::exists(f.dir.data() / "fill-plans"));  // steps never touch the cache
}

TEST_F(AiPlan, HundredTwentyStepsPerMinuteApartFromPlans) {
  // The clock stands still, so all 120 steps lie in one window and the next one is refused.
  for (int i = 0; i < 120; ++i) ASSERT_EQ(request(step_payload())["ok"], true) << i;
  EXPECT_EQ(request(step_payload()), (Json{{"msg", "step-rate"}, {"ok", false}}));
  Json nocache = plan_payload();
  nocache["nocache"] = true;
  EXPECT_EQ(request(nocache)["ok"], true);  // plans have their own window
  f.w.clock.advance(std::chrono::seconds(60));
  EXPECT_EQ(request(step_payload())["ok"], true);
  // 120 steps and the one after the minute; the refused step is not among them.
  EXPECT_EQ(service_calls("/api/v1/fill/step"), 121u);
}

// ---- the road from the hook to the callback --------------------------------------------------

const std::string kAiDone = "window.__zorvelAiDone&&window.__zorvelAiDone(";

TEST_F(AiPlan, FromTheBundlesHookToItsCallback) {
  const std::string tab = f.open_tab("https://jobs.example.com/apply");
  const std::string token = f.inject(tab);
  // With the plan stored, the hook's request and the direct one below are both hits and must give
  // the same text.
  ASSERT_EQ(request(put_payload()), (Json{{"ok", true}}));
  // %2B42 decodes to "+42", and the callback gets the bare number 42.
  f.hook(tab, "action=ai-plan&id=%2B42", token, *fragment(plan_payload()));
  const auto replies = f.wait_callbacks(tab, kAiDone, 1);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0], kAiDone + "42," + base::to_compact(request(plan_payload())) + ")");
  // The page's own hook, without the token, gets nothing.
  f.w.fake->clear_evaluations();
  f.hook(tab, "action=ai-plan&id=43", "", *fragment(plan_payload()));
  // A hook with the token, sent after it, is answered: the one without had its turn before.
  f.hook(tab, "action=ai-plan&id=44", token, *fragment(plan_payload()));
  const auto later = f.wait_callbacks(tab, kAiDone, 1);
  ASSERT_EQ(later.size(), 1u) << "the hook with the token was not answered";
  EXPECT_EQ(later[0].rfind(kAiDone + "44,", 0), 0u) << later[0];
  // Runs whatever is still queued, so that a late answer to id 43 would show in the comparison.
  f.w.fake->run_pending();
  EXPECT_EQ(f.world_scripts(tab), later) << "the hook without the token was answered";
}

// The cache is keyed by the document that sent the hook, as the engine named it when the hook was
// asked for, not by the one the tab has committed by the time the queued hook runs.
TEST_F(AiPlan, TheCacheHostIsTheSendingDocumentsNotTheOneShownAtDispatch) {
  const std::string tab = f.open_tab("https://jobs.example.com/apply");
  const std::string token = f.inject(tab);
  // From here the tab shows another host, while the hook below still names the document it was
  // sent from.
  f.w.fake->set_current_url(tab, "https://other.example.net/");
  const std::string sent_from = "https://jobs.example.com/apply";
  const auto hook = base::parse_url("https://jobs.example.com/__desktop_hook__?action=ai-plan&id=7#zt=" + token + "&" +
                                    *fragment(put_payload()));
  shell::dispatch_tab_hook(f.w.app, tab, *hook, shell::hook_sender({sent_from, sent_from}));
  ASSERT_EQ(f.wait_callbacks(tab, kAiDone, 1).back(), kAiDone + R"(7,{"ok":true}))");
  EXPECT_EQ(request(plan_payload(), "jobs.example.com")["cached"], true);
  // The plan was stored under the sender's host; nothing was stored under the host the tab showed.
  EXPECT_EQ(request(plan_payload(), "other.example.net")["cached"], false);
}

TEST_F(AiPlan, ABadIdIsAnsweredAsZeroAndAClosedTabGetsNothing) {
  const std::string tab = f.open_tab("https://jobs.example.com/apply");
  const std::string token = f.inject(tab);
  // -1 is no valid id, so the callback gets 0. %5B%5D is an empty array, which parses and then
  // fails at the op.
  f.hook(tab, "action=ai-plan&id=-1", token, "%5B%5D");
  EXPECT_EQ(f.wait_callbacks(tab, kAiDone, 1).back(), kAiDone + R"(0,{"msg":"bad-op","ok":false}))");
  shell::close_tab(f.w.app, tab);
  f.w.fake->clear_evaluations();
  // Called directly, as for a request that ends after its tab was closed. Pending work is run
  // before the check, or a queued script would go unseen.
  deliver_ai_reply(f.w.app, tab, 5, Json{{"ok", true}});
  f.w.fake->run_pending();
  EXPECT_TRUE(f.w.fake->evaluations().empty());
}

}  // namespace
}  // namespace zorvel::fill
