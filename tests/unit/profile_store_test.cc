// The profile and settings files: what each stored text reads as, the byte-exact file form of a save,
// the settings members a save keeps, never-torn writes, and the profile push with its origin gate.
#include "stores/profile_store.h"

#include <gtest/gtest.h>

#include "base/fs.h"
#include "support/data_dir.h"
#include "support/tabs_world.h"

namespace zorvel::stores {
namespace {

using base::Json;
using testing::TempDataDir;

// The start of the pushed script, which calls the page's function only if the page has defined it.
// The tests append the compact JSON and ");" and compare the whole text.
const std::string kSetProfile = "window.__zorvelSetProfile&&window.__zorvelSetProfile(";

// One text is written to both the profile and the settings file, so each row shows how differently
// the two readers treat the same bytes.
struct ReadCase {
  const char* name;
  std::optional<std::string> file;  // none: no file
  Json profile;                     // what load_profile gives
  std::optional<bool> fill_ai;      // what read_fill_ai_setting gives for the same text
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class StoredText : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StoredText, ReadsAs) {
  const auto& c = GetParam();
  TempDataDir dir;
  base::MapEnv env(dir.env());
  // Without a text nothing is written, so both readers meet missing files rather than empty ones;
  // the "empty file" row covers the other case.
  if (c.file) {
    dir.write(kProfileFile, *c.file);
    dir.write(kSettingsFile, *c.file);
  }
  // A missing file and a text that does not parse both read as the empty object, so the caller
  // cannot tell them apart from a stored {}.
  EXPECT_EQ(load_profile(env), c.profile);
  EXPECT_EQ(read_fill_ai_setting(env), c.fill_ai);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredText,
    ::testing::Values(ReadCase{"no file", std::nullopt, Json::object(), std::nullopt},
                      ReadCase{"object with fill_ai true", R"({"fill_ai": true, "name": "张三"})",
                               Json{{"fill_ai", true}, {"name", "张三"}}, true},
                      ReadCase{"fill_ai false", R"({"fill_ai":false})", Json{{"fill_ai", false}}, false},
                      // Only a JSON boolean is a setting: the text "false" and the number 0 read as unset.
                      ReadCase{"fill_ai as text", R"({"fill_ai":"false"})", Json{{"fill_ai", "false"}}, std::nullopt},
                      ReadCase{"fill_ai as number", R"({"fill_ai":0})", Json{{"fill_ai", 0}}, std::nullopt},
                      ReadCase{"fill_ai null", R"({"fill_ai":null})", Json{{"fill_ai", nullptr}}, std::nullopt},
                      // The profile store returns any JSON value unchanged; settings need an object.
                      ReadCase{"array", "[1,2]", Json::array({1, 2}), std::nullopt},
                      ReadCase{"bare text", R"("just text")", Json("just text"), std::nullopt},
                      ReadCase{"null", "null", Json(nullptr), std::nullopt},
                      ReadCase{"empty file", "", Json::object(), std::nullopt},
                      ReadCase{"not JSON", "{name: 1}", Json::object(), std::nullopt},
                      ReadCase{"trailing garbage", R"({"fill_ai":true} x)", Json::object(), std::nullopt},
                      ReadCase{"not UTF-8", "{\"name\":\"\xff\"}", Json::object(), std::nullopt},
                      ReadCase{"torn write", R"({"fill_ai": tr)", Json::object(), std::nullopt}));

TEST(ProfileStore, NoDataDirectory) {
  base::MapEnv env;  // neither XDG_DATA_HOME nor HOME
  EXPECT_FALSE(profile_path(env));
  EXPECT_FALSE(settings_path(env));
  // Without a data directory the reads fall back to their defaults, while the saves report an
  // error, so a lost write does not go unnoticed.
  EXPECT_EQ(load_profile(env), Json::object());
  EXPECT_EQ(read_fill_ai_setting(env), std::nullopt);
  EXPECT_EQ(save_profile(env, Json::object()).error(), "app data dir unavailable");
  EXPECT_EQ(save_fill_ai_setting(env, true).error(), "app data dir unavailable");
}

TEST(ProfileStore, SaveWritesSortedPrettyTextWithoutFinalNewline) {
  TempDataDir dir;
  base::MapEnv env(dir.env());
  // The temporary directory is not there yet, which makes the first save below prove that it
  // creates the folder.
  ASSERT_FALSE(dir.exists(""));
  // The keys are given out of order on purpose: name, city, age, edu must come out as age, city,
  // edu, name.
  auto value = *base::parse_json(R"({"name":"张三","city":"上海","age":20,"edu":[{"school":"复旦","y":2024}]})");
  ASSERT_TRUE(save_profile(env, value));  // creates the data directory
  EXPECT_EQ(dir.read(kProfileFile),
            "{\n  \"age\": 20,\n  \"city\": \"上海\",\n  \"edu\": [\n    {\n      \"school\": \"复旦\",\n"
            "      \"y\": 2024\n    }\n  ],\n  \"name\": \"张三\"\n}");
  EXPECT_EQ(load_profile(env), value);

  // The new text is far shorter than the old one, so any remains of the earlier content after "{}"
  // would show here.
  ASSERT_TRUE(save_profile(env, Json::object()));
  EXPECT_EQ(dir.read(kProfileFile), "{}");
  // Any value is stored as given.
  ASSERT_TRUE(save_profile(env, Json::array({"a", 1})));
  EXPECT_EQ(dir.read(kProfileFile), "[\n  \"a\",\n  1\n]");
}

TEST(ProfileStore, SaveOverwritesAFileThatWasNotJson) {
  TempDataDir dir;
  base::MapEnv env(dir.env());
  dir.write(kProfileFile, "garbage{");
  // Broken text reads as an empty profile, and the save that follows does not need the old content
  // to be readable.
  EXPECT_EQ(load_profile(env), Json::object());
  ASSERT_TRUE(save_profile(env, Json{{"name", "李四"}}));
  EXPECT_EQ(dir.read(kProfileFile), "{\n  \"name\": \"李四\"\n}");
}

TEST(ProfileStore, FailedWritesKeepTheOldFilesWhole) {
  TempDataDir dir;
  base::MapEnv env(dir.env());
  ASSERT_TRUE(save_profile(env, Json{{"name", "old"}}));
  ASSERT_TRUE(save_fill_ai_setting(env, true));
  // Each step of the atomic write is made to fail in turn. Whichever it is, the old file must stay
  // readable, since the new content takes its place only with a completed rename.
  for (auto step : {base::AtomicWriteStep::CreateTemp, base::AtomicWriteStep::Write, base::AtomicWriteStep::Sync,
                    base::AtomicWriteStep::Rename}) {
    // The fault lasts for one pass of the loop and has to hit both saves in it; the two saves
    // before the loop ran without one.
    base::AtomicWriteFault fault(step);
    EXPECT_FALSE(save_profile(env, Json{{"name", "new"}}));
    EXPECT_FALSE(save_fill_ai_setting(env, false));
  }
  EXPECT_EQ(load_profile(env), (Json{{"name", "old"}}));
  EXPECT_EQ(read_fill_ai_setting(env), true);
  // Listing the folder shows that no failed attempt left a temporary file behind. The names are
  // sorted because directory iteration has no fixed order.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.data())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"fill-profile.json", "settings.json"}));
}

TEST(ProfileStore, SaveFailsWithTheIoErrorWhenTheFolderCannotBeMade) {
  TempDataDir dir;
  // The data directory's place is taken by a file.
  std::ofstream(dir.data()) << "x";
  base::MapEnv env(dir.env());
  auto saved = save_profile(env, Json::object());
  ASSERT_FALSE(saved);
  // Only the presence of a message is checked, because its wording comes from the failed file
  // operation and not from a fixed text like the one for a missing data directory.
  EXPECT_FALSE(saved.error().empty());
  EXPECT_FALSE(save_fill_ai_setting(env, true));
}

TEST(SettingsStore, SavingTheSwitchKeepsEveryOtherMember) {
  TempDataDir dir;
  base::MapEnv env(dir.env());
  // The switch starts as true and is saved as false, so the result shows a changed member beside
  // untouched ones, nested values included.
  dir.write(kSettingsFile, R"({"theme":{"dark":true,"size":2},"fill_ai":true,"a":[1]})");
  ASSERT_TRUE(save_fill_ai_setting(env, false));
  EXPECT_EQ(
      dir.read(kSettingsFile),
      "{\n  \"a\": [\n    1\n  ],\n  \"fill_ai\": false,\n  \"theme\": {\n    \"dark\": true,\n    \"size\": 2\n  }\n}");
  EXPECT_EQ(read_fill_ai_setting(env), false);
}

TEST(SettingsStore, ASettingsFileThatIsNoObjectIsReplaced) {
  // An array, broken text, a bare string and an empty file: none has members to keep, so the save
  // starts from an empty object and leaves only the switch.
  for (const char* text : {"[1,2]", "not json", "\"x\"", ""}) {
    SCOPED_TRACE(text);
    TempDataDir dir;
    base::MapEnv env(dir.env());
    dir.write(kSettingsFile, text);
    EXPECT_EQ(read_fill_ai_setting(env), std::nullopt);
    ASSERT_TRUE(save_fill_ai_setting(env, true));
    EXPECT_EQ(dir.read(kSettingsFile), "{\n  \"fill_ai\": true\n}");
  }
  // A settings file that does not exist is the same case: the save creates it with the switch
  // alone.
  TempDataDir fresh;
  base::MapEnv env(fresh.env());
  ASSERT_TRUE(save_fill_ai_setting(env, false));
  EXPECT_EQ(fresh.read(kSettingsFile), "{\n  \"fill_ai\": false\n}");
}

// ---- push ------------------------------------------------------------------------------------

TEST(PushProfile, SendsTheStoredProfileCompactAndUnescaped) {
  TempDataDir dir;
  testing::TabsWorld w(dir.env());
  dir.write(kProfileFile, "{\"name\": \"张\xe2\x80\xa8三\", \"b\": [1, 2.5]}");
  push_profile(w.app, "main");
  EXPECT_EQ(w.scripts("main"),
            std::vector<std::string>{kSetProfile + "{\"b\":[1,2.5],\"name\":\"张\xe2\x80\xa8三\"});"});
  // An empty world name means the page's own script world, where its function is defined.
  EXPECT_EQ(w.fake->evaluations().back().world, "");
}

TEST(PushProfile, MissingOrBrokenProfileSendsTheEmptyObject) {
  // Both a missing data directory and an unreadable file end in a push of {}, so the page still
  // gets its call.
  testing::TabsWorld no_dir;  // no data directory at all
  push_profile(no_dir.app, "main");
  EXPECT_EQ(no_dir.scripts("main"), std::vector<std::string>{kSetProfile + "{});"});

  TempDataDir dir;
  testing::TabsWorld w(dir.env());
  dir.write(kProfileFile, "{oops");
  push_profile(w.app, "main");
  EXPECT_EQ(w.scripts("main"), std::vector<std::string>{kSetProfile + "{});"});
}

TEST(PushProfile, MainReceivesItOnlyWhileItShowsTheServiceOrigin) {
  TempDataDir dir;
  testing::TabsWorld w(dir.env());
  dir.write(kProfileFile, R"({"phone":"13800000000"})");
  // The addresses differ from the service origin in host, scheme or port, or have no web origin at
  // all. The profile holds personal data, so a near match such as the right host over plain http
  // must not receive it.
  for (const char* foreign : {"https://evil.test/", "http://www.zorveljobs.com/", "https://www.zorveljobs.com:8443/",
                              "data:text/html,x", "about:blank"}) {
    SCOPED_TRACE(foreign);
    w.fake->set_current_url("main", foreign);
    push_profile(w.app, "main");
    // The list of scripts grows over the whole loop, so a push to any earlier address would fail
    // here as well.
    EXPECT_TRUE(w.scripts("main").empty());
  }
  // Path and query play no part in the origin, so this address passes, and the count of one
  // confirms that none of the earlier pushes arrived late.
  w.fake->set_current_url("main", "https://www.zorveljobs.com/jobs?x=1");
  push_profile(w.app, "main");
  EXPECT_EQ(w.scripts("main").size(), 1u);
}

TEST(PushProfile, TheProfilePageGetsItInItsOwnWorldAndATabInTheFillWorld) {
  TempDataDir dir;
  testing::TabsWorld w(dir.env());
  ASSERT_TRUE(w.fake->add_child_webview("main", {.label = "profile", .url = "data:text/html,x"}, {0, 42}, {10, 10}));
  ASSERT_TRUE(w.fake->add_child_webview("main", {.label = "web-0", .url = "https://jobs.test/"}, {0, 42}, {10, 10}));
  push_profile(w.app, "profile");
  push_profile(w.app, "web-0");
  push_profile(w.app, "web-9");  // gone: nothing
  // The evaluations of all views are counted, so two entries also prove that the push to the
  // absent web-9 did not land in some other view.
  auto evals = w.fake->evaluations();
  ASSERT_EQ(evals.size(), 2u);
  EXPECT_EQ(evals[0].label, "profile");
  EXPECT_EQ(evals[0].world, "");
  EXPECT_EQ(evals[1].label, "web-0");
  // A tab shows a foreign site, so its profile goes to a separate script world and not to the one
  // the site's own scripts use.
  EXPECT_EQ(evals[1].world, shell::kFillScriptWorld);
  EXPECT_EQ(evals[1].script, kSetProfile + "{});");
}

}  // namespace
}  // namespace zorvel::stores
