// The hook dispatchers: one table of hook URL x asking web view x the document it shows -> the answer
// and what happened, on the fake backend with the real bridge, tab manager and window events.
#include "shell/dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/log.h"
#include "shell/actions.h"
#include "shell/hook_token.h"
#include "shell/tabs.h"
#include "support/data_dir.h"
#include "support/shell_app.h"
#include "support/tabs_world.h"
#include "talks/talks_state.h"

namespace zorvel::shell {
namespace {

using namespace std::chrono_literals;
using testing::TabsWorld;

const std::string kSvc = "https://www.zorveljobs.com";
const std::string kHook = kSvc + "/__desktop_hook__";
const std::string kEmployer = "https://jobs.acme.test";
const std::string kEmployerPage = kEmployer + "/apply/form";
const HookSender kFromService{kSvc, kSvc + "/"};

// What a dispatch did, as one text: window commands and web-view changes in call order, then the
// callbacks evaluated in "main" by their global, then tabs opened.
std::string effects(const TabsWorld& w, size_t calls_before) {
  static const std::vector<std::string> kCommands{"start_window_drag",
                                                  "minimize_window",
                                                  "maximize_window",
                                                  "unmaximize_window",
                                                  "set_window_fullscreen_on",
                                                  "set_window_fullscreen_off",
                                                  "hide_window",
                                                  "close_window",
                                                  "add_child_webview",
                                                  "close_webview"};
  std::string out;
  auto calls = w.fake->calls();
  for (size_t i = calls_before; i < calls.size(); ++i) {
    auto name = calls[i].substr(0, calls[i].find('('));
    if (std::find(kCommands.begin(), kCommands.end(), name) != kCommands.end()) out += calls[i] + " ";
  }
  for (const auto& s : w.scripts("main")) {
    auto start = s.find("window.__zorvel");
    if (start == std::string::npos) continue;
    start += 7;
    out += s.substr(start, s.find_first_of(" &(", start) - start) + " ";
  }
  if (!out.empty()) out.pop_back();
  return out;
}

struct HookCase {
  const char* name;
  const char* asker;     // "main", "web-7" (an employer tab) or "profile"
  std::string document;  // the document that sent the hook (the request's Referer)
  std::string hook;
  bool answer;
  std::string effects;
  bool fullscreen = false;
  std::string shown = "";  // what the asking web view shows; "" = the sending document
};
void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }

class HookTest : public ::testing::TestWithParam<HookCase> {};

TEST_P(HookTest, AnswerAndEffects) {
  const auto& c = GetParam();
  TabsWorld w;
  FULLSCREEN = c.fullscreen;
  const std::string asker = c.asker;
  const std::string shown = c.shown.empty() ? c.document : c.shown;
  if (asker == "main") {
    w.fake->set_current_url("main", shown);
  } else {
    ASSERT_TRUE(w.fake->add_child_webview("main", {.label = asker, .url = shown}, {0, 42}, {10, 10}));
    register_tab(w.app, asker, shown, "");
  }
  const HookSender sender = hook_sender({c.document, shown});
  w.fake->clear_evaluations();
  const size_t calls_before = w.fake->calls().size();

  auto hook = base::parse_url(c.hook);
  ASSERT_TRUE(hook) << c.hook;
  bool answer = asker == "main"      ? dispatch_desktop_hook(w.app, *hook, sender)
                : asker == "profile" ? dispatch_profile_hook(w.app, *hook, sender)
                                     : dispatch_tab_hook(w.app, asker, *hook, sender);
  EXPECT_EQ(answer, c.answer);
  // "open-tab" opens, and the shell raises a window's close request, from the UI queue; anything else
  // queues nothing.
  if (c.effects.find("add_child_webview") != std::string::npos || c.effects.find("close_window") != std::string::npos) {
    w.run_posted(1);
  } else {
    EXPECT_EQ(w.fake->pending(), 0u);
    w.fake->run_pending();
  }
  EXPECT_EQ(effects(w, calls_before), c.effects);
}

const std::string kOpenTab = "?action=open-tab&url=https%3A%2F%2Fjobs.other.test%2Fx";
const std::string kOpened = "add_child_webview(web-0) __zorvelSetTabs";

INSTANTIATE_TEST_SUITE_P(
    Dispatch, HookTest,
    ::testing::Values(
        // The main page on the service origin.
        HookCase{"HelloPushesTabsProfileMaximised", "main", kSvc + "/", kHook + "?action=hello", false,
                 "__zorvelSetTabs __zorvelSetProfile __zorvelSetMaximized"},
        HookCase{"HelloOnAnotherHostProceeds", "main", kSvc + "/", "https://other.test/__desktop_hook__?action=hello",
                 true, ""},
        HookCase{"OpenTabFromAnyHost", "main", kSvc + "/", "https://other.test/__desktop_hook__" + kOpenTab, false,
                 kOpened},
        HookCase{"NoQueryOnServiceHostCancels", "main", kSvc + "/", kHook, false, ""},
        HookCase{"NoQueryElsewhereProceeds", "main", kSvc + "/", "https://other.test/__desktop_hook__", true, ""},
        HookCase{"PathInOtherCaseIsNoHook", "main", kSvc + "/", kSvc + "/__DESKTOP_HOOK__?action=hello", true, ""},
        HookCase{"TrailingSlashIsNoHook", "main", kSvc + "/", kHook + "/?action=hello", true, ""},
        HookCase{"ActionInCapitalsMatchesNothing", "main", kSvc + "/", kHook + "?action=HELLO", false, ""},
        HookCase{"ActionWithTrailingBlankMatchesNothing", "main", kSvc + "/", kHook + "?action=hello+", false, ""},
        HookCase{"UnknownActionCancels", "main", kSvc + "/", kHook + "?action=format-disk", false, ""},
        HookCase{"NoActionCancels", "main", kSvc + "/", kHook + "?op=back", false, ""},
        HookCase{"OpenTabWithoutUrl", "main", kSvc + "/", kHook + "?action=open-tab", false, ""},
        HookCase{"ProfileGetRoutesToTheStore", "main", kSvc + "/x", kHook + "?action=profile-get", false,
                 "__zorvelSetProfile"},
        HookCase{"WinDrag", "main", kSvc + "/", kHook + "?action=win-drag", false, "start_window_drag(main)"},
        HookCase{"WinDragFullscreen", "main", kSvc + "/", kHook + "?action=win-drag", false, "", true},
        HookCase{"WinMinimize", "main", kSvc + "/", kHook + "?action=win-minimize", false, "minimize_window(main)"},
        HookCase{"WinMinimizeFullscreen", "main", kSvc + "/", kHook + "?action=win-minimize", false, "", true},
        HookCase{"WinToggleMaxFullscreen", "main", kSvc + "/", kHook + "?action=win-toggle-max&zoom=1&dbl=1", false,
                 "maximize_window(main)", true},
        HookCase{"WinToggleFullscreen", "main", kSvc + "/", kHook + "?action=win-toggle-fullscreen", false,
                 "set_window_fullscreen_on(main)"},
        HookCase{"WinCloseFullscreen", "main", kSvc + "/", kHook + "?action=win-close", false,
                 "close_window(main) hide_window(main) close_webview(main)", true},
        HookCase{"ActivateTab", "main", kSvc + "/", kHook + "?action=activate-tab&label=main", false,
                 "__zorvelSetTabs"},
        HookCase{"ActivateTabWithoutLabel", "main", kSvc + "/", kHook + "?action=activate-tab", false, ""},
        HookCase{"CloseTab", "main", kSvc + "/", kHook + "?action=close-tab&label=web-3", false, "__zorvelSetTabs"},
        HookCase{"TabNavWithMainActive", "main", kSvc + "/", kHook + "?action=tab-nav&op=back", false, ""},
        HookCase{"RoutedActionsCancel", "main", kSvc + "/", kHook + "?action=attach-delete&id=1", false,
                 "__zorvelAttach"},

        // The main web view on a foreign page (a navigation elsewhere, or another start URL): only
        // "open-tab" works, even when the page writes the service host into its hook.
        HookCase{"ForeignMainForgesWinClose", "main", "https://evil.test/", kHook + "?action=win-close", false, ""},
        HookCase{"ForeignMainForgesHello", "main", "https://evil.test/", kHook + "?action=hello", false, ""},
        HookCase{"ForeignMainForgesActivate", "main", "https://evil.test/", kHook + "?action=activate-tab&label=x",
                 false, ""},
        HookCase{"ServiceHostOverHttpIsForeign", "main", "http://www.zorveljobs.com/", kHook + "?action=win-drag",
                 false, ""},
        HookCase{"ServiceHostOnOtherPortIsForeign", "main", "https://www.zorveljobs.com:8443/",
                 kHook + "?action=win-drag", false, ""},
        HookCase{"ServiceSubdomainIsForeign", "main", "https://evil.www.zorveljobs.com/", kHook + "?action=win-drag",
                 false, ""},
        // The tab opens, but the tab list goes to no page of another origin.
        HookCase{"ForeignMainOpensTab", "main", "https://evil.test/", kHook + kOpenTab, false,
                 "add_child_webview(web-0)"},
        // A foreign frame inside the service page: the view shows the service, but the hook's sender
        // is the frame's document. It reaches only "open-tab", as an employer page does.
        HookCase{"ForeignFrameForgesWinClose", "main", "https://ads.example/frame.html", kHook + "?action=win-close",
                 false, "", false, kSvc + "/"},
        HookCase{"ForeignFrameForgesHello", "main", "https://ads.example/frame.html", kHook + "?action=hello", false,
                 "", false, kSvc + "/"},
        HookCase{"ForeignFrameForgesCloseTab", "main", "http://127.0.0.1:9/x", kHook + "?action=close-tab&label=web-0",
                 false, "", false, kSvc + "/"},
        HookCase{"ForeignFrameOpensTab", "main", "https://ads.example/frame.html", kHook + kOpenTab, false, kOpened,
                 false, kSvc + "/"},
        // A sender without a Referer (the page dropped it) or one that names no web document is no
        // service document, whatever the view shows.
        HookCase{"NoReferrerIsForeign", "main", "", kHook + "?action=win-drag", false, "", false, kSvc + "/"},
        HookCase{"AboutBlankFrameIsForeign", "main", "about:blank", kHook + "?action=win-drag", false, "", false,
                 kSvc + "/"},
        // An employer page that has navigated its tab to the service origin by the time its hook is
        // dispatched: the hook is still the employer page's.
        HookCase{"EmployerHookAfterTheTabMovedToTheService", "web-7", kEmployerPage, kHook + "?action=win-close", false,
                 "", false, kSvc + "/landing"},
        // A service document in a frame of an employer tab is the service itself.
        HookCase{"ServiceFrameInAnEmployerTab", "web-7", kSvc + "/embed", kHook + "?action=win-drag", false,
                 "start_window_drag(main)", false, kEmployerPage},
        // Documents that only look like the service origin, or are no web document at all.
        HookCase{"UserinfoDocumentIsForeign", "main", "https://www.zorveljobs.com@evil.test/",
                 kHook + "?action=win-drag", false, ""},
        HookCase{"UserinfoAndPortDocumentIsForeign", "main", "https://www.zorveljobs.com:443@evil.test/",
                 kHook + "?action=win-drag", false, ""},
        HookCase{"TrailingDotDocumentIsForeign", "main", "https://www.zorveljobs.com./", kHook + "?action=win-drag",
                 false, ""},
        HookCase{"EncodedDotDocumentIsForeign", "main", "https://www.zorveljobs.com%2eevil.test/",
                 kHook + "?action=win-drag", false, ""},
        HookCase{"Ipv6DocumentIsForeign", "main", "https://[::1]/", kHook + "?action=win-drag", false, ""},
        HookCase{"DataDocumentIsForeign", "main", "data:text/html,<p>x", kHook + "?action=win-drag", false, ""},
        HookCase{"AboutBlankDocumentIsForeign", "main", "about:blank", kHook + "?action=win-drag", false, ""},
        HookCase{"BlobOfTheServiceOriginIsForeign", "main", "blob:https://www.zorveljobs.com/0b6c1a2e",
                 kHook + "?action=win-drag", false, ""},
        HookCase{"UnreadableDocumentIsForeign", "main", "", kHook + "?action=win-drag", false, ""},
        HookCase{"ServiceDocumentInCapitalsMayAsk", "main", "HTTPS://WWW.ZORVELJOBS.COM/jobs",
                 kHook + "?action=win-drag", false, "start_window_drag(main)"},
        HookCase{"ServiceDocumentWithDefaultPortMayAsk", "main", "https://www.zorveljobs.com:443/",
                 kHook + "?action=win-drag", false, "start_window_drag(main)"},
        // Hook URLs whose host only looks like the service host: no hook of the service, they proceed.
        HookCase{"UserinfoHookHostIsForeign", "main", kSvc + "/",
                 "https://www.zorveljobs.com@evil.test/__desktop_hook__?action=win-drag", true, ""},
        HookCase{"TrailingDotHookHostIsForeign", "main", kSvc + "/",
                 "https://www.zorveljobs.com./__desktop_hook__?action=win-drag", true, ""},
        HookCase{"Ipv6HookHostIsForeign", "main", kSvc + "/", "https://[::1]/__desktop_hook__?action=win-drag", true,
                 ""},
        HookCase{"HookHostInCapitalsIsTheServiceHost", "main", kSvc + "/",
                 "https://WWW.ZORVELJOBS.COM/__desktop_hook__?action=win-drag", false, "start_window_drag(main)"},
        HookCase{"ForeignUserinfoOnServiceHookHost", "main", kSvc + "/",
                 "https://evil.test@www.zorveljobs.com/__desktop_hook__?action=win-drag", false,
                 "start_window_drag(main)"},

        // Employer tabs: the four tab actions answer false whatever the host; the rest falls through
        // with the tab as the asker.
        HookCase{"TabForgesWinClose", "web-7", kEmployerPage, kHook + "?action=win-close", false, ""},
        HookCase{"TabForgesActivate", "web-7", kEmployerPage, kHook + "?action=activate-tab&label=main", false, ""},
        HookCase{"TabForgesProfileGet", "web-7", kEmployerPage, kHook + "?action=profile-get", false, ""},
        HookCase{"TabForgesCloseTab", "web-7", kEmployerPage, kHook + "?action=close-tab&label=web-7", false, ""},
        HookCase{"TabForgesOpenProfile", "web-7", kEmployerPage, kHook + "?action=open-profile", false, ""},
        HookCase{"TabHookOnItsOwnHostProceeds", "web-7", kEmployerPage, kEmployer + "/__desktop_hook__?action=hello",
                 true, ""},
        HookCase{"TabOpensTab", "web-7", kEmployerPage, kEmployer + "/__desktop_hook__" + kOpenTab, false, kOpened},
        HookCase{"TabNativeOnAnyHost", "web-7", kEmployerPage, kEmployer + "/__desktop_hook__?action=native&id=x",
                 false, ""},
        HookCase{"TabAiPlan", "web-7", kEmployerPage, kEmployer + "/__desktop_hook__?action=ai-plan", false, ""},
        HookCase{"TabAttachMeta", "web-7", kEmployerPage, kEmployer + "/__desktop_hook__?action=attach-meta", false,
                 ""},
        HookCase{"TabProfileHookFallsThroughAndIsNoDesktopHook", "web-7", kSvc + "/jobs",
                 kSvc + "/__profile_hook__?action=hello", true, ""},
        HookCase{"TabOnServiceOriginRepliesInMain", "web-7", kSvc + "/jobs", kHook + "?action=hello", false,
                 "__zorvelSetTabs __zorvelSetProfile __zorvelSetMaximized"},
        HookCase{"TabOnServiceOriginMayDrag", "web-7", kSvc + "/jobs", kHook + "?action=win-drag", false,
                 "start_window_drag(main)"},

        // The profile tab: always false.
        HookCase{"ProfilePage", "profile", "data:text/html;charset=utf-8,%3Cp%3Ex", kHook + "?action=settings-get",
                 false, ""},
        HookCase{"ProfilePageProfileHook", "profile", "data:text/html;charset=utf-8,x",
                 kSvc + "/__profile_hook__?action=profile-get-tab", false, ""},
        HookCase{"ProfileViewOnForeignPage", "profile", "https://evil.test/", kSvc + "/__profile_hook__?action=hello",
                 false, ""},
        HookCase{"WebDocumentInTheProfilePage", "profile", "https://evil.test/",
                 kSvc + "/__profile_hook__?action=settings-get", false, "", false, "data:text/html,p"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every action of the stores, the attachments and the talks, on both dispatchers that take them: sent
// by the page itself it does something (a callback, a log line, a file, a view), while the same hook
// sent by a foreign frame inside that page (the view still shows the page) does nothing at all.
TEST(SenderGate, EveryStoreAttachAndTalksActionNeedsTheSendingDocument) {
  const std::string fp(64, 'a');
  const std::string kProfilePage = "data:text/html;charset=utf-8,p";
  const std::string kProfileHook = kSvc + "/__profile_hook__";
  const struct {
    const char* action;
    bool profile_page;  // sent to the profile page's dispatcher, else to the service page's
    bool live = true;   // false: its effect starts a worker that would leave the machine; not sent by the page
  } cases[] = {
      {"action=profile-get", false},
      {"action=profile-save&data=%7B%22name%22%3A%22x%22%7D", false},
      {"action=open-profile", false},
      {"action=talks-result&status=ok&fp=", false},
      {"action=talks-login-done", false, false},
      {"action=attach-list", false},
      {"action=attach-begin&kind=resume&name=a.pdf&size=4", false},
      {"action=attach-delete&id=1", false},
      {"action=settings-get", true},
      {"action=settings-set&fill_ai=false", true},
      {"action=profile-save&data=%7B%7D", true},
      {"action=profile-get-tab", true},
      {"action=attach-list", true},
  };
  for (const auto& c : cases) {
    for (const bool foreign : {false, true}) {
      if (!foreign && !c.live) continue;
      SCOPED_TRACE(std::string(c.action) + (c.profile_page ? " to the profile page" : "") +
                   (foreign ? " from a foreign frame" : " from the page"));
      testing::TempDataDir dir;
      TabsWorld w(dir.env());
      w.app->register_state(std::make_shared<talks::TalksFetch>());
      std::string query = c.action;
      if (query.ends_with("fp=")) query += fp;
      const std::string page = c.profile_page ? kProfilePage : kSvc + "/";
      if (c.profile_page) {
        ASSERT_TRUE(w.fake->add_child_webview("main", {.label = "profile", .url = kProfilePage}, {0, 42}, {10, 10}));
      }
      const std::string sender_document = foreign ? "https://ads.example/frame.html" : page;
      const HookSender sender = hook_sender({sender_document, page});
      w.fake->clear_evaluations();
      const size_t calls_before = w.fake->calls().size();
      base::LogCapture log;
      const auto hook = *base::parse_url((c.profile_page ? kProfileHook : kHook) + "?" + query);
      EXPECT_FALSE(c.profile_page ? dispatch_profile_hook(w.app, hook, sender)
                                  : dispatch_desktop_hook(w.app, hook, sender));
      w.fake->run_pending();
      const bool did_something = !w.fake->evaluations().empty() || !log.lines().empty() ||
                                 std::filesystem::exists(dir.data()) || w.fake->calls().size() != calls_before;
      EXPECT_EQ(did_something, !foreign);
    }
  }
}

// ---- actions by road ------------------------------------------------------------------------

const std::vector<std::string> kDesktopActions{
    "activate-tab",     "attach-begin", "attach-chunk", "attach-commit", "attach-delete", "attach-list",
    "close-tab",        "hello",        "open-profile", "profile-get",   "profile-save",  "tab-nav",
    "talks-login-done", "talks-result", "win-close",    "win-drag",      "win-minimize",  "win-toggle-fullscreen",
    "win-toggle-max"};
const std::vector<std::string> kTabActions{"ai-plan", "attach-get", "attach-meta", "native"};
const std::vector<std::string> kProfileActions{"attach-begin",  "attach-chunk", "attach-commit",
                                               "attach-delete", "attach-list",  "profile-get-tab",
                                               "profile-save",  "settings-get", "settings-set"};

TEST(Roads, TheWiringAddsEveryActionToItsRoad) {
  TabsWorld w;
  EXPECT_EQ(action_names(w.app, Road::Desktop), kDesktopActions);
  EXPECT_EQ(action_names(w.app, Road::Tab), kTabActions);
  EXPECT_EQ(action_names(w.app, Road::Profile), kProfileActions);
}

TEST(Roads, ANameAddedTwiceToOneRoadIsFatal) {
  testing::FakeApp f;
  const ActionHandler nothing = [](const platform::AppHandle&, const ActionRequest&) {};
  add_action(f.app, Road::Desktop, "profile-save", nothing);
  add_action(f.app, Road::Profile, "profile-save", nothing);  // another road: its own row
  EXPECT_NE(find_action(f.app, Road::Desktop, "profile-save"), nullptr);
  EXPECT_NE(find_action(f.app, Road::Profile, "profile-save"), nullptr);
  EXPECT_EQ(find_action(f.app, Road::Tab, "profile-save"), nullptr);
  EXPECT_EXIT(add_action(f.app, Road::Profile, "profile-save", nothing), ::testing::ExitedWithCode(101),
              "^action added twice to the profile road: profile-save\n$");
}

// Who may reach which handler: every action a page may name, sent from each kind of web view, with
// the road whose handler runs (or none). The handlers are stand-ins that record their road, the label
// they would reply in and the hook's fragment, so the sender rules and the look-up are seen apart
// from what the handlers do (the cases above and the subsystems' own tests cover that).
enum Ran : char { None = '-', Desk = 'D', Tab = 'T', Prof = 'P', Open = 'O' };

struct Sender {
  const char* name;
  std::string asker;     // "main", "profile" or the employer tab "web-7"
  std::string document;  // the sending document
  std::string hook;      // the hook URL before its query
  bool token = false;    // the hook carries a token the client gave the tab's fill world
};

const std::string kProfileData = "data:text/html;charset=utf-8,p";
const Sender kSenders[] = {
    {"the service page in main", "main", kSvc + "/", kHook},
    {"a foreign page in main", "main", "https://evil.test/", kHook},
    {"the profile page", "profile", kProfileData, kSvc + "/__profile_hook__"},
    {"the fill bundle of an employer tab", "web-7", kEmployerPage, kHook, true},
    {"an employer page's own script", "web-7", kEmployerPage, kHook},
    {"a service frame in an employer tab", "web-7", kSvc + "/embed", kHook},
};

struct RoadRow {
  const char* action;  // the query after "action="
  Ran ran[std::size(kSenders)];
};

// One column per sender above, in that order.
const RoadRow kRoadRows[] = {
    // The tab strip and the service's pages: window and tab commands.
    {"hello", {Desk, None, None, None, None, Desk}},
    {"tab-nav&op=back", {Desk, None, None, None, None, Desk}},
    {"close-tab&label=web-3", {Desk, None, None, None, None, Desk}},
    {"activate-tab&label=web-3", {Desk, None, None, None, None, Desk}},
    {"win-drag", {Desk, None, None, None, None, Desk}},
    {"win-minimize", {Desk, None, None, None, None, Desk}},
    {"win-toggle-max", {Desk, None, None, None, None, Desk}},
    {"win-toggle-fullscreen", {Desk, None, None, None, None, Desk}},
    {"win-close", {Desk, None, None, None, None, Desk}},
    // "open-tab" is the dispatcher's own: any sender of "main" or a tab may ask, never the profile page.
    {"open-tab&url=https%3A%2F%2Fb.test%2F", {Open, Open, None, Open, Open, Open}},
    // The profile and the profile tab.
    {"profile-get", {Desk, None, None, None, None, Desk}},
    {"profile-save&data=%7B%7D", {Desk, None, Prof, None, None, Desk}},
    {"open-profile", {Desk, None, None, None, None, Desk}},
    {"settings-get", {None, None, Prof, None, None, None}},
    {"settings-set&fill_ai=true", {None, None, Prof, None, None, None}},
    {"profile-get-tab", {None, None, Prof, None, None, None}},
    // The attachment library: managed from the service page and the profile page, read by the fill.
    {"attach-list", {Desk, None, Prof, None, None, Desk}},
    {"attach-begin&kind=resume&name=a.pdf&size=4", {Desk, None, Prof, None, None, Desk}},
    {"attach-chunk&seq=0&b64=QQ", {Desk, None, Prof, None, None, Desk}},
    {"attach-commit", {Desk, None, Prof, None, None, Desk}},
    {"attach-delete&id=1", {Desk, None, Prof, None, None, Desk}},
    {"attach-meta", {None, None, None, Tab, None, None}},
    {"attach-get&id=1&req=r", {None, None, None, Tab, None, None}},
    // The fill bundle's native input and AI requests (plan, cache-put and step ops alike).
    {"native&id=1&op=key&key=Tab", {None, None, None, Tab, None, None}},
    {"ai-plan&id=2", {None, None, None, Tab, None, None}},
    // The campus talks.
    {"talks-result&status=ok&fp=x", {Desk, None, None, None, None, Desk}},
    {"talks-login-done", {Desk, None, None, None, None, Desk}},
    // Names no road has, or only in another letter case.
    {"format-disk", {None, None, None, None, None, None}},
    {"Hello", {None, None, None, None, None, None}},
};

TEST(Roads, EachActionRunsOnlyForTheSendersItsRoadAdmits) {
  size_t checked = 0;
  for (const auto& row : kRoadRows) {
    for (size_t k = 0; k < std::size(kSenders); ++k) {
      const Sender& from = kSenders[k];
      SCOPED_TRACE(std::string(row.action) + " from " + from.name);
      testing::FakeApp f;
      f.app->register_state(std::make_shared<Tabs>(kSvc, f.clock.monotonic_now()));
      f.app->register_state(Origins{kSvc, "https://career.example.test"});
      std::vector<std::string> ran;
      for (auto [road, names] : {std::pair{Road::Desktop, &kDesktopActions}, std::pair{Road::Tab, &kTabActions},
                                 std::pair{Road::Profile, &kProfileActions}}) {
        for (const auto& name : *names) {
          add_action(f.app, road, name, [&ran, road](const platform::AppHandle&, const ActionRequest& r) {
            ran.push_back(std::string(road_name(road)) + " " + r.label + " " + r.hook.fragment.value_or("-"));
          });
        }
      }
      std::string url = from.hook + "?action=" + row.action;
      if (from.token) url += "#zt=" + issue_hook_token(f.app, from.asker) + "&x=1";
      const auto hook = base::parse_url(url);
      ASSERT_TRUE(hook) << url;
      const HookSender sender = hook_sender({from.document, from.document});
      const bool answer = from.asker == "main"      ? dispatch_desktop_hook(f.app, *hook, sender)
                          : from.asker == "profile" ? dispatch_profile_hook(f.app, *hook, sender)
                                                    : dispatch_tab_hook(f.app, from.asker, *hook, sender);
      // Every row's hook names the service host or is a tab's or the profile page's: it is cancelled.
      EXPECT_FALSE(answer);
      std::string expected;
      switch (row.ran[k]) {
        case Desk: expected = "desktop main -"; break;
        case Tab:
          expected = "tab " + from.asker + " x=1";  // the token is taken out before the handler runs
          break;
        case Prof: expected = "profile profile -"; break;
        case None:
        case Open: break;
      }
      EXPECT_EQ(ran.empty() ? "" : ran.front(), expected);
      EXPECT_LE(ran.size(), 1u);
      // "open-tab" posts the opening to the UI queue; nothing else queues anything.
      EXPECT_EQ(f.shell->pending(), row.ran[k] == Open ? 1u : 0u);
      ++checked;
    }
  }
  EXPECT_EQ(checked, std::size(kRoadRows) * std::size(kSenders));
}

TEST(WindowActions, ToggleMaxFollowsTheMaximisedState) {
  TabsWorld w;
  auto hook = *base::parse_url(kHook + "?action=win-toggle-max");
  dispatch_desktop_hook(w.app, hook, kFromService);
  EXPECT_TRUE(w.fake->window("main")->maximized);
  dispatch_desktop_hook(w.app, hook, kFromService);
  EXPECT_FALSE(w.fake->window("main")->maximized);
  w.fake->set_maximized_state("main", true);
  w.fake->fail(platform::fake::FakeOp::IsWindowMaximized, "no answer", 1);
  dispatch_desktop_hook(w.app, hook, kFromService);  // a failed query reads "not maximised"
  EXPECT_TRUE(w.fake->window("main")->maximized);
  EXPECT_EQ(w.fake->calls().back(), "maximize_window(main)");
}

TEST(WindowActions, ToggleFullscreenSetsTheOppositeAndOnWhenTheQueryFails) {
  TabsWorld w;
  auto hook = *base::parse_url(kHook + "?action=win-toggle-fullscreen");
  dispatch_desktop_hook(w.app, hook, kFromService);
  EXPECT_TRUE(w.fake->window("main")->fullscreen);
  dispatch_desktop_hook(w.app, hook, kFromService);
  EXPECT_FALSE(w.fake->window("main")->fullscreen);
  w.fake->set_fullscreen_state("main", true);
  w.fake->fail(platform::fake::FakeOp::IsWindowFullscreen, "no answer", 1);
  dispatch_desktop_hook(w.app, hook, kFromService);
  EXPECT_EQ(w.fake->calls().back(), "set_window_fullscreen_on(main)");
}

TEST(WindowActions, NothingWithoutTheMainWindow) {
  TabsWorld w;
  CLOSING = true;
  w.fake->raise_close_request("main");
  ASSERT_FALSE(w.fake->has_window("main"));
  const size_t before = w.fake->calls().size();
  for (const char* action : {"win-drag", "win-minimize", "win-toggle-max", "win-toggle-fullscreen", "win-close"}) {
    EXPECT_FALSE(dispatch_desktop_hook(w.app, *base::parse_url(kHook + "?action=" + action), kFromService));
  }
  // Only the service-origin check of the asking view may touch the shell, never a window command.
  for (size_t i = before; i < w.fake->calls().size(); ++i) {
    EXPECT_TRUE(w.fake->calls()[i].starts_with("webview_url(")) << w.fake->calls()[i];
  }
}

TEST(TabActions, HookRequestsOfATabRunInThatTabAndOpenTabUsesTheLastUrl) {
  TabsWorld w;
  auto hook = *base::parse_url(kHook + "?action=open-tab&url=https%3A%2F%2Fa.test%2F&url=https%3A%2F%2Fb.test%2F");
  EXPECT_FALSE(dispatch_desktop_hook(w.app, hook, kFromService));
  EXPECT_EQ(w.order(), std::vector<std::string>{"main"});  // opened from the queue, not inside the dispatch
  w.run_posted(1);
  ASSERT_TRUE(w.fake->webview("web-0"));
  EXPECT_EQ(w.fake->webview("web-0")->spec.url, "https://b.test/");
}

TEST(TabActions, OpenTabOfANonWebAddressOpensNothing) {
  TabsWorld w;
  EXPECT_FALSE(
      dispatch_desktop_hook(w.app, *base::parse_url(kHook + "?action=open-tab&url=file%3A%2F%2F%2Fetc"), kFromService));
  w.run_posted(1);
  EXPECT_EQ(w.order(), std::vector<std::string>{"main"});
  EXPECT_TRUE(w.fake->launched().empty());
}

// Through the page bridge: a foreign page in an employer tab forging service-host iframes to close the
// window, open the profile and switch tabs achieves nothing, while its "open-tab" works.
TEST(Bridge, ForgedFrameHooksFromAnEmployerTabDoNothing) {
  TabsWorld w;
  open_tab(w.app, kEmployerPage);
  w.clock.advance(1s);
  w.fake->clear_evaluations();
  for (const char* action :
       {"win-close", "open-profile", "activate-tab&label=main", "hello", "close-tab&label=web-0"}) {
    EXPECT_TRUE(w.fake->frame_navigate("web-0", kHook + "?action=" + action)) << action;
  }
  w.fake->run_pending();
  EXPECT_FALSE(w.fake->window("main")->hidden);
  EXPECT_EQ(w.active(), "web-0");
  EXPECT_EQ(w.order(), (std::vector<std::string>{"main", "web-0"}));
  EXPECT_TRUE(w.fake->evaluations().empty());

  EXPECT_TRUE(
      w.fake->frame_navigate("web-0", kEmployer + "/__desktop_hook__?action=open-tab&url=https%3A%2F%2Fb.test%2F"));
  // The bridge queues the dispatch, the dispatch queues the opening.
  w.run_posted_until([&] { return w.order().size() == 3; });
  EXPECT_EQ(w.order(), (std::vector<std::string>{"main", "web-0", "web-1"}));
}

TEST(Bridge, TopLevelHookOfTheServicePageIsCancelledAndDispatched) {
  TabsWorld w;
  EXPECT_FALSE(w.fake->navigate("main", kHook + "?action=hello"));
  EXPECT_TRUE(w.scripts("main").empty()) << "answered from the queue";
  w.fake->run_pending();
  EXPECT_FALSE(w.scripts("main").empty());
  // A hook on another host is let through: once answered, the view moves there.
  const std::string elsewhere = "https://other.test/__desktop_hook__?action=hello";
  EXPECT_FALSE(w.fake->navigate("main", elsewhere));
  w.fake->run_pending();
  EXPECT_EQ(w.fake->webview("main")->current_url, elsewhere);
}

}  // namespace
}  // namespace zorvel::shell
