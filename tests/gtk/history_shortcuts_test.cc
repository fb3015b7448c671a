// History shortcuts of web views built with `history_shortcuts`: which key presses are mapped, and real
// X key presses and side-button clicks (xdotool, on the test's Xvfb display) going back, forward and
// reloading in such a view, kept from its page, while a view without the flag is left alone.
#include <algorithm>
#include <thread>

#include "platform/gtk/history_shortcuts.h"
#include "support/gui_harness.h"

namespace zorvel::testing {
namespace {

using platform::gtk::HistoryAction;
using platform::gtk::HistoryKey;
using platform::gtk::kKeyLeft;
using platform::gtk::kKeyRight;
using platform::gtk::history_action_for_button;
using platform::gtk::history_action_for_key;

// ---- which presses are mapped ---------------------------------------------------------------------

struct KeyCase {
  const char* name;
  HistoryKey key;
  HistoryAction action;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class HistoryKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HistoryKeyTest, MapsTheKeyPress) {
  const auto& c = GetParam();
  EXPECT_EQ(history_action_for_key(c.key), c.action);
}

// Key values of Latin-1 keys are their characters. The modifiers: shift, control, alt, super, meta.
// Where Meta shares Alt's modifier (as under Xvfb), Alt comes with Meta set too.
INSTANTIATE_TEST_SUITE_P(
    Keys, HistoryKeyTest,
    ::testing::Values(
        KeyCase{"SuperBracketLeftGoesBack", {'[', false, false, false, true, false}, HistoryAction::Back},
        KeyCase{"SuperBracketRightGoesForward", {']', false, false, false, true, false}, HistoryAction::Forward},
        KeyCase{"SuperRReloads", {'r', false, false, false, true, false}, HistoryAction::Reload},
        KeyCase{"SuperShiftRReloads", {'R', true, false, false, true, false}, HistoryAction::Reload},
        KeyCase{"MetaOfItsOwnIsCommand", {']', false, false, false, false, true}, HistoryAction::Forward},
        KeyCase{"MetaSharingAltIsAlt", {'[', false, false, true, false, true}, HistoryAction::None},
        KeyCase{"ControlSuperBracketLeft", {'[', false, true, false, true, false}, HistoryAction::None},
        KeyCase{"AltSuperR", {'r', false, false, true, true, false}, HistoryAction::None},
        KeyCase{"PlainBracketLeft", {'[', false, false, false, false, false}, HistoryAction::None},
        KeyCase{"ControlR", {'r', false, true, false, false, false}, HistoryAction::None},
        KeyCase{"SuperOtherKey", {'t', false, false, false, true, false}, HistoryAction::None},
        KeyCase{"SuperShiftBracketIsABrace", {'{', true, false, false, true, false}, HistoryAction::None},
        KeyCase{"AltLeftGoesBack", {kKeyLeft, false, false, true, false, false}, HistoryAction::Back},
        KeyCase{"AltMetaRightGoesForward", {kKeyRight, false, false, true, false, true}, HistoryAction::Forward},
        KeyCase{"PlainLeft", {kKeyLeft, false, false, false, false, false}, HistoryAction::None},
        KeyCase{"ShiftAltLeft", {kKeyLeft, true, false, true, false, false}, HistoryAction::None},
        KeyCase{"ControlAltLeft", {kKeyLeft, false, true, true, false, false}, HistoryAction::None},
        KeyCase{"SuperAltRight", {kKeyRight, false, false, true, true, false}, HistoryAction::None},
        KeyCase{"SuperLeft", {kKeyLeft, false, false, false, true, false}, HistoryAction::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryButtons, SideButtonsOnly) {
  EXPECT_EQ(history_action_for_button(8), HistoryAction::Back);
  EXPECT_EQ(history_action_for_button(9), HistoryAction::Forward);
  for (unsigned other : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 10u})
    EXPECT_EQ(history_action_for_button(other), HistoryAction::None);
}

// ---- real X input ---------------------------------------------------------------------------------

// The window sits at 320,120 (1280x840); "main" takes its left half and "web-0" its right half.
constexpr int kMainX = 320 + 320, kTabX = 320 + 960, kY = 120 + 420;

// Every keydown and mousedown the page sees is reported to the stand-in as /seen?e=key-<code> or
// /seen?e=mouse-<button>; a Shift press also as /probe?in=<title>, to tell which page has the keys.
std::string reporting_page(const std::string& title) {
  return "<!doctype html><title>" + title +
         "</title><style>html,body{margin:0;height:100%}</style><script>"
         "function seen(v){fetch('/seen?e='+v);}"
         "addEventListener('keydown',function(e){seen('key-'+e.code);"
         "if(e.code==='ShiftLeft')fetch('/probe?in='+document.title);},true);"
         "addEventListener('mousedown',function(e){seen('mouse-'+e.button);},true);</script>";
}

class HistoryShortcutsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    for (const char* page : {"a", "b", "m1", "m2"}) server.page(std::string("/") + page, reporting_page(page));
    server.page("/seen", "");
    server.page("/probe", "");
  }

