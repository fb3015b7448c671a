// The profile tab: its opening (page URL, geometry, handlers, a second opening), and the native side of
// the page's actions: profile-save (merging the page's eight keys into the current file), settings-get
// and settings-set, with the exact callback texts.
#include "stores/profile_tab.h"

#include <gtest/gtest.h>

#include "shell/config.h"
#include "shell/dispatch.h"
#include "stores/profile_tab.h"
#include "stores/profile_store.h"
#include "support/data_dir.h"
#include "support/tabs_world.h"

namespace zorvel::stores {
namespace {

using base::Json;
using testing::TabsWorld;
using testing::TempDataDir;

// The spaces around && are part of the exact text; the settings callback below has none. The tests
// append the quoted result and ");".
const std::string kSaved = "window.__zorvelProfileSaved && window.__zorvelProfileSaved(";
const std::string kSettingsSaved = "window.__zorvelSettingsSaved&&window.__zorvelSettingsSaved(";
const std::string kProfileHook = "https://www.zorveljobs.com/__profile_hook__?";

// Returns the packaged page's bytes, or an empty string if the assets hold no such path; the URL
// test asserts that it is not empty, so a missing page cannot pass as a blank one.
std::string page_text() {
  for (const auto& a : shell::packaged_assets()) {
    if (a.path == "/profile.html") return std::string(a.content);
  }
  return "";
}

TEST(ProfilePageUrl, EncodesEveryByteButUnreservedOnes) {
  EXPECT_EQ(page_data_url("<!DOCTYPE html>\r\n"), "data:text/html;charset=utf-8,%3C%21DOCTYPE%20html%3E%0D%0A");
  // Letters, digits and -._~ stay as they are. Everything else is encoded byte by byte, so 档
  // becomes its three UTF-8 bytes %E6%A1%A3, and + becomes %2B rather than standing for a space.
  EXPECT_EQ(page_data_url("aZ09-._~ +%/档"), "data:text/html;charset=utf-8,aZ09-._~%20%2B%25%2F%E6%A1%A3");
  const std::string url = page_data_url(page_text());
  ASSERT_FALSE(page_text().empty());
  EXPECT_EQ(url.rfind("data:text/html;charset=utf-8,%3C%21DOCTYPE%20html%3E%0D%0A", 0), 0u);
  // A raw # would start the fragment and cut the page off there; quotes, angle brackets and line
  // breaks must not appear either.
  EXPECT_EQ(url.find_first_of(" \r\n<>!'\"#"), std::string::npos);
}

// The directory is declared before the tabs world because members are built in that order and the
// world takes its environment from the directory.
struct ProfileTabWorld {
  TempDataDir dir;
  TabsWorld w{dir.env()};

