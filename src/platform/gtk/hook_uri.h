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
  bool hook = path != nullptr &&
              (std::strcmp(path, "/__desktop_hook__") == 0 || std::strcmp(path, "/__profile_hook__") == 0);
  g_uri_unref(parsed);
  return hook;
}

// The URI without its fragment ("#..."), for comparing a request with the document it belongs to.
inline std::string_view without_fragment(std::string_view uri) {
  auto hash = uri.find('#');
  return hash == std::string_view::npos ? uri : uri.substr(0, hash);
}

}  // namespace zorvel::platform::gtk
