#pragma once
// Unicode helpers of the native guard: white space and lower-casing, on the code points that
// base/utf8.h decodes.
#include <cstddef>
#include <string>
#include <string_view>

namespace zorvel::fill {

// Unicode White_Space.
bool is_unicode_space(char32_t c);

// Runs of white space become one blank, leading and trailing white space goes, and letters are
// lower-cased (Unicode simple case mapping).
std::string collapse_and_lower(std::string_view text);

// `text` without white space at either end.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace zorvel::fill