  // Opens the tab and lets the page's document be the client's own data: page.
  void open() { open_profile_tab(w.app); }
  // Sent by the profile page itself: a data: document names no web origin.
  bool hook(const std::string& query) {
    // The sender's address is whatever the view shows now, and an empty text when the tab is not
    // open. A false result means that the navigation is cancelled.
    auto shown = w.fake->webview_url("profile");
    return shell::dispatch_profile_hook(w.app, *base::parse_url(kProfileHook + query),
                                        shell::HookSender{"", shown.value_or("")});
  }
  // What the profile page's own scripts receive (not what goes to the fill world of the tab).
  std::vector<std::string> profile_scripts() {
    // Evaluations keep their order, so tests can compare the list to check that the profile
    // refresh comes before the save's answer.
    std::vector<std::string> out;
    for (const auto& e : w.fake->evaluations()) {
      if (e.label == "profile" && e.world.empty()) out.push_back(e.script);
    }
    return out;
  }
};

TEST(ProfileTab, OpensUnderTheStripAtTheWindowsLogicalSize) {
  ProfileTabWorld t;
  // Sizes are set in physical pixels: 1280 / 1.25 gives the width 1024, and 840 / 1.25 = 672 less
  // the strip's 42 gives the height 630.
  t.w.fake->set_scale_factor("main", 1.25);
  t.w.fake->set_inner_size("main", {1280, 840});
  t.open();
  auto view = t.w.fake->webview("profile");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->window, "main");
  EXPECT_EQ(view->spec.url, page_data_url(page_text()));
  EXPECT_TRUE(view->spec.init_scripts.empty());
  EXPECT_FALSE(view->spec.handlers.on_new_window);
  EXPECT_FALSE(view->spec.handlers.on_title_changed);
  EXPECT_EQ(view->position.x, 0);
  EXPECT_EQ(view->position.y, 42);
  EXPECT_EQ(view->size.width, 1024);
  EXPECT_EQ(view->size.height, 630);
  EXPECT_EQ(t.w.order(), (std::vector<std::string>{"main", "profile"}));
  EXPECT_EQ(t.w.active(), "profile");
  EXPECT_TRUE(t.w.log.contains("[desktop] open_profile_tab"));
  // The strip learns of it under its title.
  EXPECT_NE(t.w.scripts("main").back().find("\"title\":\"投递档案\""), std::string::npos);
  EXPECT_NE(t.w.scripts("main").back().find("\"url\":\"profile\""), std::string::npos);
}

TEST(ProfileTab, AShortWindowGivesTheLeastHeight) {
  ProfileTabWorld t;
  t.w.fake->set_scale_factor("main", 1.25);
  // 150 / 1.25 = 120, less 42 for the strip leaves 78, which is raised to the minimum of 100.
  t.w.fake->set_inner_size("main", {1280, 150});
  t.open();
  EXPECT_EQ(t.w.fake->webview("profile")->size.height, 100);
}

TEST(ProfileTab, ASecondOpeningActivatesTheTab) {
  ProfileTabWorld t;
  t.open();
  // The main view is made active first, so that the second opening has a visible effect: the
  // active tab changes while the number of views and the order stay as they were.
  shell::activate_tab(t.w.app, "main");
  const auto views = t.w.fake->window_webviews("main").size();
  t.open();
  EXPECT_EQ(t.w.fake->window_webviews("main").size(), views);
  EXPECT_EQ(t.w.active(), "profile");
  EXPECT_EQ(t.w.order(), (std::vector<std::string>{"main", "profile"}));
}

TEST(ProfileTab, AViewThatCannotBeMadeLeavesTheStripAlone) {
  ProfileTabWorld t;
  // The failure is set for one call, the one that adds the view. The tab must enter the order only
  // after the view exists, or the strip would show a tab with nothing behind it.
  t.w.fake->fail(platform::fake::FakeOp::AddChildWebview, "no memory", 1);
  t.open();
  EXPECT_TRUE(t.w.log.contains("[desktop] open_profile_tab add_child failed: no memory"));
  EXPECT_EQ(t.w.order(), std::vector<std::string>{"main"});
  EXPECT_EQ(t.w.active(), "main");
}

TEST(ProfileTab, AFailedFrameHookIsLoggedAndTheTabStillOpens) {
  ProfileTabWorld t;
  // Unlike a failed view, a failed frame hook costs only the log line; the tab is kept.
  t.w.fake->fail(platform::fake::FakeOp::WithNativeWebview, "gone", 1);
  t.open();
  EXPECT_EQ(t.w.order(), (std::vector<std::string>{"main", "profile"}));
  bool logged = false;
  for (const auto& l : t.w.log.lines()) logged |= l.rfind("[desktop] win_bridge:", 0) == 0;
  EXPECT_TRUE(logged);
}

TEST(ProfileTab, ItsHookNavigationsReachTheProfileDispatcherAndAreCancelled) {
  ProfileTabWorld t;
  t.dir.write(kProfileFile, R"({"name":"王五"})");
  t.open();
  // The navigation is refused at once, but the script is sent only when the queue runs, hence the
  // empty list before run_pending and the one entry after it.
  EXPECT_FALSE(t.w.fake->navigate("profile", kProfileHook + "action=profile-get-tab"));
  EXPECT_TRUE(t.profile_scripts().empty()) << "a top-level hook is answered from the UI queue";
  t.w.fake->run_pending();
  EXPECT_EQ(t.profile_scripts(),
            std::vector<std::string>{"window.__zorvelSetProfile&&window.__zorvelSetProfile({\"name\":\"王五\"});"});
  // Its hidden iframes go through the frame hook and the UI queue.
  EXPECT_TRUE(t.w.fake->frame_navigate("profile", kProfileHook + "action=settings-get"));
  t.w.run_posted_until([&] { return t.profile_scripts().size() == 2; });
  // No settings file was written, so the unset switch is answered as true.
  EXPECT_EQ(t.profile_scripts().back(), "window.__zorvelSettings&&window.__zorvelSettings({\"fill_ai\":true});");
}

// ---- profile-save --------------------------------------------------------------------------

std::string data_param(const Json& j) {
  std::string out = "action=profile-save&data=";
  // The bytes must be unsigned: a negative char would widen to an int that prints as eight hex
  // digits. As it is, 0xE6 gives %E6, and the four-byte buffer holds exactly that and the
  // terminating zero.
  for (unsigned char c : base::to_compact(j)) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    out += buf;
  }
  return out;
}

