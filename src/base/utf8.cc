/*
 * Decodes UTF-8 one step at a time: the readers here loop over decode_utf8 and differ in how far
 * they move past bad bytes. next_code_point, and with it counting and cutting, moves one byte,
 * while utf8_lossy moves past the whole maximal subpart. For the bytes E2 82 41, count_code_points
 * gives 3, but utf8_lossy writes one U+FFFD and "A".
 */
#include "base/utf8.h"

namespace zorvel::base {

Utf8Step decode_utf8(std::string_view s) {
  Utf8Step step;
  if (s.empty()) return step;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c < 0x80) return {c, 1, 1};
  size_t need;
  char32_t cp;
  // The second byte's range is narrower after some lead bytes: that is what rules out overlong forms,
  // surrogates and code points above U+10FFFF.
  unsigned char lo = 0x80, hi = 0xbf;
  // C0 and C1 could only start overlong forms, so they fall through to the ill-formed case, as do
  // stray continuation bytes.
  if (c >= 0xc2 && c <= 0xdf) {
    need = 1, cp = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    need = 2, cp = c & 0x0f;
    if (c == 0xe0) lo = 0xa0;
    if (c == 0xed) hi = 0x9f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    need = 3, cp = c & 0x07;
    if (c == 0xf0) lo = 0x90;
    if (c == 0xf4) hi = 0x8f;
  } else {
    return step;
  }
  for (size_t i = 1; i <= need; ++i) {
    if (i >= s.size()) return step;
    const unsigned char x = b(i);
    if (x < lo || x > hi) return step;
    // The narrowed range holds for the second byte only.
    lo = 0x80;
    hi = 0xbf;
    // For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (x & 0x3f);
    // Counts just the bytes that fitted, so a failure at the next one leaves the subpart's length.
    step.maximal = i + 1;
  }
  return {cp, need + 1, need + 1};
}

char32_t next_code_point(std::string_view text, size_t& i) {
  const Utf8Step step = decode_utf8(text.substr(i));
  // At the end of the text this would still move i by one, so callers test i against the size
  // first.
  i += step.well_formed() ? step.length : 1;
  return step.cp;
}

size_t count_code_points(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++n) next_code_point(text, i);
  return n;
}

std::string first_chars(std::string_view text, size_t n) {
  size_t i = 0;
  for (size_t count = 0; i < text.size() && count < n; ++count) next_code_point(text, i);
  return std::string(text.substr(0, i));
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const Utf8Step step = decode_utf8(bytes);
    if (!step.well_formed()) return false;
    bytes.remove_prefix(step.length);
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Step step = decode_utf8(bytes);
    if (!step.well_formed()) {
      out += "\xEF\xBF\xBD";
      // At least 1 for an ill-formed start, so the loop ends.
      bytes.remove_prefix(step.maximal);
    } else {
      out.append(bytes.substr(0, step.length));
      bytes.remove_prefix(step.length);
    }
  }
  return out;
}

bool is_log_escaped(char32_t cp) {
  return cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp <= 0x9f) || cp == 0x061c || cp == 0x200e || cp == 0x200f ||
         (cp >= 0x2028 && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace zorvel::base
