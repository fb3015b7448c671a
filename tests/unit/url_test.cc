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
