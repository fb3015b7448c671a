/*
 * Runs fatal() in a child process through EXPECT_EXIT, which checks the exit code and matches the
 * child's standard error, so the test runner outlives the exit.
 */
#include "base/fatal.h"

#include <gtest/gtest.h>

#include "base/log.h"

namespace zorvel::base {
namespace {

TEST(FatalDeathTest, OneLineThenExit101) {
  // The message has no newline, yet the pattern requires one, so fatal() must add it.
  EXPECT_EXIT(fatal("failed to spawn thread"), testing::ExitedWithCode(101), "^failed to spawn thread\n$");
}

TEST(FatalDeathTest, ReachesStandardErrorEvenWhileLinesAreCaptured) {
  EXPECT_EXIT(
      {
        LogCapture capture;
        fatal("zvfont 404 \xE5\x93\x8D\xE5\xBA\x94\xE6\x9E\x84\xE5\xBB\xBA\xE5\xA4\xB1\xE8\xB4\xA5\n");
      },
      testing::ExitedWithCode(kFatalExitCode), "zvfont 404");
}

}  // namespace
}  // namespace zorvel::base
