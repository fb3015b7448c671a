#include "base/url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvel::base {
namespace {

struct GoodUrl {
  std::string input;
  std::string href;
  std::string scheme;
  std::optional<std::string> host;
  std::optional<uint16_t> port;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

TEST(ParseUrl, ParsesAndNormalises) {
  const std::vector<GoodUrl> cases = {
      {"https://www.zorveljobs.com/", "https://www.zorveljobs.com/", "https", "www.zorveljobs.com", {}, "/", {}, {}},
      // An explicit default port is dropped; another is kept.
      {"http://h:80/a", "http://h/a", "http", "h", {}, "/a", {}, {}},
      {"https://h:443/a", "https://h/a", "https", "h", {}, "/a", {}, {}},
      {"http://127.0.0.1:38517/x", "http://127.0.0.1:38517/x", "http", "127.0.0.1", 38517, "/x", {}, {}},
      {"https://h:80/", "https://h:80/", "https", "h", 80, "/", {}, {}},
      // Empty port text counts as no port.
      {"http://h:/p", "http://h/p", "http", "h", {}, "/p", {}, {}},
      // Scheme and host are lower-cased, the path is not.
      {"HTTPS://WWW.ZorvelJobs.COM/Path",
       "https://www.zorveljobs.com/Path",
       "https",
       "www.zorveljobs.com",
       {},
       "/Path",
       {},
       {}},
      // No path at all serialises as "/".
      {"https://h", "https://h/", "https", "h", {}, "/", {}, {}},
      // Dot segments, also percent-encoded ones, are resolved and cannot climb above the root.
      {"http://h/a/./b/../c", "http://h/a/c", "http", "h", {}, "/a/c", {}, {}},
      {"http://h/../../x", "http://h/x", "http", "h", {}, "/x", {}, {}},
      {"http://h/a/%2e%2E/b/%2e", "http://h/b/", "http", "h", {}, "/b/", {}, {}},
      {"http://h/a/..", "http://h/", "http", "h", {}, "/", {}, {}},
      // Backslashes are slashes in special schemes, also in the authority's lead.
      {"https:\\\\h\\a\\b", "https://h/a/b", "https", "h", {}, "/a/b", {}, {}},
      {"https:h/a", "https://h/a", "https", "h", {}, "/a", {}, {}},
      // Any number of slashes before a special authority are skipped: the host is "path".
      {"https:///path", "https://path/", "https", "path", {}, "/", {}, {}},
      // Tabs and newlines anywhere are removed; leading and trailing blanks and controls stripped.
      {" \x01https://h/a\tb\n?q\r#f \x1f", "https://h/ab?q#f", "https", "h", {}, "/ab", "q", "f"},
      // Query and fragment: "?" alone is an empty query; "#" inside the fragment stays.
      {"https://h/p?", "https://h/p?", "https", "h", {}, "/p", "", {}},
      {"https://h/p?a=1&b=2#x#y", "https://h/p?a=1&b=2#x#y", "https", "h", {}, "/p", "a=1&b=2", "x#y"},
      // A '?' inside the fragment belongs to the fragment.
      {"https://h/p#a?b", "https://h/p#a?b", "https", "h", {}, "/p", {}, "a?b"},
      // Characters outside the path set are percent-encoded; existing escapes stay as written.
      {"http://h/a b\"<>%41", "http://h/a%20b%22%3C%3E%41", "http", "h", {}, "/a%20b%22%3C%3E%41", {}, {}},
      {"http://h/\xE4\xB8\xAD", "http://h/%E4%B8%AD", "http", "h", {}, "/%E4%B8%AD", {}, {}},
      // The special query set also encodes the apostrophe.
      {"http://h/?a='b c'", "http://h/?a=%27b%20c%27", "http", "h", {}, "/", "a=%27b%20c%27", {}},
      // User info is kept in href but is not part of the host.
      {"https://u:p@h/x", "https://u:p@h/x", "https", "h", {}, "/x", {}, {}},
      // IPv4 in its other spellings, and IPv6 compressed.
      {"http://0x7f.1/", "http://127.0.0.1/", "http", "127.0.0.1", {}, "/", {}, {}},
      {"http://2130706433/", "http://127.0.0.1/", "http", "127.0.0.1", {}, "/", {}, {}},
      {"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/", "http", "[::1]", 8080, "/", {}, {}},
      {"http://[2001:DB8::1:0:0:1]/", "http://[2001:db8::1:0:0:1]/", "http", "[2001:db8::1:0:0:1]", {}, "/", {}, {}},
      // A percent-escaped host is decoded first; a non-ASCII one becomes punycode.
      {"http://%41.com/", "http://a.com/", "http", "a.com", {}, "/", {}, {}},
      {"http://b\xC3\xBC"
       "cher.de/",
       "http://xn--bcher-kva.de/",
       "http",
       "xn--bcher-kva.de",
       {},
       "/",
       {},
       {}},
      {"ws://h:80/s", "ws://h/s", "ws", "h", {}, "/s", {}, {}},
      {"file:///tmp/a", "file:///tmp/a", "file", "", {}, "/tmp/a", {}, {}},
      {"file://localhost/tmp/a", "file:///tmp/a", "file", "", {}, "/tmp/a", {}, {}},
      // Opaque URLs: no host, the path as written (C0 controls encoded), no dot segments.
      {"data:text/html;charset=utf-8,<p>a b</p>",
       "data:text/html;charset=utf-8,<p>a b</p>",
       "data",
       {},
       {},
       "text/html;charset=utf-8,<p>a b</p>",
       {},
       {}},
      {"about:blank", "about:blank", "about", {}, {}, "blank", {}, {}},
      {"mailto:hr@example.com?subject=Hi",
       "mailto:hr@example.com?subject=Hi",
       "mailto",
       {},
       {},
       "hr@example.com",
       "subject=Hi",
       {}},
      {"javascript:alert(1)", "javascript:alert(1)", "javascript", {}, {}, "alert(1)", {}, {}},
      // Custom schemes with an authority keep the host as written (no lower-casing).
      {"zvfont://localhost/ZorvelSansSC.woff2?v=2",
       "zvfont://localhost/ZorvelSansSC.woff2?v=2",
       "zvfont",
       "localhost",
       {},
       "/ZorvelSansSC.woff2",
       "v=2",
       {}},
      {"Custom+x://Host:99/a/../b", "custom+x://Host:99/b", "custom+x", "Host", 99, "/b", {}, {}},
      // A non-special scheme does not treat "\" as a slash.
      {"x:/a\\b", "x:/a\\b", "x", {}, {}, "/a\\b", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto url = parse_url(c.input);
    ASSERT_TRUE(url.has_value()) << url.error();
    EXPECT_EQ(url->href, c.href);
    EXPECT_EQ(url->scheme, c.scheme);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->path, c.path);
    EXPECT_EQ(url->query, c.query);
    EXPECT_EQ(url->fragment, c.fragment);
    // Parsing the serialised form again gives the same URL.
    auto again = parse_url(url->href);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->href, url->href);
  }
}

TEST(ParseUrl, RejectsBadInput) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "empty text"},
      {"  \t\n ", "only blanks: empty after stripping"},
      {"/__desktop_hook__?action=hello", "relative reference, no base to resolve it against"},
      {"www.zorveljobs.com/path", "no scheme"},
      {"1http://h/", "a scheme starts with a letter"},
      {"http://h:65536/", "port above 65535"},
      {"http://h:99999999999999999999/", "port that overflows"},
      {"http://h:8a/", "port with a letter"},
      {"http://h:-1/", "negative port"},
      {"http://", "special scheme without host"},
      {"https://?q", "empty host before the query"},
      {"https://:443/", "only a port, no host"},
      {"http://u@/", "user info and no host"},
      {"http://a b/", "blank in host"},
      {"http://a<b/", "forbidden host character"},
      {"http://a%25b/", "escaped '%' decodes to a forbidden host character"},
      {"http://1.2.3.256/", "IPv4 part above 255"},
      {"http://1.2.3.4.5/", "five IPv4 parts"},
      {"http://0x100000000/", "IPv4 number above 32 bits"},
      {"http://[::1/", "unclosed IPv6 bracket"},
      {"http://[1:2:3:4:5:6:7:8:9]/", "IPv6 with nine pieces"},
      {"http://[::1::]/", "two compressions"},
      {"http://[g::1]/", "IPv6 with a non-hex digit"},
      {"file://h:1/x", "port in a file URL"},
  };
  for (const auto& [input, reason] : cases) {
    EXPECT_FALSE(parse_url(input).has_value()) << reason << ": " << input;
  }
}

