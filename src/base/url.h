#pragma once
// URL parsing after the URL Standard, for what the client uses: absolute URLs, special schemes
// (http, https, ws, wss, ftp, file) with host, port and path, and opaque ones (data:, mailto:,
// about:blank, custom schemes). Plus the form-urlencoded query map and percent-decoding of hooks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"
#include "base/utf8.h"  // the replacement of ill-formed UTF-8 that the readers below apply

namespace zorvel::base {

struct Url {
  std::string scheme;                   // lower-case, without ':'
  std::optional<std::string> host;      // lower-case for special schemes; none for opaque URLs
  std::optional<uint16_t> port;         // none when absent or the scheme's default
  std::string path;                     // as serialised: "/a/b" for special schemes, opaque text otherwise
  std::optional<std::string> query;     // without '?'; none when absent, "" when "?" alone
  std::optional<std::string> fragment;  // without '#'
  std::string href;                     // the whole serialised URL

  // "scheme://host[:port]" for http, https, ws, wss, ftp; "null" for everything else.
  std::string origin() const;
  // For log lines: origin and path only (no query, no fragment, no user info).
  std::string origin_and_path() const;
  bool is_web() const { return scheme == "http" || scheme == "https"; }
};

// Parses an absolute URL. Leading and trailing C0 controls and blanks are stripped, tabs and newlines
// removed, "\" counts as "/" in special schemes, default ports dropped and dot segments resolved.
// The host of a special URL is read as the engine reads it: percent-decoded, then mapped to ASCII by
// UTS #46 (lower-cased, NFKC, ignored code points dropped, 。 and the other full stops read as '.',
// non-ASCII labels punycoded) before the IPv4 test, so full-width digits make an IPv4 address. A
// relative reference, a bad host or port, or an empty text is an error.
Result<Url> parse_url(std::string_view text);

// application/x-www-form-urlencoded: pieces split at '&' (empty ones skipped), name and value split
// at the first '=', '+' is a blank, percent escapes decoded, invalid UTF-8 replaced by U+FFFD.
// The last of repeated names wins.
using QueryMap = std::unordered_map<std::string, std::string>;
QueryMap parse_query_map(std::string_view query);
// The value of `name`, or nullptr when the query has none; valid while the map is.
const std::string* query_param(const QueryMap& query, const std::string& name);

// Percent-decoding of hook fragments: "%XX" with two hex digits gives that byte; any other '%' stays;
// '+' stays '+'. Invalid UTF-8 in the result is replaced by U+FFFD.
std::string percent_decode(std::string_view text);

}  // namespace zorvel::base
