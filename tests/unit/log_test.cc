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
