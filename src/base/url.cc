/*
 * Parses absolute URLs after the URL Standard, rebuilds them in one normal form, and decodes
 * percent escapes and query strings. parse_url takes the scheme off the front, the fragment and
 * query off the end, then the authority, and what is left is the path. Hosts go through
 * parse_host, which chooses between IPv6, IPv4, domain and opaque forms; paths go through
 * parse_path, which resolves dot segments. Each part is encoded with its own character set before
 * href is put together. Failures are returned as text, and the only shared state is the ICU object
 * opened on first use.
 */
#include "base/url.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <vector>

namespace zorvel::base {

// ---- percent-decoding and the query map ----------------------------------------------------------

namespace {

// Returns -1 for a character that is no hex digit. The IPv4 code also uses it for decimal and
// octal and compares the value with the radix.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" to bytes; any other '%' is kept. With `plus_is_blank`, '+' becomes ' ' first.
std::string percent_decode_bytes(std::string_view text, bool plus_is_blank) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must be present, so an escape cut off at the end, such as "%4", stays as it is.
    if (c == '%' && i + 2 < text.size()) {
      int h = hex_value(text[i + 1]);
      int l = hex_value(text[i + 2]);
      if (h >= 0 && l >= 0) {
        out.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        // Decoded bytes are not looked at again: "%2541" becomes "%41" and not "A", and "%2B"
        // stays a plus sign even when '+' stands for a blank.
        continue;
      }
    }
    out.push_back(plus_is_blank && c == '+' ? ' ' : c);
  }
  return out;
}

}  // namespace

// UTF-8 is repaired only after all bytes are decoded, because one character may be spread over
// several escapes: "%C3%A9" is one letter, while either half alone is invalid.
std::string percent_decode(std::string_view text) { return utf8_lossy(percent_decode_bytes(text, false)); }

// The pointer aims into `query` and is valid only while that entry exists. Null means the name is
// absent, which differs from a present but empty value.
const std::string* query_param(const QueryMap& query, const std::string& name) {
  auto it = query.find(name);
  return it == query.end() ? nullptr : &it->second;
}

// Splits at '&' and at the first '=' before decoding, so an escaped "%26" or "%3D" stays part of
// its name or value. "a=1&&b&a=2" gives a = "2" and b = "": empty pieces are skipped, a name
// without '=' gets an empty value, and the last of several equal names wins.
QueryMap parse_query_map(std::string_view query) {
  QueryMap map;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (piece.empty()) continue;
    size_t eq = piece.find('=');
    std::string_view name = piece.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
    map.insert_or_assign(utf8_lossy(percent_decode_bytes(name, true)), utf8_lossy(percent_decode_bytes(value, true)));
  }
  return map;
}

// ---- URL parsing ---------------------------------------------------------------------------------

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_lower(c);
  return out;
}

// The scheme's default port; -1 for special schemes without one (file); -2 for non-special ones.
int special_default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  if (scheme == "file") return -1;
  return -2;
}

// Each URL part has its own delimiters, so each has its own set of characters to escape. No set
// contains '%', so escapes already in the text are kept and not encoded twice.
enum class EncodeSet { C0, Fragment, Query, SpecialQuery, Path, Userinfo };

bool in_encode_set(unsigned char c, EncodeSet set) {
  // Controls, DEL and every byte of a non-ASCII character are escaped in all sets; the switch only
  // decides about printable ASCII.
  if (c < 0x20 || c > 0x7e) return true;
  switch (set) {
    case EncodeSet::C0: return false;
    case EncodeSet::Fragment: return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Query: return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::SpecialQuery: return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
    case EncodeSet::Path:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' || c == '{' || c == '}';
    case EncodeSet::Userinfo:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' || c == '{' || c == '}' ||
             c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') || c == '|';
  }
  return false;
}

