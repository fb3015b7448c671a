#pragma once
// The built-in application configuration, the packaged assets and the zvfont scheme handler. None of
// it changes at run time.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/shell.h"

namespace zorvel::shell {

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// One packaged page, keyed by its absolute path.
struct PackagedAsset {
  std::string_view path;
  std::string_view content;  // as served (held uncompressed)
};

struct AppConfig {
  std::string product_name;
  SemVer version;
  std::string identifier;
  std::string description;
  std::string package_name;
  std::vector<std::string> authors;
  std::string assets_dir;                     // relative to the configuration
  std::vector<std::string> bundle_icons;      // used when packaging
  std::vector<platform::WindowSpec> windows;  // none: the set-up step creates the main window
  std::optional<std::string> content_security_policy;
  std::vector<std::string> remote_command_origins;  // origins allowed to use the shell's command channel
  std::vector<PackagedAsset> assets;
};

// The packaged pages the program carries ("/profile.html", the profile page, and "/index.html", the
// redirect page). The client's own web views load neither.
const std::vector<PackagedAsset>& packaged_assets();

// Parses "MAJOR.MINOR.PATCH" (digits only, no leading zeros but "0").
Result<SemVer> parse_semver(std::string_view text);

// Assembles the configuration around the packaged-asset table. Runs on the configuration thread.
Result<AppConfig> build_app_config(const std::vector<PackagedAsset>& assets);

// The zvfont scheme: "/ZorvelSansSC.woff2" (query and fragment aside) is the built-in web font, every
// other path a 404 with no headers and an empty body. Wherever the shell delivers scheme requests.
platform::SchemeResponse serve_font(const platform::SchemeRequest& request);
// The same with the font bytes given (tests use a small stand-in).
platform::SchemeResponse serve_font_bytes(const platform::SchemeRequest& request, std::string_view font);
// The font the program carries (assets/ZorvelSansSC.woff2).
std::string_view builtin_font();

}  // namespace zorvel::shell
