#pragma once
// The tab manager's state and operations. Everything here runs on the UI thread, and so does every
// reader of Tabs elsewhere (the dispatchers and what they call check it): the state has no locks.
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "platform/app.h"
#include "shell/labels.h"

namespace zorvel::shell {

inline constexpr double kStripHeight = 42;
// A page cannot flood the client with tabs (each one is a web process of its own): a web view may ask
// for at most kMaxTabOpensPerSecond openings in any one second, and at most kMaxTabs tabs besides
// "main" are open at a time. Requests beyond either bound are refused with a log line.
inline constexpr size_t kMaxTabOpensPerSecond = 4;
inline constexpr size_t kMaxTabs = 20;
// The shortest time between two tab-list pushes that title changes ask for; the changes within it
// are pushed together at its end.
inline constexpr std::chrono::milliseconds kTitlePushGap{250};
// The script world of the client's own scripts in employer tabs (the fill bundle); page scripts see
// none of its globals.
inline constexpr std::string_view kFillScriptWorld = "zorvel-fill";

struct TabEntry {
  std::string url;    // the URL the tab was opened with; never updated on navigation
  std::string title;  // the document title as last reported; "" until the first report
};

struct TabInfo {
  std::string label, title, url;
};

// UI thread only.
struct Tabs {
  std::vector<std::string> order{kMainLabel};
  std::string active = kMainLabel;
  std::pair<std::string, base::Instant> last_open;
  std::map<std::string, TabEntry> entries;
  uint32_t counter = 0;
  // When each web view's recent opening requests were accepted, for the per-second bound (requests
  // within the last second are kept).
  std::map<std::string, std::deque<base::Instant>> recent_opens;

  // The initial state: "main" showing the service origin under the title "Zorvel Jobs".
  Tabs(const std::string& service_origin, base::Instant start)
      : last_open{"", start}, entries{{kMainLabel, TabEntry{service_origin, "Zorvel Jobs"}}} {}
};

// Opens `url` as an employer tab under the strip; an identical text accepted less than 800 ms ago is
// dropped, and a tab the shell refuses falls back to the system browser. Only http and https URLs
// open; anything else is refused with a log line.
void open_tab(const platform::AppHandle& app, const std::string& url);
// An opening that web view `asking_label` asked for ("open-tab", a new-window request of "main"): within
// the per-second bound of that web view it goes to open_tab from the UI queue, after the current
// event; beyond it, it is refused with a log line.
void request_open_tab(const platform::AppHandle& app, const std::string& asking_label, const std::string& url);
// Hands an http or https URL to the system opener (xdg-open, the serialised URL as its one argument,
// no shell); anything else is refused with a log line.
void open_external(const platform::AppHandle& app, const std::string& url);
void register_tab(const platform::AppHandle& app, const std::string& label, const std::string& url,
                  const std::string& title);
// Shows the tab `label` under the strip and gives it the keyboard focus. A label that is not in the
// strip's order changes nothing (the tab shown stays) and is reported with a log line.
void activate_tab(const platform::AppHandle& app, const std::string& label);
// Closes a tab other than "main"; closing the active tab activates the rightmost remaining one. When
// its web view exists but cannot be closed, the tab stays (in the strip, in `entries`, active or not as
// before) and the strip is pushed again, so that the strip never lacks a view the window still shows.
void close_tab(const platform::AppHandle& app, const std::string& label);
void remove_tab_label(std::vector<std::string>& order, const std::string& label);
void layout(const platform::AppHandle& app);
// The logical size of a tab's web view under the strip: the window's inner width (at least 200) and
// its height less the strip (at least 100), from the window's scale factor (1 when unreadable) and
// inner size (1280 x 840 when unreadable).
platform::LogicalSize tab_view_size(platform::Shell& shell);
void tab_nav(const platform::AppHandle& app, const std::string& op);
// Sends the tab list to the strip, only while "main" shows the service origin (the list names every
// tab's title and URL, which no other site may read).
void push_tab_list(const platform::AppHandle& app);
// Stores a changed title and pushes the tab list: at once when no title change pushed it within the
// last kTitlePushGap, else once at that gap's end with every title as it is then.
void on_tab_title_changed(const platform::AppHandle& app, const std::string& label, const std::string& title);
void on_main_new_window(const platform::AppHandle& app, const std::string& url);
void on_tab_new_window(const std::string& url);

// The serialised URL when `text` is an absolute http or https URL, else none. Only such URLs open,
// in a tab or in the system browser.
std::optional<std::string> web_url(std::string_view text);
// A URL text as log lines show it: origin and path of a web URL; of any other URL its scheme alone
// (a data: URL is all content); a text that is no absolute URL not at all. Control characters
// escaped. Queries, fragments and contents may carry private data and never reach a log.
std::string url_for_log(std::string_view text);

}  // namespace zorvel::shell
