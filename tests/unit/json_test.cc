#include "base/json.h"

#include <gtest/gtest.h>

namespace zorvel::base {
namespace {

TEST(Json, RoundTripsAsWritten) {
  // Each text is already in the client's compact form, so it must come back byte for byte.
  const std::vector<std::string> texts = {
      "1",
      "1.0",  // a fraction stays a fraction
      "-1",
      "0.5",
      "1e+100",
      "18446744073709551615",  // largest unsigned 64-bit
      "-9223372036854775808",  // smallest signed 64-bit
      "9223372036854775808",   // just above signed 64-bit
      "[1,1.0,2.5,-0.0]",
      "{\"a\":1,\"b\":[true,false,null],\"c\":{\"d\":\"e\"}}",
      "\"\\u0000\\n\\\"\\\\\"",
      "\"\xE5\xBC\xA0\xE4\xB8\x89\"",  // non-ASCII written as UTF-8, not escaped
      "{}",
      "[]",
  };
  for (const auto& text : texts) {
    auto v = parse_json(text);
    ASSERT_TRUE(v.has_value()) << text << ": " << v.error();
    EXPECT_EQ(to_compact(*v), text);
  }
  EXPECT_TRUE(parse_json("1")->is_number_integer());
  EXPECT_TRUE(parse_json("1.0")->is_number_float());
  EXPECT_EQ(parse_json("18446744073709551615")->get<uint64_t>(), UINT64_MAX);
}

TEST(Json, KeysInAscendingByteOrder) {
  Json v = {{"b", 1}, {"a", 2}, {"B", 3}, {"\xE5\xBC\xA0", 4}, {"aa", 5}, {"", 6}};
  EXPECT_EQ(to_compact(v), "{\"\":6,\"B\":3,\"a\":2,\"aa\":5,\"b\":1,\"\xE5\xBC\xA0\":4}");
  // A parsed object is re-ordered too.
  EXPECT_EQ(to_compact(*parse_json("{\"z\":1,\"a\":{\"y\":1,\"x\":2}}")), "{\"a\":{\"x\":2,\"y\":1},\"z\":1}");
}

TEST(Json, PrettyUsesTwoSpaces) {
  Json v = {{"name", "A"}, {"list", {1, 2}}, {"empty", Json::object()}};
  EXPECT_EQ(to_pretty(v), "{\n  \"empty\": {},\n  \"list\": [\n    1,\n    2\n  ],\n  \"name\": \"A\"\n}");
}

TEST(Json, StrictParseRejects) {
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"", "empty text"},
      {"   ", "only blanks"},
      {"{", "unterminated object"},
      {"[1,]", "trailing comma"},
      {"{'a':1}", "single quotes"},
      {"{\"a\":1} x", "trailing content"},
      {"1 2", "two values"},
      {"// c\n1", "comments are not JSON"},
      {"NaN", "not a JSON number"},
      {"01", "leading zero"},
      {"\"\xFF\"", "invalid UTF-8 in a string"},
      {"\"\\ud800\"", "lone surrogate escape"},
      {"\"a\nb\"", "raw control character in a string"},
      {"[" + std::string(129, '[') + std::string(129, ']') + "]", "130 levels, above the limit"},
  };
  for (const auto& [text, reason] : bad) {
    EXPECT_FALSE(parse_json(text).has_value()) << reason;
  }
}

TEST(Json, DepthLimitRejectsInsteadOfCrashing) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parse_json(nested(128)).has_value());
  auto too_deep = parse_json(nested(129));
  ASSERT_FALSE(too_deep.has_value());
  EXPECT_NE(too_deep.error().find("deeper"), std::string::npos);
  // Far deeper than any stack would take, and unterminated: still a plain error.
  EXPECT_FALSE(parse_json(std::string(1'000'000, '[')).has_value());
  EXPECT_FALSE(parse_json(std::string(500'000, '{') + "\"a\":1").has_value());
  // Brackets inside strings do not count.
  EXPECT_TRUE(parse_json("[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]").has_value());
  // A caller may set its own limit.
  EXPECT_FALSE(parse_json("[[1]]", 1).has_value());
  EXPECT_TRUE(parse_json("[[1]]", 2).has_value());
}

TEST(Json, ScriptJsonEscapesLineSeparators) {
  Json v = {{"t",
             "a\xE2\x80\xA8"
             "b\xE2\x80\xA9"
             "c\xE2\x80\xAA"}};
  // U+2028 and U+2029 become escapes; the neighbouring U+202A stays raw.
  EXPECT_EQ(to_script_json(v), "{\"t\":\"a\\u2028b\\u2029c\xE2\x80\xAA\"}");
  // The escaped text is still JSON and reads back as the same value.
  EXPECT_EQ(*parse_json(to_script_json(v)), v);
  EXPECT_EQ(escape_line_separators("\xE2\x80"), "\xE2\x80");  // truncated: left alone
}

TEST(Json, InvalidUtf8IsReplacedWhenWriting) {
  Json v = std::string(
      "a\xFF"
      "b");
  EXPECT_EQ(to_compact(v),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

TEST(Json, PointerLookup) {
  Json v = *parse_json(R"({"a":{"b":[10,20]},"c/d":1,"e~f":2})");
  struct Case {
    std::string pointer;
    std::optional<Json> expected;
  };
  const std::vector<Case> cases = {
      {"", v},
      {"/a/b/1", Json(20)},
      {"/c~1d", Json(1)},         // "~1" is '/'
      {"/e~0f", Json(2)},         // "~0" is '~'
      {"/a/b/2", std::nullopt},   // past the end
      {"/a/x", std::nullopt},     // no such member
      {"/a/b/-", std::nullopt},   // "-" names no element when reading
      {"a", std::nullopt},        // malformed: no leading '/'
      {"/a/b/01", std::nullopt},  // malformed index
  };
  for (const auto& c : cases) {
    const Json* got = json_at(v, c.pointer);
    if (c.expected) {
      ASSERT_NE(got, nullptr) << c.pointer;
      EXPECT_EQ(*got, *c.expected) << c.pointer;
    } else {
      EXPECT_EQ(got, nullptr) << c.pointer;
    }
  }
}

}  // namespace
}  // namespace zorvel::base
