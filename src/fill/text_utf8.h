#pragma once
// Unicode helpers of the native guard: code points of UTF-8 text, white space and lower-casing.
#include <cstddef>
#include <string>
#include <string_view>

namespace zorvel::fill {

// The code point at `i` of UTF-8 `text`, moving `i` past it; an invalid byte gives U+FFFD and
// moves one byte.
char32_t next_code_point(std::string_view text, size_t& i);

// Unicode scalar values in `text` (each invalid byte counts as one).
size_t count_code_points(std::string_view text);

// Unicode White_Space.
bool is_unicode_space(char32_t c);

// Runs of white space become one blank, leading and trailing white space goes, and letters are
// lower-cased (Unicode simple case mapping).
std::string collapse_and_lower(std::string_view text);

// `text` without white space at either end.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace zorvel::fill