TEST(ProfileSave, FromThePageChangesItsEightKeysAndKeepsKeysSavedMeanwhile) {
  ProfileTabWorld t;
  t.open();
  // What the page loaded, then the service page saves another key; the page's copy lacks it.
  t.dir.write(kProfileFile, R"({"name":"旧","city":"北京","edu":[1],"intern":"A","phone":13800000000})");
  // This second write stands for the service page's save: edu grows to [1,2] and "new" appears,
  // neither of which the open page knows.
  t.dir.write(kProfileFile, R"({"name":"旧","city":"北京","edu":[1,2],"intern":"A","phone":13800000000,"new":"x"})");
  // Leaving out city deletes it, since it is one of the page's keys. The stale edu is not, so the
  // file's [1,2] wins over the [1] sent here, and phone turns from a number into text.
  Json sent{{"name", "新"}, {"edu", Json::array({1})}, {"intern", "A"}, {"phone", "13800000000"}};  // city emptied
  EXPECT_FALSE(t.hook(data_param(sent)));
  EXPECT_EQ(
      load_profile(base::MapEnv(t.dir.env())),
      (Json{{"name", "新"}, {"edu", Json::array({1, 2})}, {"intern", "A"}, {"phone", "13800000000"}, {"new", "x"}}));
  // The refresh after the save hands the page the profile as stored, then the save is answered.
  EXPECT_EQ(t.profile_scripts(),
            (std::vector<std::string>{"window.__zorvelSetProfile&&window.__zorvelSetProfile({\"edu\":[1,2],\"intern\":"
                                      "\"A\",\"name\":\"新\",\"new\":\"x\",\"phone\":\"13800000000\"});",
                                      kSaved + "'ok');"}));
}

TEST(ProfileSave, FromTheServicePageStoresTheValueAsSent) {
  ProfileTabWorld t;
  t.dir.write(kProfileFile, R"({"name":"旧","keep":"no"})");
  Json sent = Json::array({"whole", 1});
  auto hook = base::parse_url("https://www.zorveljobs.com/__desktop_hook__?" + data_param(sent));
  // The service page sends through the other dispatcher under its own origin. Nothing is merged on
  // this path: an array replaces the object, and "keep" is gone.
  EXPECT_FALSE(shell::dispatch_desktop_hook(
      t.w.app, *hook, shell::HookSender{testing::kService, std::string(testing::kService) + "/"}));
  EXPECT_EQ(load_profile(base::MapEnv(t.dir.env())), sent);
  EXPECT_EQ(t.w.scripts("main").back(), kSaved + "'ok');");
}

TEST(ProfileSave, BadDataOrNoDataDirectoryAnswersErrorAndStoresNothing) {
  ProfileTabWorld t;
  t.open();
  t.dir.write(kProfileFile, R"({"name":"旧"})");
  // In order: no data at all, empty data, the broken {name, and {} followed by stray text. None of
  // them parses as one whole JSON value.
  for (const char* q : {"action=profile-save", "action=profile-save&data=", "action=profile-save&data=%7Bname",
                        "action=profile-save&data=%7B%7D%20x"}) {
    SCOPED_TRACE(q);
    // Clears what the opening or the previous query evaluated, so the list below holds only this
    // query's answer.
    t.w.fake->clear_evaluations();
    t.hook(q);
    EXPECT_EQ(t.profile_scripts(), std::vector<std::string>{kSaved + "'error');"});
  }
  EXPECT_EQ(t.dir.read(kProfileFile), R"({"name":"旧"})");

  TabsWorld no_dir;
  handle_profile_save(no_dir.app, "main", base::parse_query_map("data=%7B%7D"));
  EXPECT_EQ(no_dir.scripts("main"), std::vector<std::string>{kSaved + "'error');"});
}

