#pragma once
// The client's JSON conventions over nlohmann::json:
// - objects keep their members in ascending byte order of the keys (nlohmann::json's std::map);
// - integers and fractions stay apart: 1 reads and writes as 1, 1.0 as 1.0; the whole unsigned
//   64-bit range is kept (18446744073709551615 round-trips);
// - files meant for people (profile, settings, attachment index) are pretty with a two-space
//   indent; everything else is compact;
// - reading is strict (one value, nothing after it, no comments, valid UTF-8) and bounded in depth,
//   so a hostile text is an error, never a crash.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/result.h"

namespace zorvel::base {

using Json = nlohmann::json;

// Deepest nesting of arrays and objects that parse_json accepts ("[]" has depth 1).
inline constexpr int kJsonMaxDepth = 128;

// Strict parse of one JSON text. Errors: syntax, invalid UTF-8, trailing content, too deep.
Result<Json> parse_json(std::string_view text, int max_depth = kJsonMaxDepth);

// Compact text ("{"a":1,"b":[true,null]}"). Invalid UTF-8 in strings is written as U+FFFD.
std::string to_compact(const Json& value);

// Pretty text with a two-space indent, without a trailing newline.
std::string to_pretty(const Json& value);

// Compact text for embedding in a script callback: as to_compact, with U+2028 and U+2029 written as
// the escapes \u2028 and \u2029 (older script engines end a string literal at them).
std::string to_script_json(const Json& value);

// Replaces raw U+2028 / U+2029 in JSON text by their six-character escapes.
std::string escape_line_separators(std::string_view json_text);

// JSON-pointer lookup (RFC 6901): the value at `pointer`, or null when the pointer is malformed or
// names nothing.
const Json* json_at(const Json& value, std::string_view pointer);

}  // namespace zorvel::base
