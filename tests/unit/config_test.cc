// The built-in configuration, the packaged pages and the zvfont scheme handler.
#include "shell/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorvel::shell {
namespace {

// A stand-in for the font: the first bytes of a WOFF2 file, a NUL and more (the body must be copied
// as bytes, not as a C string).
const std::string kFont = std::string("wOF2\0\1\0\0", 8) + "rest of the font";

platform::SchemeRequest request(std::string uri, std::string method = "GET") {
  return platform::SchemeRequest{std::move(uri), std::move(method), {}};
}

TEST(ServeFont, OnlyTheExactFontPathIsServed) {
  struct Case {
    const char* uri;
    bool served;
  } cases[] = {
      {"zvfont://localhost/ZorvelSansSC.woff2", true},
      {"zvfont://localhost/ZorvelSansSC.woff2?v=2", true},
      {"zvfont://localhost/ZorvelSansSC.woff2#x", true},
      {"zvfont://other-host/ZorvelSansSC.woff2", true},  // the host is not looked at
      {"http://zvfont.localhost/ZorvelSansSC.woff2", true},
      {"zvfont://localhost/zorvelsanssc.woff2", false},
      {"zvfont://localhost/ZORVELSANSSC.WOFF2", false},
      {"zvfont://localhost/ZorvelSansSC.woff2/", false},
      {"zvfont://localhost/fonts/ZorvelSansSC.woff2", false},
      {"zvfont://localhost/ZorvelSansSC.woff", false},
      {"zvfont://localhost/", false},
      {"zvfont://localhost", false},  // empty path: "/"
      {"zvfont://localhost/?p=/ZorvelSansSC.woff2", false},
      {"not a uri", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    platform::SchemeResponse r = serve_font_bytes(request(c.uri), kFont);
    if (c.served) {
      EXPECT_EQ(r.status, 200);
      EXPECT_EQ(r.body, kFont);
    } else {
      EXPECT_EQ(r.status, 404);
      EXPECT_TRUE(r.headers.empty());
      EXPECT_TRUE(r.body.empty());
    }
  }
}

TEST(ServeFont, AnyMethodGetsTheFontWithExactlyThreeHeadersInOrder) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Content-Type", "font/woff2"},
      {"Access-Control-Allow-Origin", "*"},
      {"Cache-Control", "max-age=31536000, immutable"},
  };
  for (const char* method : {"GET", "POST", "HEAD", ""}) {
    SCOPED_TRACE(method);
    platform::SchemeResponse r = serve_font_bytes(request("zvfont://localhost/ZorvelSansSC.woff2", method), kFont);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers, expected);
    EXPECT_EQ(r.body.substr(0, 4), "wOF2");
    EXPECT_EQ(r.body.size(), kFont.size());
  }
}

TEST(ServeFont, TheBuiltInFontIsAWoff2File) {
  platform::SchemeResponse r = serve_font(request("zvfont://localhost/ZorvelSansSC.woff2"));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body.substr(0, 4), "wOF2");
  EXPECT_EQ(r.body.size(), builtin_font().size());
}

TEST(PackagedAssets, TheTableHoldsExactlyThePagesInTheTreeAsTheyAre) {
  namespace fs = std::filesystem;
  const fs::path web = fs::path(ZORVEL_SOURCE_DIR) / "web";
  const std::vector<std::string> expected_paths = {"/profile.html", "/index.html"};
  std::vector<std::string> paths;
  for (const auto& asset : packaged_assets()) {
    paths.emplace_back(asset.path);
    // A page the build configures (the profile page carries the built service origin) is compared
    // with the configured copy in the build folder.
    const std::string name = std::string(asset.path).substr(1);
    const fs::path configured = fs::path(ZORVEL_BINARY_DIR) / name;
    std::ifstream in(fs::exists(configured) ? configured : web / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(asset.content, bytes.str()) << asset.path;
  }
  EXPECT_EQ(paths, expected_paths);
}

TEST(AppConfigTest, BuiltInValues) {
  Result<AppConfig> config = build_app_config(packaged_assets());
  ASSERT_TRUE(config);
  EXPECT_EQ(config->product_name, "Zorvel Jobs");
  EXPECT_EQ(config->version, (SemVer{0, 1, 0}));
  EXPECT_EQ(config->identifier, "com.zorveljobs.desktop");
  EXPECT_EQ(config->package_name, "zorvel-desktop");
  EXPECT_EQ(config->assets_dir, "../dist");
  EXPECT_TRUE(config->windows.empty());
  EXPECT_FALSE(config->content_security_policy);
  EXPECT_TRUE(config->remote_command_origins.empty());
  EXPECT_EQ(config->assets.size(), packaged_assets().size());
}

TEST(SemVerTest, ParsesOnlyThreePlainNumbers) {
  struct Case {
    const char* text;
    std::optional<SemVer> expected;
  } cases[] = {
      {"0.1.0", SemVer{0, 1, 0}}, {"12.0.345", SemVer{12, 0, 345}}, {"1.2", std::nullopt},   {"1.2.3.4", std::nullopt},
      {"01.2.3", std::nullopt},   {"1..3", std::nullopt},           {"a.b.c", std::nullopt}, {"", std::nullopt},
      {"1.2.-3", std::nullopt},   {"1.2.3 ", std::nullopt},
  };
  for (const auto& c : cases) {
    Result<SemVer> v = parse_semver(c.text);
    EXPECT_EQ(v.has_value(), c.expected.has_value()) << c.text;
    if (v && c.expected) {
      EXPECT_EQ(*v, *c.expected) << c.text;
    }
  }
}

}  // namespace
}  // namespace zorvel::shell
