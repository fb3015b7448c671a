// The read-out to tab pages: the list to any tab, the bytes only to the active one, chunk boundaries
// (0 / 262,144 / 262,145 bytes), the checks in their order, and every message in the fill bundle's
// script world with U+2028 / U+2029 escaped.
#include "stores/attach_readout.h"

#include <gtest/gtest.h>

#include "base/base64.h"
#include "shell/hook_token.h"
#include "shell/dispatch.h"
#include "shell/tabs.h"
#include "support/attach_client.h"
#include "support/data_dir.h"

namespace zorvel::stores {
namespace {

using base::Json;
using testing::TabsWorld;
using testing::TempDataDir;

const std::string kEmployer = "https://jobs.acme.test";

// The three members depend on each other from top to bottom: w takes its environment from dir and
// c works through w, so their declaration order is also the required construction order.
struct Tabs2 {
  TempDataDir dir;
  TabsWorld w{dir.env()};
  testing::AttachClient c{w};

  Tabs2() {
    for (const char* label : {"web-1", "web-2"}) {
      EXPECT_TRUE(w.fake->add_child_webview("main", {.label = label, .url = kEmployer + "/apply"}, {0, 42}, {1, 1}));
      shell::register_tab(w.app, label, kEmployer + "/apply", "");
    }
    // web-2 is active now.
  }
  // Old evaluations are cleared first, so whatever a test reads afterwards belongs to this one
  // request. The query goes into the URL as it stands, so callers must pass text that needs no
  // escaping. The token travels behind the '#', outside the query.
  void ask(const std::string& label, const std::string& query) {
    w.fake->clear_evaluations();
    // Tab reads come from the fill world: they carry the token its injection handed over.
    const std::string token = shell::issue_hook_token(w.app, label);
    shell::dispatch_tab_hook(w.app, label, *base::parse_url(kEmployer + "/__desktop_hook__?" + query + "#zt=" + token),
                             shell::hook_sender({kEmployer + "/apply", kEmployer + "/apply"}));
  }
  // Returns the JSON argument of every recorded callback call, in order, after checking that each
  // went to the given tab. The guard in the expected head makes the script do nothing on a page
  // where the callback is not defined.
  std::vector<Json> data_messages(const std::string& label) {
    std::vector<Json> out;
    const std::string head = "window.__zorvelAttachData&&window.__zorvelAttachData(";
    for (const auto& e : w.fake->evaluations()) {
      EXPECT_EQ(e.label, label);
      EXPECT_EQ(e.world, shell::kFillScriptWorld);
      EXPECT_TRUE(e.script.rfind(head, 0) == 0 && e.script.ends_with(");")) << e.script.substr(0, 80);
      // The 2 stands for the closing ");", so what remains between the head and the tail is the
      // bare JSON text.
      out.push_back(*base::parse_json(e.script.substr(head.size(), e.script.size() - head.size() - 2)));
    }
    return out;
  }
  // The value under "up" is what the tests later pass as the attachment's id.
  std::string upload(const std::string& name, const std::string& bytes, const char* kind = "resume") {
    auto r = c.upload(kind, name, bytes, 200'000);
    EXPECT_TRUE(r["ok"]) << r.dump();
    return r["up"];
  }
};

// The expected refusal in full: comparing whole objects also catches a member too many, such as
// file data sent along with an error.
Json error(const std::string& req, const std::string& msg) { return Json{{"msg", msg}, {"ok", false}, {"req", req}}; }

TEST(AttachMeta, AnEmptyLibraryGivesTheEmptyList) {
  Tabs2 t;
  t.ask("web-1", "action=attach-meta");
  auto evals = t.w.fake->evaluations();
  ASSERT_EQ(evals.size(), 1u);
  EXPECT_EQ(evals[0].label, "web-1");
  EXPECT_EQ(evals[0].world, shell::kFillScriptWorld);
  EXPECT_EQ(evals[0].script, "window.__zorvelAttachMeta&&window.__zorvelAttachMeta([]);");
}

TEST(AttachMeta, AnyTabGetsTheListWithoutDigestOrTime) {
  Tabs2 t;
  // The name carries the raw UTF-8 bytes of U+2028. The script text must not contain them, yet the
  // parsed callback argument must give the same name back, so the character has to be escaped
  // rather than dropped.
  const std::string id = t.upload("简历\xE2\x80\xA8.pdf", "%PDF-x");
  t.ask("web-1", "action=attach-meta");  // not the active tab
  const std::string script = t.w.fake->evaluations().at(0).script;
  EXPECT_EQ(script.find("\xE2\x80\xA8"), std::string::npos);
  // Comparing the whole array is what proves that the digest and the time are left out. The size
  // is 6 because "%PDF-x" has six bytes.
  EXPECT_EQ(testing::last_callback(t.w, "web-1", "__zorvelAttachMeta"),
            Json::array({Json{{"id", id},
                              {"kind", "resume"},
                              {"mime", "application/pdf"},
                              {"name", "简历\xE2\x80\xA8.pdf"},
                              {"note", ""},
                              {"size", 6}}}));
}

TEST(AttachMeta, FailuresComeAsAnErrorObject) {
  Tabs2 t;
  // A lone "[" is a list cut off after its first character, so the reader's own message has to
  // reach the page inside the error object.
  t.dir.write("attachments/index.json", "[");
  t.ask("web-1", "action=attach-meta");
  EXPECT_EQ(testing::last_callback(t.w, "web-1", "__zorvelAttachMeta"),
            (Json{{"error", "附件索引损坏：EOF while parsing a list at line 1 column 1"}}));
  TabsWorld no_dir;
  ASSERT_TRUE(no_dir.fake->add_child_webview("main", {.label = "web-1", .url = kEmployer}, {0, 42}, {1, 1}));
  const std::string token = shell::issue_hook_token(no_dir.app, "web-1");
  shell::dispatch_tab_hook(no_dir.app, "web-1",
                           *base::parse_url(kEmployer + "/__desktop_hook__?action=attach-meta#zt=" + token),
                           shell::hook_sender({kEmployer, kEmployer}));
  EXPECT_EQ(testing::last_callback(no_dir, "web-1", "__zorvelAttachMeta"),
            (Json{{"error", "app data dir unavailable"}}));
}

TEST(AttachGet, ChunkBoundaries) {
  for (size_t size : {size_t{0}, size_t{262'144}, size_t{262'145}}) {
    SCOPED_TRACE(size);
    Tabs2 t;
    // The filler brings the total to exactly size bytes: 262,144 is 4 for "%PDF" plus 262,140. The
    // condition keeps the unsigned subtraction from wrapping round when size is 0.
    std::string bytes = "%PDF" + std::string(size > 4 ? size - 4 : 0, '\x7f');
    // An empty file cannot be uploaded; put it in place by hand.
    const std::string id = t.upload("a.pdf", size == 0 ? "%PDF" : bytes);
    if (size == 0) {
      bytes.clear();
      t.dir.write("attachments/" + id + ".pdf", "");
    }
    t.ask("web-2", "action=attach-get&req=r7&id=" + id);
    auto messages = t.data_messages("web-2");
    // Rounds up: 262,144 gives 524,287 / 262,144 = 1 and 262,145 gives 524,288 / 262,144 = 2. Size
    // 0 would give 0, but the page still needs one message with last set to know that the file is
    // complete.
    const size_t n = size == 0 ? 1 : (size + 262'143) / 262'144;
    ASSERT_EQ(messages.size(), n);
    std::string joined;
    for (size_t j = 0; j < n; ++j) {
      const Json& m = messages[j];
      EXPECT_EQ(m["seq"], j);
      EXPECT_EQ(m["last"], j + 1 == n);
      EXPECT_EQ(m["req"], "r7");
      EXPECT_EQ(m["name"], "a.pdf");
      EXPECT_EQ(m["mime"], "application/pdf");
      // Together with the five members checked above and b64 below this makes six, so a successful
      // message carries no further member.
      EXPECT_EQ(m.size(), 6u);
      joined += *base::base64_decode(m["b64"].get<std::string>());
    }
    EXPECT_EQ(joined, bytes);
    if (size == 0) {
      EXPECT_EQ(messages[0]["b64"], "");
    }
  }
}

TEST(AttachGet, ChecksInOrder) {
  Tabs2 t;
  const std::string id = t.upload("a.pdf", "%PDF");
  // A background tab is refused first, whatever it asks.
  t.ask("web-1", "action=attach-get&req=1&id=" + id);
  EXPECT_EQ(t.data_messages("web-1"), std::vector<Json>{error("1", "标签未激活")});
  // This request also lacks an id, so the answer shows that the active tab is checked before the
  // id is.
  t.ask("web-1", "action=attach-get&req=2");
  EXPECT_EQ(t.data_messages("web-1"), std::vector<Json>{error("2", "标签未激活")});
  t.ask("web-2", "action=attach-get&req=3");
  EXPECT_EQ(t.data_messages("web-2"), std::vector<Json>{error("3", "缺少 id")});
  t.ask("web-2", "action=attach-get&id=" + id.substr(0, 31) + "0");  // no req: echoed as ""
  EXPECT_EQ(t.data_messages("web-2"), std::vector<Json>{error("", "附件不存在")});

  // A kind edited by hand to another word; then a stored file removed by hand.
  auto index = *load_attach_index(t.dir.data());
  // The word is no known kind. The index still loads with it, so the refusal comes from the
  // read-out's own check of the kind.
  index[0].kind = "secret";
  ASSERT_TRUE(save_attach_index(t.dir.data(), index));
  t.ask("web-2", "action=attach-get&req=4&id=" + id);
  EXPECT_EQ(t.data_messages("web-2"), std::vector<Json>{error("4", "附件类型不可读")});
  // With a known kind again the request gets past that check, and the missing file becomes the
  // reason for the failure.
  index[0].kind = "life";
  ASSERT_TRUE(save_attach_index(t.dir.data(), index));
  std::filesystem::remove(t.dir.data() / "attachments" / (id + ".pdf"));
  t.ask("web-2", "action=attach-get&req=5&id=" + id);
  auto messages = t.data_messages("web-2");
  ASSERT_EQ(messages.size(), 1u);
  // The fixed prefix is compared, and the detail after it is left open.
  EXPECT_EQ(messages[0]["msg"].get<std::string>().rfind("无法读取附件文件：", 0), 0u);

  t.dir.write("attachments/index.json", "{}");
  t.ask("web-2", "action=attach-get&req=6&id=" + id);
  EXPECT_EQ(t.data_messages("web-2"),
            std::vector<Json>{error("6", "附件索引损坏：invalid type: map, expected a sequence at line 1 column 1")});
}

TEST(AttachGet, AClosedTabGetsNothing) {
  Tabs2 t;
  const std::string id = t.upload("a.pdf", "%PDF");
  // Making web-1 active first rules out the background refusal, which would have sent a message.
  // The silence must come from the tab being gone.
  shell::activate_tab(t.w.app, "web-1");
  ASSERT_TRUE(t.w.fake->close_webview("web-1"));
  t.w.fake->forget_webview("web-1");
  t.ask("web-1", "action=attach-get&req=1&id=" + id);
  EXPECT_TRUE(t.w.fake->evaluations().empty());
}

}  // namespace
}  // namespace zorvel::stores
