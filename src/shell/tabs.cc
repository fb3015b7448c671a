// The tab manager: employer tabs as child web views of window "main" under the tab strip, their
// activation, closing and layout, and the tab-list push that keeps the strip in step. UI thread only,
// except where a comment says otherwise.
#include "shell/tabs.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/embedded.h"
#include "base/log.h"
#include "base/url.h"
#include "platform/ui_thread.h"
#include "shell/bridge.h"
#include "shell/dispatch.h"
#include "shell/labels.h"
#include "shell/person_asks.h"
#include "shell/browser_args.h"
#include "shell/tab_hooks.h"
#include "shell/throttle.h"

ZORVEL_EMBEDDED(zorvel_tab_shortcuts_js)

namespace zorvel::shell {

namespace {

using platform::AppHandle;
using platform::LogicalPosition;
using platform::LogicalSize;

constexpr auto kDedupWindow = std::chrono::milliseconds(800);

void log_line(std::string_view text) { base::print_error_line(std::string("[desktop] ") + std::string(text)); }

// ---- geometry --------------------------------------------------------------------------------

struct Geometry {
  double scale = 1.0;
  platform::PhysicalSize inner{1280, 840};
  double width = 0;           // W
  double height = 0;          // H
  double content_height = 0;  // height of a tab under the strip
};

Geometry main_geometry(platform::Shell& shell) {
  Geometry g;
  auto scale = shell.window_scale_factor(kMainLabel);
  // A scale that is no positive number would divide the window away; read it as 1 like a failed query.
  if (scale && *scale > 0) g.scale = *scale;
  if (auto inner = shell.window_inner_size(kMainLabel)) g.inner = *inner;
  g.width = std::max(g.inner.width / g.scale, 200.0);
  g.height = g.inner.height / g.scale;
  g.content_height = std::max(g.height - kStripHeight, 100.0);
  return g;
}

}  // namespace

platform::LogicalSize tab_view_size(platform::Shell& shell) {
  const auto g = main_geometry(shell);
  return {g.width, g.content_height};
}

namespace {

std::string shortest_decimal(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string position_text(const Result<platform::PhysicalPosition>& p) {
  if (!p) return "None";
  return "Some(" + std::to_string(p->x) + "," + std::to_string(p->y) + ")";
}

std::string size_text(const Result<platform::PhysicalSize>& s) {
  if (!s) return "None";
  return "Some(" + std::to_string(s->width) + "x" + std::to_string(s->height) + ")";
}

void log_layout(platform::Shell& shell, const Geometry& g, const std::string& active) {
  log_line("layout active=" + base::escape_for_log(active) + " sf=" + shortest_decimal(g.scale) +
           " inner=" + std::to_string(g.inner.width) + "x" + std::to_string(g.inner.height));
  for (const auto& label : shell.window_webviews(kMainLabel)) {
    log_line("  wv " + base::escape_for_log(label) + " pos=" + position_text(shell.webview_position(label)) +
             " size=" + size_text(shell.webview_size(label)));
  }
}

// ---- the scripts a tab is built with ---------------------------------------------------------

// What the subsystems installed (the fill bundle and its page-world part), then the shortcuts script.
std::vector<platform::InitScript> tab_init_scripts(const AppHandle& app) {
  std::vector<platform::InitScript> scripts = tab_hooks(app).init_scripts;
  scripts.push_back({std::string(zorvel_tab_shortcuts_js_view()), "", false});
  return scripts;
}

// The handlers hold the application weakly: the shell that stores them is owned by the application.
platform::WebViewHandlers tab_handlers(const AppHandle& app, const std::string& label) {
  std::weak_ptr<platform::App> weak = app;
  platform::WebViewHandlers h;
  h.on_navigation = [weak, label](const std::string& url, const platform::NavigationSender& sender) {
    auto app = weak.lock();
    return app ? on_tab_navigation(app, label, url, sender) : false;
  };
  h.on_load_started = [weak, label](const std::string& url) {
    if (auto app = weak.lock()) on_tab_load_started(app, label, url);
  };
  h.on_title_changed = [weak, label](const std::string& title) {
    if (auto app = weak.lock()) on_tab_title_changed(app, label, title);
  };
  h.on_new_window = [](const std::string& url) { on_tab_new_window(url); };
  add_person_handlers(app, label, h);
  return h;
}

// Whether `url` was accepted less than 800 ms ago; records it as the last opening otherwise.
bool repeated_opening(const AppHandle& app, Tabs& tabs, const std::string& url) {
  const auto now = app->clock().monotonic_now();
  if (tabs.last_open.first == url && now - tabs.last_open.second < kDedupWindow) return true;
  tabs.last_open = {url, now};
  return false;
}

// Tabs besides "main" (employer tabs and the profile tab).
size_t open_tab_count(Tabs& tabs) { return tabs.order.empty() ? 0 : tabs.order.size() - 1; }

void refuse_opening(const std::string& url) { log_line("open_external: 非 http/https，拒开：" + url_for_log(url)); }

// The tab shown under the strip takes the keyboard focus, so that typing after a click on the strip
// goes to the page the user now sees, not to the strip's web view. Errors are ignored.
void focus_active(const AppHandle& app) {
  const std::string& active = app->state<Tabs>().active;
  auto& shell = app->shell();
  if (shell.has_window(kMainLabel) && shell.has_webview(active)) (void)shell.focus_webview(active);
}

}  // namespace

std::string url_for_log(std::string_view text) {
  auto parsed = base::parse_url(text);
  if (!parsed) return "(no absolute URL)";
  if (parsed->is_web()) return base::escape_for_log(parsed->origin_and_path());
  return base::escape_for_log(parsed->scheme) + ":";
}

std::optional<std::string> web_url(std::string_view text) {
  auto parsed = base::parse_url(text);
  if (!parsed || !parsed->is_web()) return std::nullopt;
  return parsed->href;
}

void open_tab(const AppHandle& app, const std::string& url) {
  platform::require_ui_thread(app->shell(), "open_tab");
  log_line("open_tab " + url_for_log(url));
  auto href = web_url(url);
  if (!href) {
    refuse_opening(url);
    return;
  }
  auto& shell = app->shell();
  if (!shell.has_window(kMainLabel)) return;
  auto& tabs = app->state<Tabs>();
  if (open_tab_count(tabs) >= kMaxTabs) {
    log_line("open_tab refused " + url_for_log(url) + ": " + std::to_string(kMaxTabs) + " tabs are open");
    return;
  }
  if (repeated_opening(app, tabs, url)) {
    log_line("open_tab dedup " + url_for_log(url));
    return;
  }
  const std::string label = std::string(kTabPrefix) + std::to_string(tabs.counter++);

  platform::WebViewSpec spec;
  spec.label = label;
  spec.url = *href;
  spec.browser_args = browser_args(app->env());
  spec.init_scripts = tab_init_scripts(app);
  spec.handlers = tab_handlers(app, label);
  // Where the engine never reports Command+[ / ] / R or the side buttons to the shortcuts script, the
  // shell maps them itself.
  spec.history_shortcuts = true;
  const auto g = main_geometry(shell);
  auto added = shell.add_child_webview(kMainLabel, spec, LogicalPosition{0, kStripHeight},
                                       LogicalSize{g.width, g.content_height});
  if (!added) {
    log_line("open_tab add_child failed: " + base::escape_for_log(added.error()) + ", fallback to system browser");
    open_external(app, url);
    return;
  }
  install_frame_hook(app, label, HookVariant::Tab);
  register_tab(app, label, url, "");
}

void request_open_tab(const AppHandle& app, const std::string& asking_label, const std::string& url) {
  platform::require_ui_thread(app->shell(), "request_open_tab");
  auto& tabs = app->state<Tabs>();
  const auto now = app->clock().monotonic_now();
  auto& recent = tabs.recent_opens[asking_label];
  while (!recent.empty() && now - recent.front() >= std::chrono::seconds(1)) recent.pop_front();
  if (recent.size() >= kMaxTabOpensPerSecond) {
    log_line("open_tab refused " + url_for_log(url) + ": " + base::escape_for_log(asking_label) +
             " asked for more than " + std::to_string(kMaxTabOpensPerSecond) + " tabs in a second");
    return;
  }
  recent.push_back(now);
  // Beyond the bound of waiting tasks the opening is dropped.
  (void)post_ui_task(app, [url](const AppHandle& ui_app) { open_tab(ui_app, url); });
}

void open_external(const AppHandle& app, const std::string& url) {
  auto href = web_url(url);
  if (!href) {
    refuse_opening(url);
    return;
  }
  // The serialised URL is one argument of the opener, started without a shell.
  if (auto started = app->shell().launch_process("xdg-open", {*href}); !started) {
    log_line("open_external failed: " + base::escape_for_log(started.error()));
  }
}

void register_tab(const AppHandle& app, const std::string& label, const std::string& url, const std::string& title) {
  platform::require_ui_thread(app->shell(), "register_tab");
  auto& tabs = app->state<Tabs>();
  if (std::find(tabs.order.begin(), tabs.order.end(), label) == tabs.order.end()) tabs.order.push_back(label);
  tabs.active = label;
  tabs.entries[label] = TabEntry{url, title};
  layout(app);
  focus_active(app);
  push_tab_list(app);
}

void activate_tab(const AppHandle& app, const std::string& label) {
  platform::require_ui_thread(app->shell(), "activate_tab");
  log_line("activate_tab " + base::escape_for_log(label));
  auto& tabs = app->state<Tabs>();
  // A label no tab has (a strip drawn from an older list, a stale request) would leave the window
  // with no view at all: the tab shown now stays.
  if (std::find(tabs.order.begin(), tabs.order.end(), label) == tabs.order.end()) {
    log_line("activate_tab " + base::escape_for_log(label) + " refused: no tab has this label; " +
             base::escape_for_log(tabs.active) + " stays shown");
    return;
  }
  tabs.active = label;
  layout(app);
  focus_active(app);
  push_tab_list(app);
}

void close_tab(const AppHandle& app, const std::string& label) {
  platform::require_ui_thread(app->shell(), "close_tab");
  log_line("close_tab " + base::escape_for_log(label));
  if (label == kMainLabel) return;
  auto& shell = app->shell();
  auto& tabs = app->state<Tabs>();
  if (shell.has_window(kMainLabel) && shell.has_webview(label)) {
    auto closed = shell.close_webview(label);
    if (!closed) {
      // The web view is still there: the tab stays in the strip, so that what the strip shows and
      // what the window holds never part. The push puts back a tab the strip may have folded away.
      log_line("close_tab " + base::escape_for_log(label) + " failed: " + base::escape_for_log(closed.error()));
      layout(app);
      push_tab_list(app);
      return;
    }
    shell.forget_webview(label);
  }
  tabs.entries.erase(label);
  tabs.recent_opens.erase(label);
  remove_tab_label(tabs.order, label);
  if (tabs.active == label) tabs.active = tabs.order.empty() ? kMainLabel : tabs.order.back();
  layout(app);
  focus_active(app);
  push_tab_list(app);
}

void remove_tab_label(std::vector<std::string>& order, const std::string& label) { std::erase(order, label); }

void layout(const AppHandle& app) {
  platform::require_ui_thread(app->shell(), "layout");
  auto& shell = app->shell();
  if (!shell.has_window(kMainLabel)) return;
  const auto g = main_geometry(shell);
  // Copies: the shell calls below may run handlers that change the tabs.
  auto& tabs = app->state<Tabs>();
  const std::vector<std::string> order = tabs.order;
  const std::string active = tabs.active;
  for (const auto& label : order) {
    if (label == kMainLabel || !shell.has_webview(label)) continue;
    if (label == active) {
      (void)shell.set_webview_position(label, LogicalPosition{0, kStripHeight});
      (void)shell.set_webview_size(label, LogicalSize{g.width, g.content_height});
      (void)shell.set_webview_visible(label, true);
    } else {
      // An inactive tab keeps running with no size; hidden, since a toolkit may not draw nothing
      // for a zero size.
      (void)shell.set_webview_size(label, LogicalSize{0, 0});
      (void)shell.set_webview_visible(label, false);
    }
  }
  if (shell.has_webview(kMainLabel)) {
    (void)shell.set_webview_position(kMainLabel, LogicalPosition{0, 0});
    const double main_height = active == kMainLabel ? g.height : std::min(g.height, kStripHeight);
    (void)shell.set_webview_size(kMainLabel, LogicalSize{g.width, main_height});
  }
  if (app->env().present("ZORVEL_LAYOUT_LOG")) log_layout(shell, g, active);
}

void tab_nav(const AppHandle& app, const std::string& op) {
  platform::require_ui_thread(app->shell(), "tab_nav");
  std::string_view script;
  if (op == "back") {
    script = "history.back();";
  } else if (op == "forward") {
    script = "history.forward();";
  } else if (op == "reload") {
    script = "location.reload();";
  } else {
    return;
  }
  if (!app->shell().has_window(kMainLabel)) return;
  const std::string active = app->state<Tabs>().active;
  if (!active.starts_with(kTabPrefix)) return;
  eval_in(app, active, std::string(script));
}

std::vector<TabInfo> tab_list(Tabs& tabs, std::string& active) {
  std::vector<TabInfo> list;
  active = tabs.active;
  for (const auto& label : tabs.order) {
    auto it = tabs.entries.find(label);
    if (it == tabs.entries.end()) {
      list.push_back({label, "", ""});
    } else {
      list.push_back({label, it->second.title, it->second.url});
    }
  }
  return list;
}

std::string tab_list_json(const std::vector<TabInfo>& list, const std::string& active) {
  nlohmann::ordered_json order = nlohmann::ordered_json::array();
  for (const auto& tab : list) {
    nlohmann::ordered_json item;
    item["label"] = tab.label;
    item["title"] = tab.title;
    item["url"] = tab.url;
    order.push_back(std::move(item));
  }
  nlohmann::ordered_json doc;
  doc["order"] = std::move(order);
  doc["active"] = active;
  // Remote text that is not valid UTF-8 is written with U+FFFD rather than failing the push.
  return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// The tab-list pushes that title changes ask for.
struct TitlePushes {
  Throttle throttle{kTitlePushGap};
};

}  // namespace

void push_tab_list(const AppHandle& app) {
  platform::require_ui_thread(app->shell(), "push_tab_list");
  if (!shows_service_origin(app, kMainLabel)) return;
  std::string active;
  const auto list = tab_list(app->state<Tabs>(), active);
  eval_in_main(app, "window.__zorvelSetTabs && window.__zorvelSetTabs(" + tab_list_json(list, active) + ");");
}

void on_tab_title_changed(const AppHandle& app, const std::string& label, const std::string& title) {
  platform::require_ui_thread(app->shell(), "on_tab_title_changed");
  run_tab_callbacks(app, tab_hooks(app).title_reported, label, title);
  auto& tabs = app->state<Tabs>();
  auto it = tabs.entries.find(label);
  if (it == tabs.entries.end() || it->second.title == title) return;
  it->second.title = title;
  // A page that rewrites its title all the time gets a few pushes a second; the last title is pushed.
  app->state_or_default<TitlePushes>().throttle.request(app, kMainLabel, push_tab_list);
}

void on_main_new_window(const AppHandle& app, const std::string& url) {
  platform::require_ui_thread(app->shell(), "on_main_new_window");
  auto href = web_url(url);
  if (!href) return;
  request_open_tab(app, kMainLabel, *href);
}

void on_tab_new_window(const std::string&) {}

}  // namespace zorvel::shell
