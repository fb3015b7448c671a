#pragma once
// Standard base64 (RFC 4648 section 4): alphabet A-Z a-z 0-9 + /, padded with '='.
#include <string>
#include <string_view>

#include "base/result.h"

namespace zorvel::base {

std::string base64_encode(std::string_view bytes);

// Strict decode: the length is a multiple of four, only alphabet characters, '=' only as one or two
// final padding characters, and the unused bits before the padding are zero. Whitespace, line
// breaks, the URL-safe alphabet and missing padding are errors.
Result<std::string> base64_decode(std::string_view text);

// As base64_decode, but the unused bits of the last data character before the padding are ignored
// ("QR==" decodes like "QQ=="), as some encoders leave them set.
Result<std::string> base64_decode_ignoring_pad_bits(std::string_view text);

}  // namespace zorvel::base
