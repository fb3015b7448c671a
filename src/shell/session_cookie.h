#pragma once
// A site's session cookie, read from the web views of the main window: the one reader behind the AI
// requests (the service's session) and the talks pull (the career site's). Each caller asks with a
// query of its own; what its requests need differently (which site, the port too or not, for which
// address the cookies are read, one cookie or all, how long to wait) are the query's fields.
//
// Threads: worker threads only. The reader asks the UI thread for each web view's address and
// cookies and waits for the answers, bounded by the query's wait and given up at once when the
// workers stop (the UI thread joins them when the client ends). On the UI thread it answers none at
// once rather than wait for itself. What it leaves in the UI queue holds the application weakly.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app.h"
#include "platform/shell.h"

namespace zorvel::shell {

inline constexpr std::string_view kSessionCookieName = "js_session";

struct SessionCookieQuery {
  // The site: a web view counts when its current address is a web address on exactly this host, and,
  // when `port_too` holds, on this port as well (none: the scheme's default).
  std::string host;
  bool port_too = false;
  std::optional<uint16_t> port{};
  // The address the cookies are read for (those the store would send there); "" reads them for the
  // web view's own address.
  std::string cookie_url{};
  // Every session cookie of the first web view that has one, joined with "; "; else the first alone.
  bool all_pairs = false;
  // How long to wait for the UI thread's answers, in real time.
  std::chrono::milliseconds wait{5'000};
};

// "js_session=<value>" (or several, joined) from the first web view of window "main", in the shell's
// order, that the query counts and whose cookies hold a session cookie for the host; none otherwise.
// A view whose address or cookies cannot be read is passed over.
std::optional<std::string> read_session_cookie(const platform::AppHandle& app, const SessionCookieQuery& query);

// RFC 6265 domain-match of a cookie's domain (a leading dot ignored, ASCII case ignored) against a
// request host: identical, or the host ends with "." + domain and is not an IP address.
bool cookie_domain_matches(std::string_view cookie_domain, std::string_view host);

// "js_session=<value>" for each cookie named exactly "js_session" whose domain domain-matches `host`,
// in the store's order. A value with CR, LF or NUL would split the request's headers and is passed
// over.
std::vector<std::string> session_cookie_pairs(const std::vector<platform::Cookie>& cookies, std::string_view host);

}  // namespace zorvel::shell
