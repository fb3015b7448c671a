/*
 * Normalises and trims UTF-8 text one decoded code point at a time, so multi-byte blanks such as
 * U+3000 count as white space too.
 */
#include "fill/text_utf8.h"

#include <locale.h>
#include <wctype.h>

#include "base/utf8.h"

namespace zorvel::fill {

namespace {

// glibc's case tables of the C.UTF-8 locale, whatever locale the process runs in.
locale_t utf8_locale() {
  // Created once, on the first call, and kept for the life of the process; the initialisation is
  // thread-safe, which the native-input workers need.
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return loc;
}

char32_t to_lower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  locale_t loc = utf8_locale();
  // Without the locale, non-ASCII letters stay as they are.
  return loc ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc)) : c;
}

}  // namespace

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string collapse_and_lower(std::string_view text) {
  std::string out;
  bool pending_blank = false;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = base::next_code_point(text, i);
    if (is_unicode_space(c)) {
      // Held back until a visible character follows, so edge blanks are never written: "  A \tB "
      // gives "a b".
      pending_blank = !out.empty();
      continue;
    }
    if (pending_blank) out.push_back(' ');
    pending_blank = false;
    base::append_utf8(out, to_lower(c));
  }
  return out;
}

std::string_view trim_unicode_space(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t i = start;
    if (!is_unicode_space(base::next_code_point(text, i))) break;
    start = i;
  }
  size_t end = start;
  // Only a non-blank moves the end, so inner blanks survive: " a b " gives start 1, end 4.
  for (size_t i = start; i < text.size();) {
    if (!is_unicode_space(base::next_code_point(text, i))) end = i;
  }
  return text.substr(start, end - start);
}

}  // namespace zorvel::fill
