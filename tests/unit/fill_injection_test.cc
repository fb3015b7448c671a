// The fill bundle's injection: the script's bytes, where it goes (the fill world of tabs, never
// "main"), the refresh after a save, the delayed injection after a navigation and the title report.
#include "fill/fill_injection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>

#include "app/main_window.h"
#include "app/wiring.h"
#include "base/json.h"
#include "shell/hook_token.h"
#include "shell/origins.h"
#include "shell/tabs.h"
#include "stores/profile_tab.h"
#include "support/data_dir.h"
#include "support/fill_world.h"
#include "support/shell_app.h"
#include "support/standin.h"
#include "talks/talks_state.h"

namespace zorvel::fill {
namespace {

using base::Json;
using testing::FillWorld;

const std::string kToken = "0123456789abcdef0123456789abcdef";

TEST(FillInjectionScript, PiecesInOrder) {
  const std::string on = fill_injection_script("BUNDLE;", true, Json{{"b", 1}, {"a", "x"}}, kToken);
  EXPECT_EQ(on, "window.__zorvelHookToken=\"" + kToken +
                    "\";if(window.__ZORVEL_FILL__!==true){BUNDLE;}window.__zorvelAiOn=true;"
                    "window.__zorvelSetProfile&&window.__zorvelSetProfile({\"a\":\"x\",\"b\":1});");
  const std::string off = fill_injection_script("BUNDLE;", false, Json::array({1, 2}), kToken);
  EXPECT_NE(off.find("}window.__zorvelAiOn=false;window.__zorvelSetProfile&&window.__zorvelSetProfile([1,2]);"),
            std::string::npos);
  EXPECT_EQ(kGuardPrefix.size(), 34u);
  EXPECT_EQ(kAiOnPiece.size(), 26u);
  EXPECT_EQ(kAiOffPiece.size(), 27u);
  EXPECT_EQ(kProfileCallPiece.size(), 53u);
}

// Runs the script twice in one Node context whose window has a profile setter, as two evaluations
// in one document would, and checks what the document ends up with. Node's parser stands in for
// the page's: a profile that broke the script's syntax would fail here. The window's prototype
// holds a page element named __ZORVEL_FILL__, as a page's named elements show on every world's
// window: the bundle runs all the same.
TEST(FillInjectionScript, ParsesAndRunsTheBundleOnceWhateverTheProfileHolds) {
  if (testing::run_program({"node", "--version"}) != 0) GTEST_SKIP() << "node not found";
  testing::ScopedTempDir tmp;
  const Json profiles[] = {
      Json::object(),
      Json::array({1, "two"}),
      Json{{"name", "王\u2028五\u2029"}, {"note", "</script><script>alert(1)</script>"}, {"q", "\"'`\\${x}"}},
      Json("just text"),
  };
  const std::string bundle = "window.__runs=(window.__runs|0)+1;window.__ZORVEL_FILL__=true;\n// trailing comment\n";
  for (const auto& profile : profiles) {
    for (bool ai : {true, false}) {
      const std::string script = fill_injection_script(bundle, ai, profile, kToken);
      const auto file = tmp.path() / "inject.js";
      std::ofstream(file, std::ios::binary) << script;
      const std::string expected = base::to_compact(profile);
      const std::string check =
          "const vm=require('vm'),fs=require('fs');const s=fs.readFileSync(process.argv[1],'utf8');"
          "const w=Object.create({__ZORVEL_FILL__:{tagName:'DIV'}});w.__zorvelSetProfile=(p)=>{w.got=p};const c=vm.createContext({window:w});"
          "vm.runInContext(s,c);vm.runInContext(s,c);"
          "const ok=w.__runs===1&&w.__zorvelAiOn===" +
          std::string(ai ? "true" : "false") + "&&w.__zorvelHookToken==='" + kToken +
          "'&&JSON.stringify(w.got)===process.argv[2];"
          "process.exit(ok?0:1);";
      EXPECT_EQ(testing::run_program({"node", "-e", check, file.string(), expected}), 0) << expected;
    }
  }
}

TEST(FillInjection, GoesToTheTabsFillWorldWithAFreshTokenEachTime) {
  FillWorld f;
  f.dir.write("fill-profile.json", R"({"name":"张三"})");
  const std::string tab = f.open_tab("https://jobs.example.com/");
  const std::string t1 = f.inject(tab);
  const std::string t2 = f.inject(tab);
  EXPECT_EQ(t1.size(), 32u);
  EXPECT_NE(t1, t2);
  const auto scripts = f.world_scripts(tab);
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_NE(scripts[1].find(
                "}window.__zorvelAiOn=true;window.__zorvelSetProfile&&window.__zorvelSetProfile({\"name\":\"张三\"});"),
            std::string::npos);
  EXPECT_NE(scripts[1].find(std::string(kGuardPrefix) + std::string(fill_bundle())), std::string::npos);
  // Nothing of it reaches the page's own world.
  for (const auto& e : f.w.fake->evaluations()) {
    if (e.label == tab) {
      EXPECT_EQ(e.world, testing::kFillWorld);
    }
  }
}

TEST(FillInjection, TheAiFlagFollowsTheSwitchAtEveryInjection) {
  FillWorld f;
  f.dir.write("fill-profile.json", "not json");
  const std::string tab = f.open_tab("https://jobs.example.com/");
  f.inject(tab);
  f.w.env.set("ZORVEL_FILL_AI", "0");
  f.inject(tab);
  f.w.env.unset("ZORVEL_FILL_AI");
  f.dir.write("settings.json", R"({"fill_ai":false})");
  f.inject(tab);
  const auto scripts = f.world_scripts(tab);
  ASSERT_EQ(scripts.size(), 3u);
  const std::string tail_on = "}window.__zorvelAiOn=true;window.__zorvelSetProfile&&window.__zorvelSetProfile({});";
  const std::string tail_off = "}window.__zorvelAiOn=false;window.__zorvelSetProfile&&window.__zorvelSetProfile({});";
  EXPECT_TRUE(scripts[0].ends_with(tail_on));
  EXPECT_TRUE(scripts[1].ends_with(tail_off));
  EXPECT_TRUE(scripts[2].ends_with(tail_off));
}

TEST(FillInjection, EmployerTabsCarryTheBundleAsTheirFillWorldInitScript) {
  FillWorld f;
  const std::string tab = f.open_tab("https://jobs.example.com/");
  const auto view = f.w.fake->webview(tab);
  ASSERT_TRUE(view);
  ASSERT_FALSE(view->spec.init_scripts.empty());
  EXPECT_EQ(view->spec.init_scripts[0].source, std::string(fill_bundle()));
  EXPECT_EQ(view->spec.init_scripts[0].world, testing::kFillWorld);
  EXPECT_FALSE(view->spec.init_scripts[0].all_frames);
}

// "main" as the client builds it at start-up carries none of the fill world's scripts, neither when
// it is built nor after an employer tab opened and every tab was handed the bundle.
TEST(FillInjection, MainCarriesNoneOfTheFillWorldsScripts) {
  testing::TempDataDir dir;
  testing::FakeApp fx;
  for (const auto& [name, value] : dir.env()) fx.env.set(name, value);
  fx.app->register_state(std::make_shared<shell::Tabs>(testing::kService, fx.clock.monotonic_now()));
  fx.app->register_state(shell::Origins{testing::kService, "https://career.example.test"});
  fx.app->register_state(std::make_shared<talks::TalksFetch>());
  app::wire(fx.app);
  ASSERT_TRUE(app::setup_main_window(fx.app));
  shell::open_tab(fx.app, "https://jobs.example.com/");
  refresh_fill_tabs(fx.app);
  const std::optional<platform::fake::FakeWebView> main = fx.shell->webview("main");
  ASSERT_TRUE(main);
  ASSERT_FALSE(main->spec.init_scripts.empty());  // the tab-shell script at least
  for (const auto& s : main->spec.init_scripts) {
    EXPECT_NE(s.world, testing::kFillWorld);
    EXPECT_FALSE(s.source == fill_bundle()) << "main carries the fill bundle";
    EXPECT_FALSE(s.source == fill_page_world_script()) << "main carries the fill's page-world part";
  }
  size_t into_main = 0;
  for (const auto& e : fx.shell->evaluations()) {
    if (e.label != "main") continue;
    ++into_main;  // the profile push
    EXPECT_NE(e.world, testing::kFillWorld) << e.script.substr(0, 80);
  }
  EXPECT_GT(into_main, 0u);
}

TEST(FillInjection, ThePageWorldPartCarriesNothingPrivate) {
  FillWorld f;
  f.dir.write("fill-profile.json", R"({"name":"李四","phone":"13800001234"})");
  const std::string tab = f.open_tab("https://jobs.example.com/");
  const std::string token = f.inject(tab);
  ASSERT_FALSE(token.empty());
  const auto view = f.w.fake->webview(tab);
  ASSERT_TRUE(view);
  std::vector<std::string> page_world;
  for (const auto& s : view->spec.init_scripts) {
    if (s.world.empty()) page_world.push_back(s.source);
  }
  ASSERT_EQ(page_world.size(), 2u);  // the page-world part and the shortcuts script
  EXPECT_EQ(page_world[0], std::string(fill_page_world_script()));
  // No token, no profile, no bundle global ever goes to the page's world: not with the tab, not
  // with an injection.
  for (const auto& e : f.w.fake->evaluations()) {
    if (e.label == tab) {
      EXPECT_EQ(e.world, testing::kFillWorld);
    }
  }
  for (const auto& src : page_world) {
    EXPECT_EQ(src.find(shell::kHookTokenGlobal), std::string::npos);
    EXPECT_EQ(src.find(token), std::string::npos);
    EXPECT_EQ(src.find("李四"), std::string::npos);
    EXPECT_EQ(src.find("__zorvelSetProfile"), std::string::npos);
  }
}

TEST(RefreshFillTabs, PushesMainThenInjectsEveryOtherTabInStripOrder) {
  FillWorld f;
  f.dir.write("fill-profile.json", R"({"name":"李四"})");
  const std::string a = f.open_tab("https://a.example.com/");
  stores::open_profile_tab(f.w.app);
  const std::string b = f.open_tab("https://b.example.com/");
  f.w.fake->clear_evaluations();
  refresh_fill_tabs(f.w.app);
  f.w.fake->run_pending();
  std::vector<std::string> seen;
  for (const auto& e : f.w.fake->evaluations()) seen.push_back(e.label + (e.world.empty() ? "" : "@fill"));
  EXPECT_EQ(seen, (std::vector<std::string>{"main", a + "@fill", "profile", "profile@fill", b + "@fill"}));
  const std::string push = "window.__zorvelSetProfile&&window.__zorvelSetProfile({\"name\":\"李四\"});";
  EXPECT_EQ(f.w.scripts("main"), std::vector<std::string>{push});
  for (const auto& e : f.w.fake->evaluations()) {
    // Only the profile, never the bundle or the flag.
    if (e.world.empty()) {
      EXPECT_EQ(e.script, push) << e.label;
    }
  }
}

TEST(RefreshFillTabs, MainOnAForeignPageGetsNothingAndNoWindowMeansNothingAtAll) {
  FillWorld f;
  const std::string a = f.open_tab("https://a.example.com/");
  f.w.fake->set_current_url("main", "https://elsewhere.example.net/");
  f.w.fake->clear_evaluations();
  refresh_fill_tabs(f.w.app);
  f.w.fake->run_pending();
  EXPECT_TRUE(f.w.scripts("main").empty());
  EXPECT_EQ(f.world_scripts(a).size(), 1u);

  testing::FakeApp none;  // no window "main" at all
  refresh_fill_tabs(none.app);
  EXPECT_TRUE(none.shell->evaluations().empty());
}

struct DelayedInjection : ::testing::Test {
  FillWorld f;
  std::string tab = f.open_tab("https://jobs.example.com/");
};

TEST_F(DelayedInjection, ArrivesSevenTenthsOfASecondAfterTheNavigationStarted) {
  f.w.fake->clear_evaluations();
  ASSERT_TRUE(f.w.fake->navigate(tab, "https://jobs.example.com/step2"));
  f.w.fake->advance(std::chrono::milliseconds(699));
  f.w.fake->run_pending();
  EXPECT_TRUE(f.world_scripts(tab).empty());
  f.w.fake->advance(std::chrono::milliseconds(1));
  f.w.fake->run_pending();
  ASSERT_EQ(f.world_scripts(tab).size(), 1u);
  EXPECT_EQ(f.world_scripts(tab)[0].rfind("window.__zorvelHookToken=", 0), 0u);
}

TEST_F(DelayedInjection, ATabClosedMeanwhileGetsNothingAndNothingIsReported) {
  ASSERT_TRUE(f.w.fake->navigate(tab, "https://jobs.example.com/step2"));
  shell::close_tab(f.w.app, tab);
  f.w.fake->run_pending();
  f.w.fake->clear_evaluations();
  const size_t lines = f.w.log.lines().size();
  f.w.fake->advance(std::chrono::milliseconds(700));
  f.w.fake->run_pending();
  EXPECT_TRUE(f.w.fake->evaluations().empty());
  EXPECT_EQ(f.w.log.lines().size(), lines);
}

TEST_F(DelayedInjection, AHookNavigationStartsNone) {
  const size_t before = f.w.fake->timers();
  f.w.fake->navigate(tab, "https://jobs.example.com/__desktop_hook__?action=hello");
  EXPECT_EQ(f.w.fake->timers(), before);
  f.w.fake->navigate(tab, "https://jobs.example.com/__desktop_hook__x");
  EXPECT_EQ(f.w.fake->timers(), before + 1);
}

TEST(TitleReport, InjectsBeforeTheTitleIsStored) {
  FillWorld f;
  const std::string tab = f.open_tab("https://jobs.example.com/");
  f.w.fake->clear_evaluations();
  f.w.fake->report_title(tab, "网申");
  f.w.fake->run_pending();
  const auto evaluations = f.w.fake->evaluations();
  ASSERT_GE(evaluations.size(), 2u);
  EXPECT_EQ(evaluations[0].label, tab);
  EXPECT_EQ(evaluations[0].world, testing::kFillWorld);
  EXPECT_EQ(evaluations[1].label, "main");  // the tab list with the new title
}

// A page that rewrites its title 200 times a second for two seconds: the tab gets a few injections a
// second and the strip a few tab-list pushes, the first of each at once, and the last title and an
// injection after the last report always arrive.
TEST(TitleReport, ALoopOfTitlesCostsABoundedNumberOfInjectionsAndPushes) {
  FillWorld f;
  const std::string tab = f.open_tab("https://jobs.example.com/");
  f.w.fake->clear_evaluations();
  auto pushes = [&] {
    std::vector<std::string> out;
    for (const auto& s : f.w.scripts("main")) {
      if (s.find("__zorvelSetTabs(") != std::string::npos) out.push_back(s);
    }
    return out;
  };
  constexpr int kReports = 400;
  const auto step = std::chrono::milliseconds(5);
  size_t injections_at_last_report = 0;
  for (int i = 0; i < kReports; ++i) {
    f.w.fake->report_title(tab, "t" + std::to_string(i));
    if (i == 0) {
      EXPECT_EQ(f.world_scripts(tab).size(), 1u) << "the first report injects at once";
      EXPECT_EQ(pushes().size(), 1u) << "the first change is pushed at once";
    }
    if (i == kReports - 1) injections_at_last_report = f.world_scripts(tab).size();
    f.w.fake->advance(step);
    f.w.fake->run_pending();
  }
  f.w.fake->advance(std::max(kTitleInjectionGap, shell::kTitlePushGap));
  f.w.fake->run_pending();
  const size_t injections = f.world_scripts(tab).size();
  // One per gap, the first at once and one at the end of the last gap, and the delayed injection of
  // the tab's first load.
  const size_t bound = static_cast<size_t>(kReports * step / kTitleInjectionGap) + 3;
  std::cout << "[ title loop ] " << kReports << " title reports in " << kReports * step.count() << " ms: " << injections
            << " injections, " << pushes().size() << " tab-list pushes\n";
  EXPECT_LE(injections, bound);
  EXPECT_LE(pushes().size(), static_cast<size_t>(kReports * step / shell::kTitlePushGap) + 2);
  EXPECT_GT(injections, injections_at_last_report) << "the last report was not honoured";
  for (const auto& s : f.world_scripts(tab)) EXPECT_EQ(s.rfind("window.__zorvelHookToken=", 0), 0u);
  ASSERT_FALSE(pushes().empty());
  EXPECT_NE(pushes().back().find("\"title\":\"t" + std::to_string(kReports - 1) + "\""), std::string::npos);
  f.w.fake->advance(std::chrono::seconds(5));
  f.w.fake->run_pending();
  EXPECT_EQ(f.world_scripts(tab).size(), injections) << "nothing more follows once the reports stop";
}

// The injection folded to a gap's end finds the tab closed: nothing is evaluated, nothing is logged.
TEST(TitleReport, AFoldedInjectionIntoAClosedTabIsDropped) {
  FillWorld f;
  const std::string tab = f.open_tab("https://jobs.example.com/");
  f.w.fake->report_title(tab, "a");
  f.w.fake->report_title(tab, "b");
  shell::close_tab(f.w.app, tab);
  f.w.fake->run_pending();
  f.w.fake->clear_evaluations();
  const size_t lines = f.w.log.lines().size();
  f.w.fake->advance(kTitleInjectionGap);
  f.w.fake->run_pending();
  EXPECT_TRUE(f.world_scripts(tab).empty());
  EXPECT_EQ(f.w.log.lines().size(), lines);
}

}  // namespace
}  // namespace zorvel::fill
