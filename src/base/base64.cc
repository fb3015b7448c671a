/*
 * Turns bytes into padded base64 text and back, three bytes to four characters at a time through a
 * 24-bit value. Encoding picks digits from the alphabet; decoding uses a reverse table built from
 * that same alphabet at compile time. Both public decoders share one routine and differ only in
 * whether leftover bits before the padding must be zero.
 */
#include "base/base64.h"

#include <array>

namespace zorvel::base {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet, '=' included, keep -1, which is how the decoder recognises
// them.
constexpr std::array<int8_t, 256> make_decode_table() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr auto kDecode = make_decode_table();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  const auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = b(i) << 16 | b(i + 1) << 8 | b(i + 2);
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  size_t rest = bytes.size() - i;
  // One leftover byte still needs two digits: "A" (0x41) becomes 0x410000, digits 16 and 16, so
  // "QQ==".
  if (rest == 1) {
    uint32_t v = b(i) << 16;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out += "==";
  } else if (rest == 2) {
    uint32_t v = b(i) << 16 | b(i + 1) << 8;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

namespace {

Result<std::string> decode(std::string_view text, bool zero_pad_bits) {
  if (text.size() % 4 != 0) return fail("base64 length is not a multiple of 4");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    // Padding is looked for in the last group only; an '=' anywhere else reaches the table and
    // fails there, as in "A===".
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    uint32_t v = 0;
    for (int k = 0; k < 4 - pad; ++k) {
      int8_t d = kDecode[static_cast<unsigned char>(text[i + k])];
      if (d < 0) return fail("invalid base64 character");
      v |= static_cast<uint32_t>(d) << (18 - 6 * k);
    }
    out.push_back(static_cast<char>(v >> 16));
    if (pad == 2) {
      // "QR==" gives 0x411000: the byte is 0x41, but the low 16 bits are 0x1000, so the strict
      // decoder refuses it.
      if (zero_pad_bits && (v & 0xffff) != 0) return fail("non-zero bits before base64 padding");
    } else {
      out.push_back(static_cast<char>((v >> 8) & 0xff));
      if (pad == 1) {
        if (zero_pad_bits && (v & 0xff) != 0) return fail("non-zero bits before base64 padding");
      } else {
        out.push_back(static_cast<char>(v & 0xff));
      }
    }
  }
  return out;
}

}  // namespace

Result<std::string> base64_decode(std::string_view text) { return decode(text, true); }
Result<std::string> base64_decode_ignoring_pad_bits(std::string_view text) { return decode(text, false); }

}  // namespace zorvel::base