// The host of a special URL as the URL Standard reads it (host parser, domain to ASCII, UTS #46 with
// the standard's options), so that an address opens the host the engine would load. The rows come
// from the standard's rules (and, where marked, the cases its own test data uses for them): its test
// files are not at hand here, so the table is written from the rules themselves.
TEST(ParseUrl, HostsAreMappedAsTheUrlStandardSays) {
  const std::vector<std::pair<std::string, std::string>> good = {
      // Full stops other than '.' separate labels: ideographic, full-width and half-width ideographic.
      {"http://example\u3002com/", "example.com"},
      {"http://www.foo\uff0ebar.com/", "www.foo.bar.com"},  // the standard's test data
      {"http://a\uff61b/", "a.b"},
      // Ignored code points are dropped: soft hyphen, zero width space, word joiner, BOM.
      {"http://ex\u00adample.com/", "example.com"},
      {"http://GOO\u200b\u2060\ufeffgoo.com/", "googoo.com"},  // the standard's test data
      // NFKC and case folding: full-width letters, the Kelvin sign, upper-case letters with marks.
      {"http://\uff27\uff4f.com/", "go.com"},  // the standard's test data
      {"http://\u212a.com/", "k.com"},
      {"http://B\u00dcCHER.de/", "xn--bcher-kva.de"},
      // Full-width digits are digits: the host is then an IPv4 address, in any of its spellings.
      {"http://\uff11\uff12\uff17.0.0.1/", "127.0.0.1"},
      {"http://\uff10\uff38\uff43\uff10\uff0e\uff10\uff12\uff15\uff10\uff0e\uff10\uff11/",
       "192.168.0.1"},  // the standard's test data
      // Non-transitional processing: ß stays ß and is punycoded.
      {"https://fa\u00df.ExAmPlE/", "xn--fa-hia.example"},     // the standard's test data
      {"http://\u4f60\u597d\u4f60\u597d/", "xn--6qqa088eba"},  // the standard's test data
      {"http://%E4%B8%AD%E5%9B%BD.cn/", "xn--fiqs8s.cn"},      // percent-decoded first
      // UTS #46 admits symbols that IDNA2008 alone would refuse.
      {"http://\u2603.com/", "xn--n3h.com"},
      // CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength are off: hyphens anywhere, '_', empty labels.
      {"http://-x.b\u00fccher.de/", "-x.xn--bcher-kva.de"},
      {"http://ab--c.\u00fc/", "ab--c.xn--tda"},
      {"http://a_b.\u00fc/", "a_b.xn--tda"},
      {"http://\u00e4..y/", "xn--4ca..y"},
      // A punycode label that decodes to a valid label is kept, lower-cased.
      {"http://XN--BCHER-KVA.de/", "xn--bcher-kva.de"},
      {"http://xn--ls8h.la/", "xn--ls8h.la"},
  };
  for (const auto& [input, host] : good) {
    SCOPED_TRACE(input);
    auto url = parse_url(input);
    ASSERT_TRUE(url.has_value()) << url.error();
    EXPECT_EQ(url->host, host);
    EXPECT_EQ(url->origin(), url->scheme + "://" + host);
    auto again = parse_url(url->href);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->href, url->href);
  }
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"http://a.b.c.xn--pokxncvks/", "a punycode label that does not decode (the standard's test data)"},
      {"http://10.0.0.xn--pokxncvks/", "the same after an IPv4-looking start (the standard's test data)"},
      {"http://xn--a.com/", "a punycode label that decodes to an ASCII-only label"},
      {"http://\uff05\uff14\uff11.com/", "full-width % maps to '%', a forbidden domain code point (test data)"},
      {"http://%ef%bc%85%ef%bc%94%ef%bc%91.com/", "the same, percent-encoded (the standard's test data)"},
      {"http://\ufdd0zyx.com/", "a noncharacter is disallowed (the standard's test data)"},
      {"http://%ef%b7%90zyx.com/", "the same, percent-encoded (the standard's test data)"},
      {"http://a%FF.com/", "a byte that is no UTF-8 decodes to U+FFFD, which is disallowed"},
      {"http://a\u200db.com/", "a zero width joiner outside a joining context (CheckJoiners)"},
      {"http://\u0308a.com/", "a label that starts with a combining mark"},
      {"http://\u00ad/", "a host of ignored code points alone is empty"},
      {"http://\uff11\uff12\uff17.0.0.\uff12\uff15\uff16/", "full-width digits give an IPv4 part above 255"},
  };
  for (const auto& [input, reason] : bad) {
    EXPECT_FALSE(parse_url(input).has_value()) << reason << ": " << input;
  }
}