  // Handlers that record loads per view, as "load <label>".
  platform::WebViewHandlers handlers_of(const std::string& label) {
    platform::WebViewHandlers h;
    h.on_load_started = [this, label](const std::string& url) { rec.add("load " + label, url); };
    return h;
  }
  size_t loads(const std::string& label) { return rec.all("load " + label).size(); }
  std::string url_of(const std::string& label) {
    return ui([&] { return shell->webview_url(label).value_or(""); });
  }
  size_t hits(const std::string& target) {
    auto all = server.requests();
    return static_cast<size_t>(std::count(all.begin(), all.end(), target));
  }
  bool page_saw(const std::string& event) { return hits("/seen?e=" + event) > 0; }
  // That the keys sent before started no load in the view: a load asked for after them is the only
  // one since `before`. A load those keys had started would have been reported first, so this needs
  // no pause for a slow machine to show it.
  void expect_no_load_since(const std::string& label, size_t before, const std::string& marker) {
    go_to(label, marker);
    auto all = rec.all("load " + label);
    EXPECT_EQ(
        std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()),
        std::vector<std::string>{server.url(marker)});
  }

  // Opens `second` in the view from its first page and waits until it is shown there.
  void go_to(const std::string& label, const std::string& second) {
    size_t before = loads(label);
    shell->evaluate_script(label, "location.href='" + second + "';");
    ASSERT_TRUE(eventually([&] { return loads(label) > before && url_of(label) == server.url(second); }))
        << url_of(label);
  }
  // Gives the view the keyboard focus and puts the pointer over it, as a user about to press keys;
  // returns once a key press reaches its page (Shift, which no case counts). Presses sent before the
  // window had the focus are lost, so the probe is pressed again until one arrives.
  void point_at(const std::string& label, int x) {
    ui([&] { EXPECT_TRUE(shell->focus_webview(label).has_value()); });
    run_capture({"xdotool", "mousemove", std::to_string(x), std::to_string(kY)});
    const std::string url = url_of(label);
    const std::string probe = "/probe?in=" + url.substr(url.rfind('/') + 1);
    const size_t before = hits(probe);
    const bool reached = eventually([&] {
      run_capture({"xdotool", "key", "shift"});
      return eventually([&] { return hits(probe) > before; }, 500ms);
    });
    ASSERT_TRUE(reached) << "no key press reaches the page of " << label;
  }
  Result<void> build_views(bool tab_flag) {
    platform::WindowSpec spec = main_window(server.url("/m1"));
    spec.webview.handlers = handlers_of("main");
    if (auto built = shell->build_window(spec); !built) return built;
    if (auto sized = shell->set_webview_size("main", {640, 840}); !sized) return sized;
    platform::WebViewSpec tab;
    tab.label = "web-0";
    tab.url = server.url("/a");
    tab.handlers = handlers_of("web-0");
    tab.history_shortcuts = tab_flag;
    return shell->add_child_webview("main", tab, {640, 0}, {640, 840});
  }
};

