/*
 * Pins the Base64 codec from both sides: fixed pairs are encoded and decoded, prefixes of a byte
 * table go through both calls in turn, and malformed texts must come back without a value.
 * Decoding returns an expected-like result, so success is tested before the value is read.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

namespace zorvel::base {
namespace {

TEST(Base64, Rfc4648Vectors) {
  // Inputs holding NUL pass an explicit length, because construction from a bare literal would
  // stop at the first NUL.
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      // All three alphabet ends, and bytes that are not text.
      {std::string("\xfb\xff\xbf", 3), "+/+/"},
      {std::string("\x00\x00\x00", 3), "AAAA"},
      {std::string("\x00", 1), "AA=="},
  };
  for (const auto& [raw, encoded] : vectors) {
    EXPECT_EQ(base64_encode(raw), encoded);
    auto decoded = base64_decode(encoded);
    ASSERT_TRUE(decoded.has_value()) << encoded << ": " << decoded.error();
    EXPECT_EQ(*decoded, raw);
  }
}

TEST(Base64, EveryByteRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // 37 leaves remainder 1 modulo 3, so lengths 0, 37 and 74 end with no, two and one padding
  // characters.
  for (size_t len = 0; len <= all.size(); len += 37) {
    std::string piece = all.substr(0, len);
    EXPECT_EQ(*base64_decode(base64_encode(piece)), piece);
  }
}

TEST(Base64, StrictDecodeRejects) {
  // In "Zh==", h is 33 (100001); its low four bits belong to no byte and must be zero, as in
  // "Zg==".
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"Zg", "missing padding"},
      {"Zg=", "padding short of a group"},
      {"Zm9", "length not a multiple of four"},
      {"Zg===", "too much padding"},
      {"Z===", "three padding characters"},
      {"====", "padding only"},
      {"Zg==Zg==", "padding in the middle"},
      {"Z=g=", "padding before data"},
      {"Zh==", "non-zero bits before '=='"},
      {"Zm9=", "non-zero bits before '='"},
      {"Zm9v\n", "trailing newline"},
      {"Zm 9v", "blank inside"},
      {"Zm9v\r\nYmFy", "line break inside"},
      {"-_-_", "URL-safe alphabet"},
      {"Zm9*", "character outside the alphabet"},
      {std::string("Zm9\0", 4), "NUL byte"},
      {"Zm9\xC3\xA9", "non-ASCII byte"},
  };
  for (const auto& [text, reason] : bad) {
    EXPECT_FALSE(base64_decode(text).has_value()) << reason;
  }
}

}  // namespace
}  // namespace zorvel::base