TEST(ParseUrl, OriginAndLogForm) {
  struct Case {
    std::string input, origin, origin_and_path;
  };
  const std::vector<Case> cases = {
      {"https://u:secret@h:8443/p/q?token=1#frag", "https://h:8443", "https://h:8443/p/q"},
      {"http://h/", "http://h", "http://h/"},
      {"ws://h:81/", "ws://h:81", "ws://h:81/"},
      // Opaque and custom schemes have an opaque origin.
      {"about:blank", "null", "about:blank"},
      {"zvfont://localhost/a?x", "null", "zvfont://localhost/a"},
      {"file:///tmp/x", "null", "file:///tmp/x"},
      // A data URL's content is never shown in a log line.
      {"data:text/html,<b>private</b>", "null", "data:"},
  };
  for (const auto& c : cases) {
    auto url = parse_url(c.input);
    ASSERT_TRUE(url.has_value()) << c.input;
    EXPECT_EQ(url->origin(), c.origin) << c.input;
    EXPECT_EQ(url->origin_and_path(), c.origin_and_path) << c.input;
  }
  EXPECT_TRUE(parse_url("https://h/")->is_web());
  EXPECT_TRUE(parse_url("http://h/")->is_web());
  EXPECT_FALSE(parse_url("ws://h/")->is_web());
  EXPECT_FALSE(parse_url("data:,x")->is_web());
}