void percent_encode_into(std::string& out, std::string_view s, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Works on bytes, so a character of two UTF-8 bytes becomes two escapes. The unsigned type keeps
  // the table index in range for bytes from 0x80 up.
  for (unsigned char c : s) {
    if (in_encode_set(c, set)) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xf]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
}

// ---- hosts ----

bool forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|': return true;
    default: return false;
  }
}

bool forbidden_domain_code_point(unsigned char c) {
  // A '%' is allowed in an opaque host, which keeps its escapes. A domain has been decoded by now,
  // so one that is left came from a broken or doubled escape.
  return forbidden_host_code_point(c) || c < 0x20 || c == '%' || c == 0x7f;
}

// One IPv4 part: decimal, "0x" hex or leading-zero octal.
std::optional<uint64_t> parse_ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    radix = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    radix = 8;
    s.remove_prefix(1);
  }
  // A bare "0x" counts as zero. A single "0" does not get here: it is too short for either prefix
  // and is read as decimal.
  if (s.empty()) return 0;
  uint64_t v = 0;
  for (char c : s) {
    int d = hex_value(c);
    if (d < 0 || d >= radix) return std::nullopt;
    v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    // The cap is just below 2^40, so the next multiplication by at most 16 cannot overflow 64
    // bits, while the value stays above every limit that parse_ipv4 sets.
    if (v > 0xffffffffull * 256) v = 0xffffffffull * 256;  // saturate: already too large
  }
  return v;
}

// The result has at least one element, even for empty input, so callers may use back() unchecked.
// A trailing separator gives an empty last element. The views point into `s`.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t i = s.find(sep, start);
    parts.push_back(s.substr(start, i == std::string_view::npos ? std::string_view::npos : i - start));
    if (i == std::string_view::npos) break;
    start = i + 1;
  }
  return parts;
}

// Decides from the last label alone whether a host must be an IPv4 address; one trailing dot is
// ignored. "foo.0x" qualifies too, so it goes to parse_ipv4 and fails there instead of passing as
// a domain.
bool ends_in_a_number(std::string_view host) {
  auto parts = split(host, '.');
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_digit(c);
    if (all_digits) return true;
  }
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
    for (char c : last.substr(2)) {
      if (hex_value(c) < 0) return false;
    }
    return true;
  }
  return false;
}

