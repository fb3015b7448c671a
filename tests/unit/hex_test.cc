/*
 * Checks that hex_lower writes two lowercase digits per byte, for text containing NUL bytes and
 * for a byte span.
 */
#include "base/hex.h"

#include <gtest/gtest.h>

namespace zorvel::base {
namespace {

TEST(Hex, LowerCase) {
  EXPECT_EQ(hex_lower(std::string_view()), "");
  EXPECT_EQ(hex_lower(std::string_view("\x00\x01\x7f\x80\xab\xff", 6)), "00017f80abff");
  const uint8_t bytes[] = {0xde, 0xad, 0xbe, 0xef};
  EXPECT_EQ(hex_lower(std::span<const uint8_t>(bytes)), "deadbeef");
}

}  // namespace
}  // namespace zorvel::base
