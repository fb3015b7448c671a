/*
 * Supplies the fixed data the shell runs on: pages and a font embedded in the program, a
 * configuration assembled around the pages, and the answers to font requests. The page table is
 * built on first use and shared afterwards; build_app_config takes a table as its argument and
 * returns an error only when the version text does not parse. serve_font hands the embedded font
 * to serve_font_bytes, which picks 200 or 404 from the parsed path.
 */
#include "shell/config.h"

#include <charconv>
#include <new>

#include "base/embedded.h"
#include "base/fatal.h"
#include "base/fs.h"
#include "base/url.h"

ZORVEL_EMBEDDED(zorvel_index_html)
ZORVEL_EMBEDDED(zorvel_profile_html)
ZORVEL_EMBEDDED(zorvel_font_woff2)

namespace zorvel::shell {

namespace {

constexpr std::string_view kFontPath = "/ZorvelSansSC.woff2";

// The path of a scheme request's URI: no query, no fragment; an empty path counts as "/". A URI that
// does not parse has no path that could match.
std::string request_path(const std::string& uri) {
  Result<base::Url> url = base::parse_url(uri);
  if (!url) return "";
  return url->path.empty() ? "/" : url->path;
}

}  // namespace

const std::vector<PackagedAsset>& packaged_assets() {
  static const std::vector<PackagedAsset> table = [] {
    std::vector<PackagedAsset> t;
    t.push_back({"/profile.html", zorvel_profile_html_view()});
    t.push_back({"/index.html", zorvel_index_html_view()});
    return t;
  }();
  return table;
}

std::string_view builtin_font() { return zorvel_font_woff2_view(); }

Result<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  unsigned* parts[] = {&v.major, &v.minor, &v.patch};
  std::string_view rest = text;
  for (size_t i = 0; i < 3; ++i) {
    size_t end = i < 2 ? rest.find('.') : rest.size();
    if (end == std::string_view::npos) return fail("not a semantic version: " + std::string(text));
    std::string_view digits = rest.substr(0, end);
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) {
      return fail("not a semantic version: " + std::string(text));
    }
    // Overflow shows in ec, a stray character in ptr: for "1.2.3-rc" reading stops at the dash,
    // short of the end.
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), *parts[i]);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) {
      return fail("not a semantic version: " + std::string(text));
    }
    rest.remove_prefix(i < 2 ? end + 1 : end);
  }
  return v;
}

Result<AppConfig> build_app_config(const std::vector<PackagedAsset>& assets) {
  Result<SemVer> version = parse_semver("0.1.0");
  if (!version) return fail(version.error());
  AppConfig config;
  config.product_name = "Zorvel Jobs";
  config.version = *version;
  config.identifier = std::string(base::kAppIdentifier);  // it names the data directory
  config.description = "Zorvel Jobs desktop client";
  config.package_name = "zorvel-desktop";
  config.assets_dir = "../dist";
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                         "icons/icon.ico"};
  // Copies the entries, not the page bytes: they hold views, so the viewed text must outlive the
  // configuration.
  config.assets = assets;
  return config;
}

platform::SchemeResponse serve_font_bytes(const platform::SchemeRequest& request, std::string_view font) {
  // Worked out before the try so that the handler below can name the response that failed. An
  // empty font also gives 404.
  const bool is_font = !font.empty() && request_path(request.uri) == kFontPath;
  try {
    platform::SchemeResponse response;
    if (is_font) {
      response.status = 200;
      response.headers = {{"Content-Type", "font/woff2"},
                          {"Access-Control-Allow-Origin", "*"},
                          {"Cache-Control", "max-age=31536000, immutable"}};
      response.body.assign(font.data(), font.size());  // every request gets its own copy
    } else {
      response.status = 404;
    }
    return response;
  } catch (const std::bad_alloc&) {
    base::fatal(is_font ? "zvfont 200 响应构建失败" : "zvfont 404 响应构建失败");
  }
}

platform::SchemeResponse serve_font(const platform::SchemeRequest& request) {
  return serve_font_bytes(request, builtin_font());
}

}  // namespace zorvel::shell
