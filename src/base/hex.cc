/*
 * Writes each byte as two hexadecimal digits, high half first; the text overload views its
 * characters as bytes and shares that loop.
 */
#include "base/hex.h"

namespace zorvel::base {

std::string hex_lower(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // 0xab gives indexes 10 and 11, so "ab".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xf]);
  }
  return out;
}

std::string hex_lower(std::string_view bytes) {
  return hex_lower(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace zorvel::base
