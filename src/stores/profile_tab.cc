/*
 * Opens a child web view on the packaged profile page and answers the save and settings requests
 * that come back from it. Opening turns the page into a data: URL, adds the view under the main
 * window and, only once that has worked, installs the frame hook and registers the tab. The two
 * saving handlers take their value from the query, write it through the store, call profile_saved
 * on success and answer with 'ok' or 'error' either way. Every reply is a script that first tests
 * whether its callback exists, so a page without it ignores the reply.
 */
#include "stores/profile_tab.h"

#include <algorithm>

#include "base/log.h"
#include "base/url.h"
#include "platform/ui_thread.h"
#include "shell/bridge.h"
#include "shell/config.h"
#include "shell/labels.h"
#include "shell/person_asks.h"
#include "shell/browser_args.h"
#include "shell/tabs.h"
#include "stores/profile_saved.h"
#include "stores/profile_store.h"

namespace zorvel::stores {

namespace {

// The program's copy of the profile page, the one it also carries as the packaged "/profile.html".
std::string_view profile_page() {
  for (const auto& asset : shell::packaged_assets()) {
    if (asset.path == "/profile.html") return asset.content;
  }
  return "";
}

}  // namespace

std::string page_data_url(std::string_view page) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "data:text/html;charset=utf-8,";
  // Room for the worst case, in which every byte becomes three characters, so the string does not
  // grow again.
  out.reserve(out.size() + page.size() * 3);
  // The byte must be unsigned: as a negative char, 0xE6 would make c >> 4 index before the table.
  // Here it picks entries 14 and 6 and gives "%E6".
  for (unsigned char c : page) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

base::Json merge_profile_page_save(const base::Json& current, const base::Json& sent) {
  if (!current.is_object() || !sent.is_object()) return sent;
  base::Json merged = current;
  // With current {name: A, city: B, x: 1} and sent {name: C, x: 2} the result is {name: C, x: 1}:
  // city is erased, and x is not a page key, so its sent value is ignored.
  for (std::string_view key : kProfilePageKeys) {
    const std::string k(key);
    auto it = sent.find(k);
    if (it == sent.end()) {
      merged.erase(k);
    } else {
      merged[k] = *it;
    }
  }
  return merged;
}

namespace {

void log_line(const std::string& text) { base::print_error_line("[desktop] " + text); }

// The single quotes are part of the result, which goes into the script as a string literal.
std::string quoted_answer(bool ok) { return ok ? "'ok'" : "'error'"; }

}  // namespace

void open_profile_tab(const platform::AppHandle& app) {
  platform::require_ui_thread(app->shell(), "open_profile_tab");
  log_line("open_profile_tab");
  const auto& order = app->state<shell::Tabs>().order;
  if (std::find(order.begin(), order.end(), shell::kProfileLabel) != order.end()) {
    shell::activate_tab(app, shell::kProfileLabel);
    return;
  }
  auto& ui = app->shell();
  if (!ui.has_window(shell::kMainLabel)) return;

  std::string url = page_data_url(profile_page());
  if (!base::parse_url(url)) url = "about:blank";

  platform::WebViewSpec spec;
  spec.label = shell::kProfileLabel;
  spec.url = std::move(url);
  spec.browser_args = shell::browser_args(app->env());
  // The handler holds the app weakly, so the web view does not keep it alive; once the app is
  // gone, navigation is answered with true.
  std::weak_ptr<platform::App> weak = app;
  spec.handlers.on_navigation = [weak](const std::string& target, const platform::NavigationSender& sender) {
    auto live = weak.lock();
    return live ? shell::on_profile_navigation(live, target, sender) : true;
  };
  shell::add_person_handlers(app, shell::kProfileLabel, spec.handlers);
  auto added = ui.add_child_webview(shell::kMainLabel, spec, {0, shell::kStripHeight}, shell::tab_view_size(ui));
  // Returning before the hook and the registration leaves no tab entry without a view behind it,
  // and a later call can try again.
  if (!added) {
    log_line("open_profile_tab add_child failed: " + base::escape_for_log(added.error()));
    return;
  }
  shell::install_frame_hook(app, shell::kProfileLabel, shell::HookVariant::Profile);
  shell::register_tab(app, shell::kProfileLabel, shell::kProfileLabel, kProfileTitle);
}

void handle_profile_save(const platform::AppHandle& app, const std::string& reply_label, const base::QueryMap& query) {
  bool ok = false;
  auto data = query.find("data");
  if (data != query.end()) {
    if (auto sent = base::parse_json(data->second)) {
      const base::Json value = reply_label == shell::kProfileLabel
                                   ? merge_profile_page_save(load_profile(app->env()), *sent)
                                   : std::move(*sent);
      ok = save_profile(app->env(), value).has_value();
    }
  }
  if (ok) profile_saved(app);
  shell::eval_in(app, reply_label,
                 "window.__zorvelProfileSaved && window.__zorvelProfileSaved(" + quoted_answer(ok) + ");");
}

void handle_settings_get(const platform::AppHandle& app) {
  // A setting that cannot be read counts as on.
  const bool on = read_fill_ai_setting(app->env()).value_or(true);
  shell::eval_in(
      app, shell::kProfileLabel,
      std::string("window.__zorvelSettings&&window.__zorvelSettings({\"fill_ai\":") + (on ? "true" : "false") + "});");
}

void handle_settings_set(const platform::AppHandle& app, const base::QueryMap& query) {
  bool ok = false;
  auto value = query.find("fill_ai");
  // Only the exact texts "true" and "false" are accepted; "1" or "True" writes nothing and is
  // answered with 'error'.
  if (value != query.end() && (value->second == "true" || value->second == "false")) {
    ok = save_fill_ai_setting(app->env(), value->second == "true").has_value();
  }
  if (ok) profile_saved(app);
  shell::eval_in(app, shell::kProfileLabel,
                 "window.__zorvelSettingsSaved&&window.__zorvelSettingsSaved(" + quoted_answer(ok) + ");");
}

}  // namespace zorvel::stores
