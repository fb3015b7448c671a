/*
 * Checks SHA-256 digests against known answers, first hashed in one call and then fed to a hasher
 * in growing pieces. A last test reuses one hasher after finishing, and takes its expected digests
 * from the same table by position.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

namespace zorvel::base {
namespace {

struct Vector {
  std::string input;
  std::string digest;
};

// NIST FIPS 180-2 examples and the usual companions.
const std::vector<Vector>& vectors() {
  // Order matters: FinishStartsOver reads entry 0 as the empty input and entry 1 as "abc".
  static const std::vector<Vector> v = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  return v;
}

TEST(Sha256, OneShot) {
  for (const auto& v : vectors()) {
    EXPECT_EQ(sha256_hex(v.input), v.digest) << v.input.size() << " bytes";
  }
}

TEST(Sha256, IncrementalInUnevenPiecesMatches) {
  for (const auto& v : vectors()) {
    Sha256 h;
    std::string_view rest = v.input;
    size_t piece = 1;
    while (!rest.empty()) {
      // The last piece is cut to what is left: the 56-byte input goes in as 1, 4, 13 and 38 bytes.
      size_t n = std::min(piece, rest.size());
      h.update(rest.substr(0, n));
      rest.remove_prefix(n);
      piece = piece * 3 + 1;  // 1, 4, 13, ... crosses block boundaries at odd places
    }
    // An empty update must leave the digest unchanged; for the empty input it is the only update.
    h.update("");
    EXPECT_EQ(h.finish_hex(), v.digest) << v.input.size() << " bytes";
  }
}

TEST(Sha256, FinishStartsOver) {
  Sha256 h;
  h.update("abc");
  EXPECT_EQ(h.finish_hex(), vectors()[1].digest);
  EXPECT_EQ(h.finish_hex(), vectors()[0].digest);  // nothing fed since: the empty digest
  h.update("a");
  h.update("bc");
  EXPECT_EQ(h.finish(), sha256("abc"));
}

}  // namespace
}  // namespace zorvel::base