TEST(ParseUrl, HookPathsAreExact) {
  // What the bridge relies on: the path decides, byte for byte, after normalisation.
  EXPECT_EQ(parse_url("https://h/__desktop_hook__?action=hello#t=x")->path, "/__desktop_hook__");
  EXPECT_EQ(parse_url("https://h/a/../__desktop_hook__")->path, "/__desktop_hook__");
  EXPECT_EQ(parse_url("https://h/__desktop_hook__/")->path, "/__desktop_hook__/");
  EXPECT_EQ(parse_url("https://h/__DESKTOP_HOOK__")->path, "/__DESKTOP_HOOK__");
}

TEST(QueryMap, FormUrlencoded) {
  struct Case {
    std::string query;
    QueryMap expected;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"action=hello", {{"action", "hello"}}},
      // The last of repeated names wins.
      {"action=open-tab&url=a&url=b", {{"action", "open-tab"}, {"url", "b"}}},
      // '+' is a blank and escapes are decoded, in values and names.
      {"v=a+b%20c", {{"v", "a b c"}}},
      {"a%20b+c=1", {{"a b c", "1"}}},
      // A bare name has an empty value.
      {"action", {{"action", ""}}},
      {"action=", {{"action", ""}}},
      // Empty pieces (leading, doubled, trailing '&') are skipped.
      {"&a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},
      {"&&&", {}},
      // Split at the first '=' only.
      {"k=a=b", {{"k", "a=b"}}},
      {"=v", {{"", "v"}}},
      // '%' without two hex digits stays; an escaped '+' or '&' is literal.
      {"k=100%&x=%zz", {{"k", "100%"}, {"x", "%zz"}}},
      {"k=%2B%26", {{"k", "+&"}}},
      // Escaped UTF-8 decodes; invalid UTF-8 becomes U+FFFD.
      {"name=%E5%BC%A0%E4%B8%89", {{"name", "\xE5\xBC\xA0\xE4\xB8\x89"}}},
      {"bad=%FF", {{"bad", "\xEF\xBF\xBD"}}},
      // Names are compared byte for byte.
      {"A=1&a=2", {{"A", "1"}, {"a", "2"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_query_map(c.query), c.expected) << c.query;
  }
}

TEST(PercentDecode, Fragments) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"plain", "plain"},
      {"%41%4a", "AJ"},  // both letter cases of hex digits
      {"%4A%4a", "JJ"},
      {"%zz", "%zz"},  // not hex: the '%' stays
      {"%4", "%4"},    // fewer than two bytes after '%'
      {"ab%", "ab%"},
      {"%%41", "%A"},  // the first '%' stays, the second starts an escape
      {"a+b", "a+b"},  // '+' is not a blank here
      {"t=%E5%BC%A0", "t=\xE5\xBC\xA0"},
      {"%E4%B8", "\xEF\xBF\xBD"},  // incomplete sequence: one U+FFFD
      {"%E4%B8x", "\xEF\xBF\xBDx"},
      {"%FF%FE", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // two bad bytes: two U+FFFD
      {"%00", std::string("\0", 1)},
      {"%7B%22a%22%3A1%7D", "{\"a\":1}"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(percent_decode(in), out) << in;
  }
}

}  // namespace
}  // namespace zorvel::base
