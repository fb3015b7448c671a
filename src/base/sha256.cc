/*
 * Computes SHA-256 through OpenSSL, either in one call or piece by piece. An Sha256 object owns
 * one EVP context, set up in the constructor, fed by update, read by finish and freed in the
 * destructor. A failing OpenSSL call is handed to fatal, not returned to the caller.
 */
#include "base/sha256.h"

#include <openssl/evp.h>

#include "base/fatal.h"
#include "base/hex.h"

namespace zorvel::base {
namespace {

EVP_MD_CTX* as_ctx(void* p) { return static_cast<EVP_MD_CTX*>(p); }

void init(EVP_MD_CTX* ctx) {
  if (EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) fatal("SHA-256 initialisation failed");
}

}  // namespace

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
  if (ctx_ == nullptr) fatal("SHA-256 context allocation failed");
  init(as_ctx(ctx_));
}

Sha256::~Sha256() { EVP_MD_CTX_free(as_ctx(ctx_)); }

void Sha256::update(std::string_view bytes) {
  if (bytes.empty()) return;
  if (EVP_DigestUpdate(as_ctx(ctx_), bytes.data(), bytes.size()) != 1) fatal("SHA-256 update failed");
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(as_ctx(ctx_), digest.data(), &len) != 1 || len != digest.size()) {
    fatal("SHA-256 finish failed");
  }
  // OpenSSL accepts no more data into a finished context until it is initialised again; this makes
  // the object ready for the next message.
  init(as_ctx(ctx_));
  return digest;
}

std::string Sha256::finish_hex() { return hex_lower(finish()); }

Sha256Digest sha256(std::string_view bytes) {
  Sha256Digest digest{};
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_sha256(), nullptr) != 1) {
    fatal("SHA-256 digest failed");
  }
  return digest;
}

std::string sha256_hex(std::string_view bytes) { return hex_lower(sha256(bytes)); }

}  // namespace zorvel::base