// Accepts one to four parts, where the last one fills all the bytes that the others leave. "127.1"
// has the parts 127 and 1, and 1 + (127 << 24) reads as 127.0.0.1. The result is always written
// with four decimal parts.
Result<std::string> parse_ipv4(std::string_view host) {
  auto parts = split(host, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return fail("bad IPv4 address");
  std::vector<uint64_t> numbers;
  for (auto p : parts) {
    auto n = parse_ipv4_number(p);
    if (!n) return fail("bad IPv4 address");
    numbers.push_back(*n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return fail("bad IPv4 address");
  }
  // The last of n parts covers 5 - n bytes: four parts leave a limit of 256, a single part one of
  // 2^32.
  uint64_t limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return fail("bad IPv4 address");
  uint64_t v = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) v += numbers[i] << (8 * (3 - i));
  return std::to_string((v >> 24) & 255) + "." + std::to_string((v >> 16) & 255) + "." +
         std::to_string((v >> 8) & 255) + "." + std::to_string(v & 255);
}

// Reads up to eight 16-bit pieces into addr and writes them back in shortest form, in brackets.
// `piece` is the index of the next piece to fill; `compress` is the index just after the "::", or
// -1 when there was none.
Result<std::string> parse_ipv6(std::string_view in) {
  std::array<uint16_t, 8> addr{};
  int piece = 0;
  int compress = -1;
  size_t p = 0;
  // Reading past the end gives -1, so the lookahead below needs no bounds checks. The cast to
  // unsigned char keeps a 0xFF byte from looking like that end mark.
  const auto at = [&](size_t i) -> int { return i < in.size() ? static_cast<unsigned char>(in[i]) : -1; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return fail("bad IPv6 address");
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8) return fail("bad IPv6 address");
    if (at(p) == ':') {
      // A second "::" would leave it open how many zeros each one stands for.
      if (compress != -1) return fail("bad IPv6 address");
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && at(p) != -1 && hex_value(static_cast<char>(at(p))) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return fail("bad IPv6 address");
      // The digits just read as hex belong to a dotted IPv4 tail, so the position goes back to
      // read them again as decimal.
      p -= static_cast<size_t>(length);
      // The tail fills two pieces and can therefore start at index 6 at the latest.
      if (piece > 6) return fail("bad IPv6 address");
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return fail("bad IPv6 address");
          }
        }
        if (at(p) == -1 || !is_digit(static_cast<char>(at(p)))) return fail("bad IPv6 address");
        while (at(p) != -1 && is_digit(static_cast<char>(at(p)))) {
          int number = at(p) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            // Leading zeros such as "01" are refused here, unlike in a plain IPv4 host, where they
            // mean octal.
            return fail("bad IPv6 address");
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return fail("bad IPv6 address");
          ++p;
        }
        // Two decimal numbers share one piece: "1.2" gives 0x0102. The index moves on after the
        // second and the fourth number.
        addr[piece] = static_cast<uint16_t>(addr[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return fail("bad IPv6 address");
      break;
    } else if (at(p) == ':') {
      ++p;
      // A single ':' at the end is an error. For "1::" the second colon is still ahead at this
      // point, so the check passes.
      if (at(p) == -1) return fail("bad IPv6 address");
    } else if (at(p) != -1) {
      return fail("bad IPv6 address");
    }
    addr[piece] = static_cast<uint16_t>(value);
    ++piece;
  }
  if (compress != -1) {
    // Moves the pieces read after "::" to the end and leaves zeros in the gap. For "1::2" the
    // values sit at indexes 0 and 2 with compress 2, so there is one swap, between indexes 7 and
    // 2.
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(addr[piece], addr[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return fail("bad IPv6 address");
  }
  // Serialise: the first longest run of two or more zero pieces becomes "::".
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    if (addr[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && addr[j] == 0) ++j;
    // best_len starts at 1, so a lone zero piece is written as "0". The strict comparison keeps
    // the earlier of two equally long runs.
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && addr[i] == 0) continue;
    ignore0 = false;
    if (i == best) {
      // The piece before the run has already written its own ':', so one more completes the "::";
      // only a run at the very start needs both.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    std::string h;
    uint16_t v = addr[i];
    do {
      h.insert(h.begin(), kHex[v & 0xf]);
      v >>= 4;
    } while (v != 0);
    out += h;
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

// The UTS #46 processing of domain to ASCII, with the options the URL Standard gives (and the
// engine's own URL parser passes to the same ICU call): non-transitional (ß and ς kept and
// punycoded), CheckBidi and CheckJoiners on, UseSTD3ASCIIRules off ("_" stays), and CheckHyphens
// and VerifyDnsLength off, so the errors those two would add are not failures.
constexpr uint32_t kUts46Options =
    UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE;
constexpr uint32_t kUts46ErrorsNoFailure = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                           UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                           UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

const UIDNA* uts46() {
  // Opened once, at the first host that needs it, and kept for the life of the process. A failed
  // opening is remembered as null, so later hosts that need the mapping fail as well.
  static const UIDNA* const idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* made = uidna_openUTS46(kUts46Options, &status);
    return U_SUCCESS(status) ? made : nullptr;
  }();
  return idna;
}

// Whether a label of `domain` (split at '.') begins with "xn--" in any letter case.
bool has_ace_label(std::string_view domain) {
  for (auto label : split(domain, '.')) {
    if (label.size() >= 4 && lower(label.substr(0, 4)) == "xn--") return true;
  }
  return false;
}

// Domain to ASCII as the URL Standard defines it. An ASCII domain without "xn--" labels is only
// lower-cased (what UTS #46 would do to it); any other goes through UTS #46: mapped (case folded,
// NFKC, ignored code points such as the soft hyphen and zero-width joiners dropped, 。 ． ｡ read as
// '.'), normalised, split into labels, checked (punycode labels must decode, bidi and joiner rules
// hold) and punycoded label by label.
Result<std::string> domain_to_ascii(std::string_view domain) {
  bool ascii = true;
  for (unsigned char c : domain) ascii = ascii && c < 0x80;
  // The shortcut must not take "xn--" labels: they are plain ASCII, yet their punycode still has
  // to be decoded and checked.
  if (ascii && !has_ace_label(domain)) return lower(domain);
  const UIDNA* idna = uts46();
  if (!idna) return fail("no IDNA mapping available");
  std::string out(std::max<size_t>(domain.size() * 4, 64), '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t n = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                             static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      // On overflow ICU returns the length it needs, so the second attempt has room for the whole
      // result.
      out.assign(static_cast<size_t>(n) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status)) return fail("host cannot be mapped");
    // ICU reports broken IDNA rules in info.errors while status still says success, so both must
    // be checked.
    if ((info.errors & ~kUts46ErrorsNoFailure) != 0) return fail("host fails the IDNA rules");
    out.resize(static_cast<size_t>(n));
    return out;
  }
  return fail("host cannot be mapped");
}

// Brackets mean IPv6 for every scheme. Other hosts of non-special schemes stay opaque: only
// checked and escaped, neither lower-cased nor read as IPv4. Hosts of special schemes are decoded,
// mapped to ASCII, checked and then tested for IPv4, in that order: "%3127.1" first becomes
// "127.1" and then 127.0.0.1.
Result<std::string> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return fail("bad IPv6 address");
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  if (!special) {
    for (unsigned char c : input) {
      if (forbidden_host_code_point(c)) return fail("forbidden character in host");
    }
    std::string out;
    percent_encode_into(out, input, EncodeSet::C0);
    return out;
  }
  std::string decoded = utf8_lossy(percent_decode_bytes(input, false));
  auto ascii = domain_to_ascii(decoded);
  if (!ascii) return ascii;
  if (ascii->empty()) return fail("empty host");
  // The check has to follow decoding and mapping, since both can bring in delimiters: "a%2Fb"
  // turns into "a/b" and is refused here.
  for (unsigned char c : *ascii) {
    if (forbidden_domain_code_point(c)) return fail("forbidden character in host");
  }
  if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

// ---- paths ----

bool is_single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }

bool is_double_dot(std::string_view s) {
  // Dots may be written as "%2e" in either letter case; without this, an escaped ".." would be
  // kept as an ordinary segment.
  std::string l = lower(s);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// A hierarchical path from its raw text (starting after the authority, or after "scheme:").
std::string parse_path(std::string_view raw, bool special) {
  std::vector<std::string> segments;
  // Only one separator is dropped, because the output puts a '/' before each segment. Further ones
  // count as empty segments, so "//x" stays "//x".
  if (!raw.empty() && (raw.front() == '/' || (special && raw.front() == '\\'))) raw.remove_prefix(1);
  size_t start = 0;
  while (true) {
    size_t end = start;
    while (end < raw.size() && !(raw[end] == '/' || (special && raw[end] == '\\'))) ++end;
    std::string_view seg = raw.substr(start, end - start);
    bool last = end >= raw.size();
    if (is_double_dot(seg)) {
      // A ".." at the root has nothing to remove and is ignored, so a path cannot climb above its
      // start: "/../a" becomes "/a".
      if (!segments.empty()) segments.pop_back();
      // A dot segment at the end leaves an empty segment, which keeps the trailing slash:
      // "/a/b/.." becomes "/a/" and "/a/." becomes "/a/" too.
      if (last) segments.emplace_back();
    } else if (is_single_dot(seg)) {
      if (last) segments.emplace_back();
    } else {
      std::string enc;
      percent_encode_into(enc, seg, EncodeSet::Path);
      segments.push_back(std::move(enc));
    }
    if (last) break;
    start = end + 1;
  }
  std::string out;
  for (const auto& s : segments) {
    out.push_back('/');
    out += s;
  }
  return out;
}

bool is_slash(char c, bool special) { return c == '/' || (special && c == '\\'); }

}  // namespace

Result<Url> parse_url(std::string_view text) {
  // Leading and trailing C0 controls and blanks go; tabs and newlines inside are removed.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string clean;
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') clean.push_back(c);
  }
  // Repairing UTF-8 before the split means that every part encoded below comes from well-formed
  // text.
  clean = utf8_lossy(clean);
  std::string_view in = clean;
  if (in.empty()) return fail("empty URL");

  // Scheme.
  if (!is_alpha(in.front())) return fail("relative URL without a base");
  size_t colon = 0;
  while (colon < in.size() &&
         (is_alpha(in[colon]) || is_digit(in[colon]) || in[colon] == '+' || in[colon] == '-' || in[colon] == '.')) {
    ++colon;
  }
  if (colon >= in.size() || in[colon] != ':') return fail("relative URL without a base");
  Url url;
  url.scheme = lower(in.substr(0, colon));
  std::string_view rest = in.substr(colon + 1);
  const int default_port = special_default_port(url.scheme);
  const bool special = default_port != -2;

  // Fragment and query come off the end first; neither ends anything else.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    std::string frag;
    percent_encode_into(frag, rest.substr(hash + 1), EncodeSet::Fragment);
    url.fragment = std::move(frag);
    rest = rest.substr(0, hash);
  }
  // Optional, so that "p?" with an empty query stays apart from "p" without one; the first keeps
  // its '?' in href.
  std::optional<std::string_view> raw_query;
  if (size_t q = rest.find('?'); q != std::string_view::npos) {
    raw_query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }

  std::string userinfo;
  bool has_authority = false;
  if (special && url.scheme != "file") {
    while (!rest.empty() && is_slash(rest.front(), true)) rest.remove_prefix(1);
    has_authority = true;
  } else if (url.scheme == "file") {
    if (rest.size() >= 2 && is_slash(rest[0], true) && is_slash(rest[1], true)) {
      rest.remove_prefix(2);
      has_authority = true;
    } else {
      url.host = "";
    }
  } else if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
    rest.remove_prefix(2);
    has_authority = true;
  }

  if (has_authority) {
    size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end], special)) ++end;
    std::string_view authority = rest.substr(0, end);
    rest = rest.substr(end);
    // The last '@' ends the credentials. Earlier ones belong to them and are escaped: "u@v@h"
    // gives user "u%40v" and host "h".
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
      if (url.scheme == "file") return fail("credentials in a file URL");
      std::string_view info = authority.substr(0, at);
      authority = authority.substr(at + 1);
      size_t c = info.find(':');
      std::string user, pass;
      percent_encode_into(user, info.substr(0, c), EncodeSet::Userinfo);
      if (c != std::string_view::npos) percent_encode_into(pass, info.substr(c + 1), EncodeSet::Userinfo);
      // Empty credentials, as in "@h" or ":@h", vanish. Others go into href only and are stored in
      // no other field here.
      if (!user.empty() || !pass.empty()) {
        userinfo = user;
        if (!pass.empty()) userinfo += ":" + pass;
        userinfo += "@";
      }
    }
    // The port follows the last ':' outside brackets.
    std::string_view host_text = authority;
    std::optional<std::string_view> port_text;
    size_t bracket_end = authority.rfind(']');
    size_t pc = authority.rfind(':');
    // The colons of an IPv6 address are no port separators: "[::1]" has no port, while in
    // "[::1]:81" the last colon comes after the bracket.
    if (pc != std::string_view::npos && (bracket_end == std::string_view::npos || pc > bracket_end)) {
      host_text = authority.substr(0, pc);
      port_text = authority.substr(pc + 1);
    }
    if (url.scheme == "file") {
      if (port_text) return fail("port in a file URL");
      if (host_text.empty()) {
        url.host = "";
      } else {
        auto h = parse_host(host_text, true);
        if (!h) return std::unexpected(h.error());
        // "localhost" and an empty host mean the same for files, so both get one form.
        url.host = *h == "localhost" ? "" : *h;
      }
    } else {
      if (host_text.empty()) {
        if (special) return fail("empty host");
        // A non-special URL may have an empty host, but not together with credentials or a port.
        if (!userinfo.empty() || (port_text && !port_text->empty())) return fail("empty host");
        url.host = "";
      } else {
        auto h = parse_host(host_text, special);
        if (!h) return std::unexpected(h.error());
        url.host = std::move(*h);
      }
      if (port_text && !port_text->empty()) {
        uint32_t port = 0;
        for (char c : *port_text) {
          if (!is_digit(c)) return fail("bad port");
          port = port * 10 + static_cast<uint32_t>(c - '0');
          // Checking after each digit keeps the number small, so a long run of digits cannot
          // overflow it.
          if (port > 65535) return fail("bad port");
        }
        // A default port is dropped, so an https URL with ":443" and one without it get the same
        // href. For non-special schemes default_port is -2, which no port equals, so theirs is
        // always kept.
        if (static_cast<int>(port) != default_port) url.port = static_cast<uint16_t>(port);
      }
    }
  }

  // Path.
  if (special) {
    // Special URLs always get a path: parse_path turns empty text into "/".
    url.path = parse_path(rest, true);
  } else if (has_authority || (!rest.empty() && rest.front() == '/')) {
    url.path = rest.empty() ? "" : parse_path(rest, false);
  } else {
    percent_encode_into(url.path, rest, EncodeSet::C0);  // opaque path
  }

  if (raw_query) {
    std::string q;
    percent_encode_into(q, *raw_query, special ? EncodeSet::SpecialQuery : EncodeSet::Query);
    url.query = std::move(q);
  }

  // Serialisation. Ports are appended, never joined as `":" + std::to_string(port)`: g++ 12's
  // optimiser reports a false -Wrestrict on that form, which fails the optimised builds.
  std::string href = url.scheme + ":";
  if (url.host) {
    href += "//" + userinfo + *url.host;
    if (url.port) href.append(":").append(std::to_string(*url.port));
  } else if (url.path.size() >= 2 && url.path[0] == '/' && url.path[1] == '/') {
    // Without a host, a path starting with "//" would be read as an authority the next time.
    // "x:/..//b" has the path "//b" and is written as "x:/.//b".
    href += "/.";
  }
  href += url.path;
  if (url.query) href += "?" + *url.query;
  if (url.fragment) href += "#" + *url.fragment;
  url.href = std::move(href);
  return url;
}

// File URLs and non-special schemes give "null" even when they have a host. Unrelated URLs share
// that text, so two equal "null" results do not show a common origin.
std::string Url::origin() const {
  if (!host) return "null";
  if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp") {
    std::string out = scheme + "://" + *host;
    if (port) out.append(":").append(std::to_string(*port));
    return out;
  }
  return "null";
}

std::string Url::origin_and_path() const {
  // A data URL carries its whole content in the path: only its scheme is shown.
  if (scheme == "data") return "data:";
  // Built from the separate fields and not from href, which leaves out credentials, query and
  // fragment.
  std::string out = scheme + ":";
  if (host) {
    out += "//" + *host;
    if (port) out.append(":").append(std::to_string(*port));
  }
  return out + path;
}

}  // namespace zorvel::base
