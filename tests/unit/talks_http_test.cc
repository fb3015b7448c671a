// The talks pull over real HTTP against the stand-in career site (tests/support/career-standin.mjs)
// on 127.0.0.1: the bytes that reach the site, paging, every login and error form it can answer,
// and redirects that must never be followed (its second listener must see nothing).
#include <gtest/gtest.h>

#include "base/http.h"
#include "base/json.h"
#include "shell/origins.h"
#include "support/talks_world.h"
#include "talks/talks_pull.h"
#include "talks/talks_state.h"

namespace zorvel::talks {
namespace {

using base::Json;
using testing::StandinServer;
using testing::TalksWorld;

class TalksOverHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.running()) << "the career stand-in did not start (node on PATH?)";
    w_.app->state<shell::Origins>().career = origin();
    w_.app->state<TalksSeams>().send = base::http_send;
    control("/__reset", "{}");
  }

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(site_.port()); }

  // An empty body selects GET, so a POST with nothing to say must still pass {}, as the reset
  // does. A request that gets no plain response yields a null Json.
  Json control(const std::string& path, const std::string& body = "") {
    base::HttpRequest r;
    r.method = body.empty() ? "GET" : "POST";
    r.url = origin() + path;
    r.body = body;
    auto out = base::http_send(r);
    auto* ok = std::get_if<base::HttpResponse>(&out);
    if (!ok) return Json();
    return Json::parse(ok->body);
  }
  void set(const Json& options) { control("/__set", base::to_compact(options)); }
  Json recorded() { return control("/__requests"); }

  static std::string body_of(const Json& entry) {
    // The stand-in records bodies as base64; decode the few bytes here.
    static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string in = entry["body"].get<std::string>(), out;
    // bits is the number of bits waiting in val beyond one whole byte, so -8 means none. For "ey"
    // the values 30 and 50 give val 1970 and bits 4, and 1970 >> 4 is 123, the opening brace; the
    // four bits left over wait for the next character. The mask drops the bits of bytes already
    // written.
    int val = 0, bits = -8;
    for (char c : in) {
      if (c == '=') break;
      val = (val << 6) + static_cast<int>(abc.find(c));
      bits += 6;
      if (bits >= 0) {
        out.push_back(static_cast<char>((val >> bits) & 0xFF));
        bits -= 8;
      }
    }
    return out;
  }

  // Declared before w_, so it is destroyed after it and the site outlives the app that talks to
  // it.
  StandinServer site_{
      std::vector<std::string>{"node", std::string(ZORVEL_SOURCE_DIR) + "/tests/support/career-standin.mjs"}};
  TalksWorld w_;
};

TEST_F(TalksOverHttp, TheRequestsOnTheWireAndThePagedPush) {
  set({{"generate", {{"count", 250}, {"from", "2026-01-01"}}}});
  store_cookie(w_.app, "js_session=career-1; js_session=parent-2");
  // Drops earlier scripts, so the indexes below count only what this pull evaluates.
  w_.fake->clear_evaluations();
  talks_pull(w_.app);

  Json seen = recorded();
  ASSERT_EQ(seen["career"].size(), 3u) << "250 records: three pages";
  for (int p = 1; p <= 3; ++p) {
    const Json& entry = seen["career"][p - 1];
    EXPECT_EQ(entry["method"], "POST");
    EXPECT_EQ(entry["url"], "/v5-api/jyxt/wzsy/getZhXjhQtListAjax.zf");
    EXPECT_EQ(body_of(entry), R"({"byzd4":"","current":)" + std::to_string(p) +
                                  R"(,"dwhydm":"","dwxzdm":"","size":100,"xjhmc":"","xxdm":"10335"})");
    // A list of pairs, since the order is compared too. The expected Accept-Encoding value is
    // copied from the received one, so only that header's name and second place are checked.
    std::vector<std::pair<std::string, std::string>> headers;
    for (const auto& h : entry["headers"]) headers.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
    // The client's own headers (Host, Accept-Encoding, Content-Length) around ours, ours in order.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Host", "127.0.0.1:" + std::to_string(site_.port())},
        {"Accept-Encoding", headers.size() > 1 ? headers[1].second : ""},
        {"Content-Type", "application/json;charset=UTF-8"},
        {"Accept", "application/json"},
        {"User-Agent", "zorvel-desktop-talks/1.0 (user-contributed)"},
        {"Cookie", "js_session=career-1; js_session=parent-2"},
        {"Content-Length", std::to_string(body_of(entry).size())},
    };
    EXPECT_EQ(headers, expected) << entry.dump();
  }
  EXPECT_TRUE(seen["second"].empty());

  auto scripts = w_.scripts("main");
  ASSERT_EQ(scripts.size(), 2u);
  const std::string prefix = "window.__zorvelTalksPush && window.__zorvelTalksPush(";
  ASSERT_TRUE(scripts[1].starts_with(prefix));
  // Cuts the call down to its JSON argument: the prefix goes in front and the two characters ");"
  // at the end.
  Json payload = Json::parse(scripts[1].substr(prefix.size(), scripts[1].size() - prefix.size() - 2));
  EXPECT_EQ(payload["raw_records"].size(), 250u);
  EXPECT_EQ(payload["raw_records"][0]["extra"], (Json{{"seats", 0}})) << "records are forwarded whole";
  EXPECT_EQ(payload["fingerprint"], talks_fingerprint(payload["raw_records"].get<std::vector<Json>>()));
}

