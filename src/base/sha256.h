#pragma once
// SHA-256 over OpenSSL's EVP interface: one-shot, or fed piece by piece.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvel::base {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(std::string_view bytes);
// Lower-case hex of the digest (64 characters).
std::string sha256_hex(std::string_view bytes);

// Incremental digest. After finish() the object starts over, as if new. Not shared between threads.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  Sha256Digest finish();
  std::string finish_hex();

 private:
  void* ctx_;  // EVP_MD_CTX
};

}  // namespace zorvel::base
