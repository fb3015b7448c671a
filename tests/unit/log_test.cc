#include "base/log.h"

#include <gtest/gtest.h>

#include <thread>

namespace zorvel::base {
namespace {

TEST(EscapeForLog, ControlCharactersCannotForgeLines) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain text", "plain text"},
      {"a\nb", "a\\nb"},
      {"a\r\n[desktop] forged", "a\\r\\n[desktop] forged"},
      {"tab\there", "tab\\there"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x1b[31mred", "\\x1b[31mred"},  // terminal escape
      {"del\x7f", "del\\x7f"},
      {"back\\slash", "back\\slash"},
      // UTF-8 text passes unchanged.
      {"\xE5\xBC\xA0\xE4\xB8\x89", "\xE5\xBC\xA0\xE4\xB8\x89"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(escape_for_log(in), out) << testing::PrintToString(in);
}

// C1 controls (a terminal reads U+009B as CSI), bidi controls that reorder what a reader sees, line
// separators that some viewers break at, and bytes that are no UTF-8 at all (a lone 0x9b is CSI to an
// 8-bit terminal) are all escaped; the text around them and other non-ASCII text are kept.
TEST(EscapeForLog, C1BidiSeparatorsAndBrokenUtf8AreEscaped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\xC2\x9B"
       "31mred",
       "a\\u009b31mred"},                                 // U+009B CSI
      {"\xC2\x85next", "\\u0085next"},                    // U+0085 NEL
      {"\xC2\x80\xC2\x9F", "\\u0080\\u009f"},             // the ends of C1
      {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},                   // U+00A0 is no control
      {"file\xE2\x80\xAEgpj.exe", "file\\u202egpj.exe"},  // RIGHT-TO-LEFT OVERRIDE
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "\\u202a\\u202b\\u202c\\u202d"},
      {"\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069"},               // isolates
      {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200e\\u200f\\u061c"},  // marks
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       "a\\u2028b\\u2029"},              // line and paragraph separators
      {"\xE2\x80\x8D", "\xE2\x80\x8D"},  // ZWJ stays (emoji sequences)
      {"lone\x9B"
       "31m",
       "lone\\x9b31m"},  // no UTF-8: a raw C1 byte
      {"\xFF\xFE", "\\xff\\xfe"},
      {"\xE4\xB8", "\\xe4\\xb8"},                      // cut short
      {"\xC0\x8A", "\\xc0\\x8a"},                      // overlong newline
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},             // a surrogate
      {"\xF0\x9F\x98\x80 ok", "\xF0\x9F\x98\x80 ok"},  // four-byte text stays
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(escape_for_log(in), out) << testing::PrintToString(in);
}

TEST(LogCapture, CapturesLinesWithoutTrailingNewline) {
  LogCapture capture;
  print_error_line("[desktop] one\n");
  print_error_line("[desktop] two");
  print_error_line("");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"[desktop] one", "[desktop] two", ""}));
  EXPECT_TRUE(capture.contains("[desktop] one"));
  EXPECT_TRUE(capture.contains("[desktop] one\n"));
  EXPECT_FALSE(capture.contains("[desktop] on"));
  capture.clear();
  EXPECT_TRUE(capture.lines().empty());
}

TEST(LogCapture, CapturesNest) {
  LogCapture outer;
  print_error_line("to outer");
  {
    LogCapture inner;
    print_error_line("to inner");
    EXPECT_EQ(inner.lines(), std::vector<std::string>{"to inner"});
  }
  print_error_line("to outer again");
  EXPECT_EQ(outer.lines(), (std::vector<std::string>{"to outer", "to outer again"}));
}

TEST(LogCapture, LinesFromManyThreadsStayWhole) {
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) print_error_line("[native] t" + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  for (auto& th : threads) th.join();
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 400u);
  EXPECT_TRUE(capture.contains("[native] t3 line 99"));
}

TEST(PrintErrorLine, WritesOneLineToStandardError) {
  testing::internal::CaptureStderr();
  print_error_line("[desktop] hello\n");
  print_error_line("[desktop] world");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[desktop] hello\n[desktop] world\n");
}

}  // namespace
}  // namespace zorvel::base
