#pragma once
// Hook-path recognition shared by the UI process and the web-process extension (glib only, so the
// extension can include it too).
#include <glib.h>

#include <cstring>
#include <string>
#include <string_view>

namespace zorvel::platform::gtk {

inline constexpr const char* kHookMessageName = "hook";

// True when the URI's path is exactly one of the two hook paths. The path is compared as WebKit
// serialises it (percent escapes kept), byte for byte.
inline bool is_hook_uri(const char* uri) {
  if (uri == nullptr) return false;
  GUri* parsed = g_uri_parse(uri, GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr);
  if (parsed == nullptr) return false;
  const char* path = g_uri_get_path(parsed);
  bool hook =
      path != nullptr && (std::strcmp(path, "/__desktop_hook__") == 0 || std::strcmp(path, "/__profile_hook__") == 0);
  g_uri_unref(parsed);
  return hook;
}

// The URI without its fragment ("#..."), for comparing a request with the document it belongs to.
inline std::string_view without_fragment(std::string_view uri) {
  auto hash = uri.find('#');
  return hash == std::string_view::npos ? uri : uri.substr(0, hash);
}

// Whether two document addresses share an origin: scheme, host and port of http and https ones (the
// default port counted as given); any other address only with itself, fragments aside (data: and
// about: documents have opaque origins).
inline bool same_origin_uri(std::string_view a, std::string_view b) {
  auto origin = [](std::string_view uri) -> std::string {
    std::string text(uri);
    GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (parsed == nullptr) return "";
    std::string scheme = g_uri_get_scheme(parsed) ? g_uri_get_scheme(parsed) : "";
    std::string out;
    if (scheme == "http" || scheme == "https") {
      const char* host = g_uri_get_host(parsed);
      int port = g_uri_get_port(parsed);
      if (port < 0) port = scheme == "http" ? 80 : 443;
      out = scheme + "://" + (host ? host : "") + ":" + std::to_string(port);
    }
    g_uri_unref(parsed);
    return out;
  };
  std::string oa = origin(a);
  std::string ob = origin(b);
  if (!oa.empty() || !ob.empty()) return oa == ob;
  return without_fragment(a) == without_fragment(b);
}

}  // namespace zorvel::platform::gtk