TEST_F(TalksOverHttp, NoCookieNoCookieHeader) {
  set({{"generate", {{"count", 3}, {"from", "2026-01-02"}}}});
  talks_pull(w_.app);  // on the UI thread: the fallback read of the web views gives none at once
  Json seen = recorded();
  // Three records do not fill a page of 100, so one request is all. The count comes first because
  // the loop below would also pass on an empty list.
  ASSERT_EQ(seen["career"].size(), 1u);
  for (const auto& h : seen["career"][0]["headers"]) EXPECT_NE(h[0], "Cookie");
}

TEST_F(TalksOverHttp, EveryAnswerOfTheSiteIsClassifiedAndRedirectsAreNotFollowed) {
  const struct {
    Json options;
    std::string line;
    bool banner;
  } cases[] = {
      {{{"mode", "login-401"}}, "[desktop] talks pull: auth required, showing banner", true},
      {{{"mode", "login-403"}}, "[desktop] talks pull: auth required, showing banner", true},
      {{{"mode", "login-code"}}, "[desktop] talks pull: auth required, showing banner", true},
      {{{"mode", "login-message"}}, "[desktop] talks pull: auth required, showing banner", true},
      {{{"mode", "login-html"}}, "[desktop] talks pull: auth required, showing banner", true},
      {{{"mode", "redirect-login"}}, "[desktop] talks pull: auth required, showing banner", true},
      {{{"mode", "redirect-other"}}, "[desktop] talks pull failed: HTTP 302 redirect not followed", false},
      {{{"mode", "html"}}, "[desktop] talks pull failed: 非 JSON 响应", false},
      {{{"mode", "error-500"}}, "[desktop] talks pull failed: HTTP 500", false},
      {{{"mode", "error-json"}}, "[desktop] talks pull failed: 接口错误 code=Some(500) message=服务器繁忙", false},
      {{{"failPage", 2}, {"generate", {{"count", 150}, {"from", "2026-01-01"}}}},
       "[desktop] talks pull failed: HTTP 502",
       false},
  };
  store_cookie(w_.app, "js_session=career-1");
  for (const auto& c : cases) {
    // The reset keeps options such as failPage from reaching the next row. The log is cleared as
    // well, since six rows expect the same line and a leftover would satisfy a later row.
    control("/__reset", "{}");
    set(c.options);
    w_.log.clear();
    w_.fake->clear_evaluations();
    talks_pull(w_.app);
    EXPECT_TRUE(w_.log.contains(c.line)) << c.options.dump() << "\n" << ::testing::PrintToString(w_.log.lines());
    auto scripts = w_.scripts("main");
    if (c.banner) {
      EXPECT_EQ(scripts, (std::vector<std::string>{talks_need_login_script(origin())})) << c.options.dump();
    } else {
      // In the failPage row page 1 already brought 100 of the 150 records, and still nothing is
      // pushed.
      EXPECT_TRUE(scripts.empty()) << c.options.dump();
    }
    EXPECT_TRUE(recorded()["second"].empty()) << "a redirect was followed: " << c.options.dump();
  }
}

}  // namespace
}  // namespace zorvel::talks
