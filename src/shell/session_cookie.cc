#include "shell/session_cookie.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "base/url.h"
#include "shell/labels.h"

namespace zorvel::shell {

namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool has_header_breaker(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// One search through the web views of window "main", stepped on the UI thread and answered to the
// waiting worker (once, by whichever step ends it).
struct CookieSearch {
  std::weak_ptr<platform::App> app;
  SessionCookieQuery query;
  std::vector<std::string> labels;  // UI thread
  size_t next = 0;                  // UI thread

  std::mutex mu;
  std::condition_variable cv;
  bool done = false;                  // guarded by mu
  std::optional<std::string> result;  // guarded by mu

  void finish(std::optional<std::string> value) {
    std::lock_guard lock(mu);
    if (done) return;
    result = std::move(value);
    done = true;
    cv.notify_all();
  }
};

bool counts(const SessionCookieQuery& query, std::string_view address) {
  auto url = base::parse_url(address);
  if (!url || !url->is_web() || !url->host || *url->host != query.host) return false;
  return !query.port_too || url->port == query.port;
}

std::string joined(const std::vector<std::string>& pairs) {
  std::string text;
  for (size_t i = 0; i < pairs.size(); ++i) text += (i ? "; " : "") + pairs[i];
  return text;
}

// UI thread: reads the cookies of the next web view that counts, or ends the search.
void search_step(const std::shared_ptr<CookieSearch>& search) {
  platform::AppHandle app = search->app.lock();
  if (!app) return search->finish(std::nullopt);
  platform::Shell& ui = app->shell();
  while (search->next < search->labels.size()) {
    const std::string label = search->labels[search->next++];
    auto current = ui.webview_url(label);
    if (!current || !counts(search->query, *current)) continue;
    const std::string read_for = search->query.cookie_url.empty() ? *current : search->query.cookie_url;
    ui.webview_cookies(label, read_for, [search](Result<std::vector<platform::Cookie>> cookies) {
      if (cookies) {
        auto pairs = session_cookie_pairs(*cookies, search->query.host);
        if (!pairs.empty()) return search->finish(search->query.all_pairs ? joined(pairs) : pairs.front());
      }
      search_step(search);  // a failed read or no session cookie: the next web view
    });
    return;
  }
  search->finish(std::nullopt);
}

}  // namespace

bool cookie_domain_matches(std::string_view cookie_domain, std::string_view host) {
  if (cookie_domain.starts_with('.')) cookie_domain.remove_prefix(1);
  if (cookie_domain.empty() || host.empty()) return false;
  const std::string domain = ascii_lower(cookie_domain);
  const std::string h = ascii_lower(host);
  if (h == domain) return true;
  if (h.size() <= domain.size() || !h.ends_with(domain) || h[h.size() - domain.size() - 1] != '.') return false;
  // Only names have parent domains: an IPv4 or IPv6 address matches itself alone.
  const bool ip =
      h.front() == '[' || std::all_of(h.begin(), h.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
  return !ip;
}

std::vector<std::string> session_cookie_pairs(const std::vector<platform::Cookie>& cookies, std::string_view host) {
  std::vector<std::string> pairs;
  for (const auto& cookie : cookies) {
    if (cookie.name != kSessionCookieName || !cookie_domain_matches(cookie.domain, host)) continue;
    if (has_header_breaker(cookie.value)) continue;
    pairs.push_back(cookie.name + "=" + cookie.value);
  }
  return pairs;
}

std::optional<std::string> read_session_cookie(const platform::AppHandle& app, const SessionCookieQuery& query) {
  platform::Shell& shell = app->shell();
  if (shell.on_ui_thread()) return std::nullopt;  // the answers come from the UI thread: never wait on it
  auto search = std::make_shared<CookieSearch>();
  search->app = app;
  search->query = query;
  const bool posted = shell.post([search] {
    platform::AppHandle live = search->app.lock();
    if (!live || !live->shell().has_window(kMainLabel)) return search->finish(std::nullopt);
    search->labels = live->shell().window_webviews(kMainLabel);
    search_step(search);
  });
  if (!posted) return std::nullopt;
  // A UI thread that does not answer in time counts as no session: the request goes on without it
  // rather than hang. Real time, not the application's clock: this bounds how long the UI thread may
  // take. The wait also ends when the workers stop, since the UI thread then joins this one.
  const auto deadline = std::chrono::steady_clock::now() + query.wait;
  std::unique_lock lock(search->mu);
  while (!search->done) {
    if (app->workers().stopping() || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    search->cv.wait_for(lock, std::chrono::milliseconds(20));
  }
  return search->result;
}

}  // namespace zorvel::shell
