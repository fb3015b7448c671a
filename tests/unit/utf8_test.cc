// The one UTF-8 decoder and the readers built on it: what each reader makes of the same bytes, so
// that no reader decodes text differently from another.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "base/log.h"

namespace zorvel::base {
namespace {

TEST(Utf8, ValidityAndLossyConversion) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string lossy;
  };
  const std::string r = "\xEF\xBF\xBD";
  const std::vector<Case> cases = {
      {"", true, ""},
      {"abc", true, "abc"},
      {"\xE4\xB8\xAD\xF0\x9F\x98\x80", true, "\xE4\xB8\xAD\xF0\x9F\x98\x80"},
      {"\xC0\xAF", false, r + r},                  // overlong: each byte is its own subpart
      {"\xED\xA0\x80", false, r + r + r},          // surrogate: 0xED allows only 80..9F next
      {"\xF0\x9F\x98", false, r},                  // truncated four-byte sequence: one maximal subpart
      {"\xF4\x90\x80\x80", false, r + r + r + r},  // above U+10FFFF
      {"a\x80"
       "b",
       false, "a" + r + "b"},  // lone continuation byte
      {"\xE4\xB8"
       "a",
       false, r + "a"},
      {"\xFF", false, r},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
    EXPECT_EQ(utf8_lossy(c.bytes), c.lossy) << testing::PrintToString(c.bytes);
  }
}

// Every reader walks the same code points: the count, the first characters and the walk of
// next_code_point agree, and an ill-formed byte is one U+FFFD of one byte for all of them.
TEST(Utf8, EveryReaderWalksTheSameCodePoints) {
  const char32_t r = 0xFFFD;
  const struct {
    std::string bytes;
    std::vector<char32_t> walk;
    std::string first_two;
  } cases[] = {
      {"", {}, ""},
      {"ab", {'a', 'b'}, "ab"},
      {"\xE4\xB8\xAD\xE6\x96\x87!", {0x4E2D, 0x6587, '!'}, "\xE4\xB8\xAD\xE6\x96\x87"},
      {"\xF0\x9F\x98\x80x", {0x1F600, 'x'}, "\xF0\x9F\x98\x80x"},
      {"\xC2\x85z", {0x85, 'z'}, "\xC2\x85z"},
      // Overlong, surrogate, above U+10FFFF, cut short and lone continuation: never a code point,
      // each byte one U+FFFD (a reader that took "\xC0\x80" for U+0000 would let a NUL through).
      {"\xC0\x80", {r, r}, "\xC0\x80"},
      {"\xED\xA0\x80", {r, r, r}, "\xED\xA0"},
      {"\xF5\x80\x80\x80", {r, r, r, r}, "\xF5\x80"},
      {"\xF4\x90\x80\x80", {r, r, r, r}, "\xF4\x90"},
      {"\xE4\xB8"
       "a",
       {r, r, 'a'},
       "\xE4\xB8"},
      {"\x80"
       "a",
       {r, 'a'},
       "\x80"
       "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    std::vector<char32_t> walk;
    for (size_t i = 0; i < c.bytes.size();) walk.push_back(next_code_point(c.bytes, i));
    EXPECT_EQ(walk, c.walk);
    EXPECT_EQ(count_code_points(c.bytes), c.walk.size());
    EXPECT_EQ(first_chars(c.bytes, 2), c.first_two);
    EXPECT_EQ(is_valid_utf8(c.bytes), std::find(c.walk.begin(), c.walk.end(), r) == c.walk.end());
  }
}

TEST(Utf8, EncodingRoundTripsEveryScalarValueAtTheBoundaries) {
  for (char32_t cp : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string text;
    append_utf8(text, cp);
    const Utf8Step step = decode_utf8(text);
    EXPECT_TRUE(step.well_formed()) << std::hex << static_cast<uint32_t>(cp);
    EXPECT_EQ(static_cast<uint32_t>(step.cp), static_cast<uint32_t>(cp));
    EXPECT_EQ(step.length, text.size());
  }
}

// The escape set is the log's: escape_for_log changes exactly the code points it names, at each edge
// of each range.
TEST(Utf8, TheLogEscapesExactlyItsSet) {
  const struct {
    char32_t cp;
    bool escaped;
  } cases[] = {
      {0x00, true},    {0x1F, true},    {0x20, false},   {0x7E, false},   {0x7F, true},    {0x80, true},
      {0x9F, true},    {0xA0, false},   {0x61B, false},  {0x61C, true},   {0x61D, false},  {0x200D, false},
      {0x200E, true},  {0x200F, true},  {0x2010, false}, {0x2027, false}, {0x2028, true},  {0x202E, true},
      {0x202F, false}, {0x2065, false}, {0x2066, true},  {0x2069, true},  {0x206A, false}, {0x1F600, false},
  };
  for (const auto& c : cases) {
    std::string text;
    append_utf8(text, c.cp);
    EXPECT_EQ(is_log_escaped(c.cp), c.escaped) << std::hex << static_cast<uint32_t>(c.cp);
    EXPECT_EQ(escape_for_log(text) != text, c.escaped) << std::hex << static_cast<uint32_t>(c.cp);
  }
}

}  // namespace
}  // namespace zorvel::base