TEST_F(HistoryShortcutsTest, KeysAndSideButtonsGoBackForwardAndReloadAndStayFromThePage) {
  auto result = drive(
      [&] { return build_views(true); },
      [&] {
        ASSERT_TRUE(eventually([&] { return url_of("web-0") == server.url("/a"); }));
        go_to("web-0", "/b");
        point_at("web-0", kTabX);

        struct Step {
          std::vector<std::string> input;  // xdotool's arguments
          const char* shown;               // the page the view shows afterwards
        };
        const Step steps[] = {
            {{"key", "super+bracketleft"}, "/a"},
            {{"key", "super+bracketright"}, "/b"},
            {{"click", "8"}, "/a"},
            {{"click", "9"}, "/b"},
            {{"key", "alt+Left"}, "/a"},
            {{"key", "alt+Right"}, "/b"},
        };
        for (const auto& step : steps) {
          SCOPED_TRACE(step.input[0] + " " + step.input[1]);
          size_t before = loads("web-0");
          std::vector<std::string> argv = {"xdotool"};
          argv.insert(argv.end(), step.input.begin(), step.input.end());
          run_capture(argv);
          EXPECT_TRUE(eventually([&] { return loads("web-0") > before && url_of("web-0") == server.url(step.shown); }))
              << url_of("web-0");
        }
        // Reload, with or without Shift: the page is fetched again.
        for (const char* keys : {"super+r", "super+shift+r"}) {
          SCOPED_TRACE(keys);
          size_t fetched = hits("/b");
          size_t loaded = loads("web-0");
          run_capture({"xdotool", "key", keys});
          // Fetched, and shown: the reload's load has been reported before the next step counts loads.
          EXPECT_TRUE(eventually([&] { return hits("/b") > fetched && loads("web-0") > loaded; }));
        }
        // Nothing to go forward to: the key is still kept from the page, and nothing loads.
        size_t before = loads("web-0");
        run_capture({"xdotool", "key", "super+bracketright"});

        // Every other key and button reaches the page as before; by the time the page reports them, the
        // events sent before them have been handled.
        run_capture({"xdotool", "key", "bracketleft"});
        run_capture({"xdotool", "click", "1"});
        EXPECT_TRUE(eventually([&] { return page_saw("key-BracketLeft") && page_saw("mouse-0"); }));
        EXPECT_EQ(url_of("web-0"), server.url("/b"));
        expect_no_load_since("web-0", before, "/a");
        for (const char* event : {"key-BracketRight", "key-KeyR", "key-ArrowLeft", "key-ArrowRight"}) {
          EXPECT_FALSE(page_saw(event)) << event;
        }
        // The one "mouse-0" is the left click: the side buttons never reached the page.
        EXPECT_EQ(hits("/seen?e=mouse-0"), 1u);
      });
  ASSERT_TRUE(result.has_value()) << result.error();
}

TEST_F(HistoryShortcutsTest, AViewWithoutTheFlagIsLeftAlone) {
  auto result = drive([&] { return build_views(false); },
                      [&] {
                        ASSERT_TRUE(eventually([&] {
                          return url_of("main") == server.url("/m1") && url_of("web-0") == server.url("/a");
                        }));
                        go_to("main", "/m2");
                        go_to("web-0", "/b");
                        for (auto [label, x] : {std::pair{"main", kMainX}, std::pair{"web-0", kTabX}}) {
                          SCOPED_TRACE(label);
                          point_at(label, x);
                          size_t before = loads(label);
                          size_t seen = hits("/seen?e=key-KeyX");
                          run_capture({"xdotool", "key", "super+bracketleft"});
                          run_capture({"xdotool", "key", "alt+Left"});
                          run_capture({"xdotool", "click", "8"});
                          run_capture({"xdotool", "key", "super+r"});
                          run_capture({"xdotool", "key", "x"});
                          EXPECT_TRUE(eventually([&] { return hits("/seen?e=key-KeyX") > seen; }));
                          EXPECT_EQ(url_of(label), server.url(label == std::string("main") ? "/m2" : "/b"));
                          expect_no_load_since(label, before, label == std::string("main") ? "/m1" : "/a");
                        }
                      });
  ASSERT_TRUE(result.has_value()) << result.error();
}

}  // namespace
}  // namespace zorvel::testing
