// The AI switch and settings: one table of (ZORVEL_FILL_AI, settings.json, fill-ai.json) -> the
// configuration or none, and one table of fill-ai.json members -> the fields they set.
#include "fill/ai_config.h"

#include <gtest/gtest.h>

#include "support/data_dir.h"

namespace zorvel::fill {
namespace {

using testing::TempDataDir;

// The expected values in the tables start from the struct's own defaults, so a changed default
// does not break them. The literal values are pinned in one test only,
// NoDataDirectoryMeansDefaultsWithTheAiOn.
const FillAiConfig kDefaults{};

// The optionals keep "not there" apart from "there but empty": {} leaves the variable unset or the
// file unwritten, while "" sets an empty variable.
struct SwitchCase {
  const char* name;
  std::optional<std::string> env;       // ZORVEL_FILL_AI; none: unset
  std::optional<std::string> settings;  // settings.json; none: no file
  std::optional<std::string> file;      // fill-ai.json; none: no file
  bool on;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails,
// instead of the raw bytes of the struct.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class AiSwitch : public ::testing::TestWithParam<SwitchCase> {};

// Each case gets a data directory of its own, so files written for one row cannot reach another.
// Off is told by load_fill_ai_config returning no configuration at all, not by a field in it.
TEST_P(AiSwitch, OnOrOff) {
  const auto& c = GetParam();
  TempDataDir dir;
  auto vars = dir.env();
  // Set only when the row has a value, since "env empty" must differ from an absent variable.
  if (c.env) vars[kFillAiEnv] = *c.env;
  base::MapEnv env(vars);
  if (c.settings) dir.write("settings.json", *c.settings);
  if (c.file) dir.write(kFillAiFile, *c.file);
  auto config = load_fill_ai_config(env);
  EXPECT_EQ(config.has_value(), c.on);
}

// Three switches can turn the AI off: the variable being exactly "0", "fill_ai" false in
// settings.json, and "enabled" false in fill-ai.json. One is enough, and a true in another place
// does not turn it on again. Values of another type, such as 0 or "false", are ignored, so the AI
// stays on.
INSTANTIATE_TEST_SUITE_P(
    Table, AiSwitch,
    ::testing::Values(SwitchCase{"nothing anywhere", {}, {}, {}, true},
                      SwitchCase{"env 0 beats enabled true", "0", {}, R"({"enabled":true})", false},
                      SwitchCase{"env 0 alone", "0", {}, {}, false},
                      // Only the one character "0" switches it off.
                      SwitchCase{"env false", "false", {}, {}, true}, SwitchCase{"env 00", "00", {}, {}, true},
                      SwitchCase{"env blank 0", " 0", {}, {}, true}, SwitchCase{"env empty", "", {}, {}, true},
                      SwitchCase{"env not UTF-8", "0\xff", {}, {}, true},
                      SwitchCase{"setting false", {}, R"({"fill_ai":false})", {}, false},
                      SwitchCase{
                          "setting false beats enabled true", {}, R"({"fill_ai":false})", R"({"enabled":true})", false},
                      SwitchCase{"setting as text", {}, R"({"fill_ai":"false"})", {}, true},
                      SwitchCase{"setting true", {}, R"({"fill_ai":true})", {}, true},
                      SwitchCase{"enabled false", {}, R"({"fill_ai":true})", R"({"enabled":false})", false},
                      SwitchCase{"enabled 0 is ignored", {}, {}, R"({"enabled":0})", true},
                      SwitchCase{"enabled as text", {}, {}, R"({"enabled":"false"})", true},
                      // A file that is not JSON counts as no file, whatever it seems to say.
                      SwitchCase{"file not JSON", {}, {}, R"({"enabled": false,})", true},
                      SwitchCase{"file not UTF-8", {}, {}, "{\"enabled\": false, \"m\": \"\xfe\"}", true},
                      SwitchCase{"file an array", {}, {}, "[1,2]", true},
                      SwitchCase{"file a number", {}, {}, "42", true}));

// An empty environment names no data directory, which must give the defaults and not "off". The
// literals here are what every other test's kDefaults stands for.
TEST(AiConfig, NoDataDirectoryMeansDefaultsWithTheAiOn) {
  base::MapEnv env;
  auto config = load_fill_ai_config(env);
  ASSERT_TRUE(config);
  EXPECT_EQ(*config, kDefaults);
  EXPECT_EQ(config->channel, "proxy");
  EXPECT_EQ(config->model, "deepseek-flash");
  EXPECT_EQ(config->timeout_s, 100u);
  EXPECT_EQ(config->max_tokens, 6000u);
  // Exact comparison of doubles works here because the values are expected to be set from the same
  // literals, with no arithmetic in between.
  EXPECT_EQ(config->in_miss, 0.3);
  EXPECT_EQ(config->in_hit, 0.006);
  EXPECT_EQ(config->out, 1.2);
  EXPECT_EQ(config->usd_cny, 7.1);
  EXPECT_EQ(config->api_key_env, "ZORVEL_FILL_AI_KEY");
  EXPECT_FALSE(config->api_key_file);
  EXPECT_TRUE(config->enabled);
  // Only the scheme is pinned, so the host can change without touching this test.
  EXPECT_EQ(config->base_url.rfind("https://", 0), 0u);
}

// Nothing is cached between calls, so an edit of the file takes effect at the next load. Each
// write replaces the whole file: after the last one "model" is gone and "enabled" alone decides.
TEST(AiConfig, TheFileIsReadAgainOnEveryCall) {
  TempDataDir dir;
  base::MapEnv env(dir.env());
  EXPECT_EQ(load_fill_ai_config(env)->model, "deepseek-flash");
  dir.write(kFillAiFile, R"({"model":"m2"})");
  EXPECT_EQ(load_fill_ai_config(env)->model, "m2");
  dir.write(kFillAiFile, R"({"enabled":false})");
  EXPECT_FALSE(load_fill_ai_config(env));
}

// The whole configuration is compared, not just the member named in the JSON, so a member that
// also changes some other field makes its row fail.
struct MemberCase {
  const char* name;
  const char* json;
  FillAiConfig expected;
};
void PrintTo(const MemberCase& c, std::ostream* os) { *os << c.name; }

// Builds an expected value as the defaults plus one change. The parameter is a plain function
// pointer, so the lambdas in the table must not capture anything.
FillAiConfig with(void (*change)(FillAiConfig&)) {
  FillAiConfig c;
  change(c);
  return c;
}

class AiMembers : public ::testing::TestWithParam<MemberCase> {};

TEST_P(AiMembers, Parse) {
  auto value = base::parse_json(GetParam().json);
  // A row whose JSON does not parse stops here, so a typing error in the table is not mistaken for
  // a wrong reading.
  ASSERT_TRUE(value) << GetParam().json;
  EXPECT_EQ(parse_fill_ai_config(*value), GetParam().expected);
}

// A member of the wrong type leaves its default untouched. The two limits take integers only and
// move them into range: timeout_s into 5 to 300, max_tokens into 256 to 16000, so 1000 seconds
// become 300 and 100 tokens become 256. Negative numbers, fractions (30.0 and 1e2 included) and
// integers beyond 64 bits are not moved into range but ignored, which leaves 100 s and 6000
// tokens.
INSTANTIATE_TEST_SUITE_P(
    Table, AiMembers,
    ::testing::Values(
        MemberCase{"empty object", "{}", kDefaults}, MemberCase{"not an object", R"(["channel","direct"])", kDefaults},
        MemberCase{"null", "null", kDefaults},
        MemberCase{"unknown members are ignored", R"({"x":1,"Channel":"direct"})", kDefaults},
        MemberCase{"texts taken unchanged",
                   R"({"channel":"direct","base_url":"https://b.test","model":"m","api_key_env":"K"})",
                   with([](FillAiConfig& c) {
                     // The parser does not judge the channel; whether "direct" may be used is
                     // decided when a request is made.
                     c.channel = "direct";
                     c.base_url = "https://b.test";
                     c.model = "m";
                     c.api_key_env = "K";
                   })},
        MemberCase{"empty texts kept", R"({"channel":"","model":""})", with([](FillAiConfig& c) {
                     // An empty string is a value like any other and replaces the default, unlike
                     // a member that is missing.
                     c.channel = "";
                     c.model = "";
                   })},
        MemberCase{"texts of another kind", R"({"channel":1,"model":null,"base_url":["x"],"api_key_env":true})",
                   kDefaults},
        MemberCase{"key file", R"({"api_key_file":"/k"})", with([](FillAiConfig& c) { c.api_key_file = "/k"; })},
        MemberCase{"empty key file is present", R"({"api_key_file":""})",
                   with([](FillAiConfig& c) { c.api_key_file = ""; })},
        MemberCase{"key file of another kind", R"({"api_key_file":5})", kDefaults},
        MemberCase{"enabled false", R"({"enabled":false})", with([](FillAiConfig& c) { c.enabled = false; })},
        MemberCase{"enabled 0", R"({"enabled":0})", kDefaults},
        MemberCase{"one price", R"({"price":{"out":2}})", with([](FillAiConfig& c) { c.out = 2.0; })},
        MemberCase{"all prices", R"({"price":{"in_miss":1,"in_hit":0.5,"out":3.25,"usd_cny":6}})",
                   with([](FillAiConfig& c) {
                     // Prices count only inside the "price" object, and each is taken by itself,
                     // so a file may set just one of them. No range applies: the row below keeps a
                     // negative price.
                     c.in_miss = 1;
                     c.in_hit = 0.5;
                     c.out = 3.25;
                     c.usd_cny = 6;
                   })},
        MemberCase{"negative price", R"({"price":{"in_hit":-1}})", with([](FillAiConfig& c) { c.in_hit = -1.0; })},
        MemberCase{"price not an object", R"({"price":5})", kDefaults},
        MemberCase{"price member as text", R"({"price":{"out":"2"}})", kDefaults},
        MemberCase{"prices at top level are no prices", R"({"out":2})", kDefaults},
        MemberCase{"timeout in range", R"({"timeout_s":30})", with([](FillAiConfig& c) { c.timeout_s = 30; })},
        MemberCase{"timeout below 5", R"({"timeout_s":2})", with([](FillAiConfig& c) { c.timeout_s = 5; })},
        MemberCase{"timeout 0", R"({"timeout_s":0})", with([](FillAiConfig& c) { c.timeout_s = 5; })},
        MemberCase{"timeout above 300", R"({"timeout_s":1000})", with([](FillAiConfig& c) { c.timeout_s = 300; })},
        MemberCase{"timeout u64 max", R"({"timeout_s":18446744073709551615})",
                   with([](FillAiConfig& c) { c.timeout_s = 300; })},
        MemberCase{"timeout with fraction", R"({"timeout_s":30.0})", kDefaults},
        MemberCase{"timeout 2.5", R"({"timeout_s":2.5})", kDefaults},
        MemberCase{"timeout exponent", R"({"timeout_s":1e2})", kDefaults},
        MemberCase{"timeout negative", R"({"timeout_s":-1})", kDefaults},
        MemberCase{"timeout as text", R"({"timeout_s":"30"})", kDefaults},
        MemberCase{"timeout beyond u64", R"({"timeout_s":18446744073709551616})", kDefaults},
        MemberCase{"max tokens below", R"({"max_tokens":100})", with([](FillAiConfig& c) { c.max_tokens = 256; })},
        MemberCase{"max tokens above", R"({"max_tokens":20000})", with([](FillAiConfig& c) { c.max_tokens = 16000; })},
        MemberCase{"max tokens in range", R"({"max_tokens":8000})", with([](FillAiConfig& c) { c.max_tokens = 8000; })},
        MemberCase{"max tokens fraction", R"({"max_tokens":8000.5})", kDefaults}));

}  // namespace
}  // namespace zorvel::fill
