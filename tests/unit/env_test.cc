/*
 * Checks how a variable's raw bytes are sorted into unset, not Unicode and set. Most of it works
 * on MapEnv, an in-memory map that needs no cleanup, and the last test repeats the three outcomes
 * against the real process environment. Reads return an EnvValue whose kind, value and presence
 * are compared one by one.
 */
#include "base/env.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace zorvel::base {
namespace {

TEST(Env, TellsUnsetNotUnicodeAndSetApart) {
  struct Case {
    std::optional<std::string> raw;
    EnvValue::Kind kind;
    std::string value;
    bool present;
  };
  const std::vector<Case> cases = {
      {std::nullopt, EnvValue::Kind::Unset, "", false},
      {std::string("\xFF\xFE"), EnvValue::Kind::NotUnicode, "", true},  // bytes that are not UTF-8
      {std::string("a\xC3"), EnvValue::Kind::NotUnicode, "", true},     // truncated sequence
      {std::string(""), EnvValue::Kind::Set, "", true},                 // empty still counts as set
      {std::string("https://127.0.0.1:1/"), EnvValue::Kind::Set, "https://127.0.0.1:1/", true},
      {std::string("\xE5\xBC\xA0"), EnvValue::Kind::Set, "\xE5\xBC\xA0", true},
  };
  for (const auto& c : cases) {
    MapEnv env;
    // Nothing is stored for nullopt, so the name stays missing from the map. Storing "" instead
    // would give Kind::Set, as the empty-string case shows.
    if (c.raw) env.set("ZORVEL_MAIN_URL", *c.raw);
    EnvValue v = env.read("ZORVEL_MAIN_URL");
    EXPECT_EQ(v.kind, c.kind) << testing::PrintToString(c.raw);
    EXPECT_EQ(v.value, c.value);
    EXPECT_EQ(v.present(), c.present);
    EXPECT_EQ(env.present("ZORVEL_MAIN_URL"), c.present);
    EXPECT_EQ(v.is_set(), c.kind == EnvValue::Kind::Set);
  }
}

TEST(Env, MapEnvSetAndUnset) {
  MapEnv env(std::map<std::string, std::string>{{"A", "1"}});
  EXPECT_EQ(env.raw("A"), "1");
  env.set("A", "2");
  EXPECT_EQ(env.read("A").value, "2");
  env.unset("A");
  EXPECT_FALSE(env.present("A"));
}

TEST(Env, ProcessEnvironment) {
  // The last argument 1 lets setenv overwrite, which the second call needs to replace \xFF with
  // "". Each read must see the change made just before it, so a value remembered from the first
  // read would fail here.
  ASSERT_EQ(::setenv("ZORVEL_BASE_TEST_VAR", "\xFF", 1), 0);
  EXPECT_EQ(process_env().read("ZORVEL_BASE_TEST_VAR").kind, EnvValue::Kind::NotUnicode);
  ASSERT_EQ(::setenv("ZORVEL_BASE_TEST_VAR", "", 1), 0);
  EXPECT_EQ(process_env().read("ZORVEL_BASE_TEST_VAR").kind, EnvValue::Kind::Set);
  ASSERT_EQ(::unsetenv("ZORVEL_BASE_TEST_VAR"), 0);
  EXPECT_EQ(process_env().read("ZORVEL_BASE_TEST_VAR").kind, EnvValue::Kind::Unset);
}

}  // namespace
}  // namespace zorvel::base
