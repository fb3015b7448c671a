#pragma once
// UTF-8: the one decoder that every reader of text in the client goes through, its encoder, and the
// set of code points that a log line never carries as they are.
//
// Well-formed means what the Unicode Standard and the Encoding Standard mean: no overlong form, no
// surrogate, nothing above U+10FFFF. Readers differ only in what they do with the bytes that are not
// well-formed (replace them, count them, keep them), never in what they decode.
#include <cstddef>
#include <string>
#include <string_view>

namespace zorvel::base {

// One decoding step at the start of `bytes`.
struct Utf8Step {
  char32_t cp = 0xFFFD;  // the code point; U+FFFD when the bytes start no well-formed sequence
  size_t length = 0;     // bytes of the well-formed sequence; 0 when there is none (or `bytes` is empty)
  // When ill-formed: the maximal subpart (at least one byte) that one U+FFFD stands for under the
  // Encoding Standard's decoder.
  size_t maximal = 1;
  bool well_formed() const { return length != 0; }
};
Utf8Step decode_utf8(std::string_view bytes);

// The code point at `i` of `text`, moving `i` past it; a byte that starts no well-formed sequence
// gives U+FFFD and moves one byte.
char32_t next_code_point(std::string_view text, size_t& i);
// Code points of `text`, each byte that starts no well-formed sequence counting as one.
size_t count_code_points(std::string_view text);
// The first `n` code points of `text` (bytes that start no well-formed sequence count as one each).
std::string first_chars(std::string_view text, size_t n);

// Appends `cp` (a Unicode scalar value) in UTF-8.
void append_utf8(std::string& out, char32_t cp);

bool is_valid_utf8(std::string_view bytes);
// Replaces every ill-formed sequence with U+FFFD (maximal subparts, as the Encoding Standard).
std::string utf8_lossy(std::string_view bytes);

// The code points that a terminal or log viewer would act on rather than show, so that log lines write
// them as escapes: C0 controls and DEL, C1 controls, the bidirectional controls and marks (U+061C,
// U+200E, U+200F, U+202A-U+202E, U+2066-U+2069) and the line and paragraph separators.
bool is_log_escaped(char32_t cp);

}  // namespace zorvel::base