TEST(ProfileSave, NoAnswerWhenThePageIsGone) {
  ProfileTabWorld t;
  // The tab was never opened, so there is no view to answer, yet the profile is still stored; only
  // the callback is dropped.
  handle_profile_save(t.w.app, "profile", base::parse_query_map("data=%7B%7D"));
  EXPECT_TRUE(t.profile_scripts().empty());
  EXPECT_EQ(t.dir.read(kProfileFile), "{}");
}

TEST(MergeProfilePageSave, Table) {
  const Json cur{{"name", "a"}, {"phone", 1}, {"other", true}};
  // The page sent name but not phone, so name changes and phone is removed, while "other" is kept
  // from the file.
  EXPECT_EQ(merge_profile_page_save(cur, Json{{"name", "b"}}), (Json{{"name", "b"}, {"other", true}}));
  // A key other than the eight comes from the file, not from the page's copy.
  EXPECT_EQ(merge_profile_page_save(cur, Json{{"other", false}, {"stale", 1}}), (Json{{"other", true}}));
  // When either side is no object, what was sent is stored.
  EXPECT_EQ(merge_profile_page_save(Json::array(), Json{{"name", "b"}}), (Json{{"name", "b"}}));
  // The whole sent value is stored, even a bare string, because there are no members to merge.
  EXPECT_EQ(merge_profile_page_save(cur, Json("x")), Json("x"));
}

// ---- settings ------------------------------------------------------------------------------

TEST(Settings, GetAnswersTheSwitchWithUnsetAsOn) {
  struct Case {
    std::optional<std::string> file;
    const char* answer;
  };
  // Only a stored false switches the answer to off. The text "false" and the array [false] are not
  // settings, so they count as unset and are answered as true, like a missing file.
  for (const Case& c : {Case{{}, "true"}, Case{R"({"fill_ai":false})", "false"}, Case{R"({"fill_ai":true})", "true"},
                        Case{R"({"fill_ai":"false"})", "true"}, Case{"[false]", "true"}}) {
    ProfileTabWorld t;
    t.open();
    if (c.file) t.dir.write(kSettingsFile, *c.file);
    t.hook("action=settings-get");
    EXPECT_EQ(t.profile_scripts(),
              std::vector<std::string>{std::string("window.__zorvelSettings&&window.__zorvelSettings({\"fill_ai\":") +
                                       c.answer + "});"});
  }
}

TEST(Settings, SetTakesExactlyTrueOrFalse) {
  ProfileTabWorld t;
  t.open();
  t.dir.write(kSettingsFile, R"({"theme":"dark","fill_ai":true})");
  // A number, another case, a trailing character, a missing parameter and an empty value are all
  // refused instead of being taken for one of the two states.
  for (const char* bad : {"fill_ai=1", "fill_ai=TRUE", "fill_ai=true+", "", "fill_ai="}) {
    SCOPED_TRACE(bad);
    t.w.fake->clear_evaluations();
    t.hook(std::string("action=settings-set&") + bad);
    EXPECT_EQ(t.profile_scripts(), std::vector<std::string>{kSettingsSaved + "'error');"});
  }
  // The file is compared as raw text: a rewrite would have sorted and indented it, so this proves
  // that a refused value causes no write at all.
  EXPECT_EQ(t.dir.read(kSettingsFile), R"({"theme":"dark","fill_ai":true})");

  t.w.fake->clear_evaluations();
  t.hook("action=settings-set&fill_ai=false");
  // A successful change also pushes the profile again, before the answer; it is {} here because no
  // profile file exists.
  EXPECT_EQ(t.profile_scripts(), (std::vector<std::string>{"window.__zorvelSetProfile&&window.__zorvelSetProfile({});",
                                                           kSettingsSaved + "'ok');"}));
  EXPECT_EQ(t.dir.read(kSettingsFile), "{\n  \"fill_ai\": false,\n  \"theme\": \"dark\"\n}");
}

TEST(Settings, AFailedWriteAnswersError) {
  ProfileTabWorld t;
  t.open();
  base::AtomicWriteFault fault(base::AtomicWriteStep::Rename);
  t.hook("action=settings-set&fill_ai=true");
  // With the rename failing there is a single answer and no profile push before it, so the refresh
  // depends on a save that succeeded.
  EXPECT_EQ(t.profile_scripts(), std::vector<std::string>{kSettingsSaved + "'error');"});
}

}  // namespace
}  // namespace zorvel::stores
