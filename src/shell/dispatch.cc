// The three hook dispatchers: read the action from the hook URL's query and run it on the UI thread.
//
// Who may ask: the host written in a hook URL is chosen by the sending page, so it proves nothing.
// Besides that host, every desktop action but "open-tab" also needs the document that sent the hook to
// be on the service origin (scheme, host and port). That document is the one the engine named when the
// navigation was asked for (the request's Referer: for a hidden iframe, the document that set its
// address), never the address the web view shows when a queued hook runs: a page that navigates itself
// to the service origin, a back / forward, or a foreign frame inside the service page must not lend
// the service's origin to hooks it did not send. The profile page's actions need the profile web view
// to have shown the client's own data: page. A page that may not ask gets the same answer (proceed or
// cancel) as one that may.
//
// The four tab actions ("native", "ai-plan", "attach-meta", "attach-get") belong to the fill bundle
// in the tab's own script world: they run only with a hook token the client handed that world
// (shell/hook_token.h), so the employer page's own scripts cannot reach them.
#include "shell/dispatch.h"

#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/ui_thread.h"
#include "shell/bridge.h"
#include "shell/hook_token.h"
#include "shell/labels.h"
#include "shell/origins.h"
#include "shell/routes.h"
#include "shell/tabs.h"
#include "shell/window_events.h"
#include "stores/profile_store.h"

namespace zorvel::shell {

namespace {

using platform::AppHandle;

const std::string* param(const base::QueryMap& query, const std::string& name) {
  auto it = query.find(name);
  return it == query.end() ? nullptr : &it->second;
}

base::QueryMap query_of(const base::Url& hook) { return base::parse_query_map(hook.query.value_or("")); }

std::optional<base::Url> service_url(const AppHandle& app) {
  auto parsed = base::parse_url(app->state<Origins>().service);
  if (!parsed) return std::nullopt;
  return *parsed;
}

// The origin of a web address; "" for anything else.
std::string web_origin(std::string_view address) {
  auto parsed = base::parse_url(address);
  return parsed && parsed->is_web() ? parsed->origin() : std::string();
}

bool sent_by_service(const AppHandle& app, const HookSender& sender) {
  auto service = service_url(app);
  return service && !sender.origin.empty() && sender.origin == service->origin();
}

// ---- desktop actions -------------------------------------------------------------------------

// Runs `command` on window "main" when it exists; the command's result is not looked at.
template <class Command>
void on_main_window(const AppHandle& app, Command command) {
  auto& shell = app->shell();
  if (!shell.has_window(kMainLabel)) return;
  command(shell);
}

bool main_view_exists(const AppHandle& app) {
  return app->shell().has_window(kMainLabel) && app->shell().has_webview(kMainLabel);
}

void act_hello(const AppHandle& app, const base::QueryMap&) {
  push_tab_list(app);
  if (main_view_exists(app)) stores::push_profile(app, kMainLabel);
  push_maximized(app);
}

void act_profile_get(const AppHandle& app, const base::QueryMap&) {
  if (main_view_exists(app)) stores::push_profile(app, kMainLabel);
}

void act_tab_nav(const AppHandle& app, const base::QueryMap& query) {
  if (auto op = param(query, "op")) tab_nav(app, *op);
}

void act_close_tab(const AppHandle& app, const base::QueryMap& query) {
  if (auto label = param(query, "label")) close_tab(app, *label);
}

void act_activate_tab(const AppHandle& app, const base::QueryMap& query) {
  if (auto label = param(query, "label")) activate_tab(app, *label);
}

void act_win_drag(const AppHandle& app, const base::QueryMap&) {
  if (FULLSCREEN.load()) return;
  on_main_window(app, [](platform::Shell& shell) { (void)shell.start_window_drag(kMainLabel); });
}

void act_win_minimize(const AppHandle& app, const base::QueryMap&) {
  if (FULLSCREEN.load()) return;
  on_main_window(app, [](platform::Shell& shell) { (void)shell.minimize_window(kMainLabel); });
}

void act_win_toggle_max(const AppHandle& app, const base::QueryMap&) {
  on_main_window(app, [](platform::Shell& shell) {
    if (shell.is_window_maximized(kMainLabel).value_or(false)) {
      (void)shell.unmaximize_window(kMainLabel);
    } else {
      (void)shell.maximize_window(kMainLabel);
    }
  });
}

void act_win_toggle_fullscreen(const AppHandle& app, const base::QueryMap&) {
  on_main_window(app, [](platform::Shell& shell) {
    auto fullscreen = shell.is_window_fullscreen(kMainLabel);
    (void)shell.set_window_fullscreen(kMainLabel, fullscreen ? !*fullscreen : true);
  });
}

void act_win_close(const AppHandle& app, const base::QueryMap&) {
  on_main_window(app, [](platform::Shell& shell) { (void)shell.close_window(kMainLabel); });
}

void act_profile_save_main(const AppHandle& app, const base::QueryMap& query) {
  handle_profile_save(app, kMainLabel, query);
}

void act_open_profile(const AppHandle& app, const base::QueryMap&) { open_profile_tab(app); }

void act_talks_result(const AppHandle& app, const base::QueryMap& query) { handle_talks_result(app, query); }

void act_talks_login_done(const AppHandle& app, const base::QueryMap&) { handle_talks_login_done(app); }

using DesktopAction = void (*)(const AppHandle&, const base::QueryMap&);

const std::unordered_map<std::string_view, DesktopAction>& desktop_actions() {
  static const std::unordered_map<std::string_view, DesktopAction> table{
      {"hello", act_hello},
      {"tab-nav", act_tab_nav},
      {"win-drag", act_win_drag},
      {"close-tab", act_close_tab},
      {"win-close", act_win_close},
      {"profile-get", act_profile_get},
      {"activate-tab", act_activate_tab},
      {"talks-result", act_talks_result},
      {"profile-save", act_profile_save_main},
      {"open-profile", act_open_profile},
      {"win-minimize", act_win_minimize},
      {"win-toggle-max", act_win_toggle_max},
      {"talks-login-done", act_talks_login_done},
      {"win-toggle-fullscreen", act_win_toggle_fullscreen},
  };
  return table;
}

// The sender of the tab action that runs now (set by dispatch_tab_hook around the call).
struct RunningTabHook {
  const HookSender* sender = nullptr;
};

bool is_attach_action(std::string_view action) {
  return action == "attach-list" || action == "attach-begin" || action == "attach-chunk" ||
         action == "attach-commit" || action == "attach-delete";
}

// ---- tab actions -----------------------------------------------------------------------------

using TabAction = void (*)(const AppHandle&, const std::string&, const base::Url&, const base::QueryMap&);

const std::unordered_map<std::string_view, TabAction>& tab_actions() {
  static const std::unordered_map<std::string_view, TabAction> table{
      {"native", handle_native_request},
      {"ai-plan", handle_ai_plan},
      {"attach-get", handle_attach_get},
      {"attach-meta", handle_attach_meta},
  };
  return table;
}

// The profile page is shown from a data: URL that the client builds; any other document in the
// profile web view is not the client's page, and a hook whose sender names a web document came from
// no page of the client's.
bool sent_by_profile_page(const HookSender& sender) {
  auto document = base::parse_url(sender.document);
  return document && document->scheme == "data" && sender.origin.empty();
}

// The desktop dispatcher for a request that web view `asking_label` sent ("main", or the tab whose
// request falls through): "open-tab" counts against that web view's bound.
bool dispatch_desktop(const AppHandle& app, const std::string& asking_label, const base::Url& hook,
                      const HookSender& sender) {
  platform::require_ui_thread(app->shell(), "dispatch_desktop_hook");
  const auto query = query_of(hook);
  if (hook.path != kDesktopHookPath) return true;
  auto action = param(query, "action");
  const bool open_tab_request = action && *action == "open-tab";
  if (!open_tab_request) {
    auto service = service_url(app);
    if (!service || !hook.host || !service->host || *hook.host != *service->host) return true;
    if (query.empty()) return false;
    if (!sent_by_service(app, sender)) return false;
  }
  if (!action) return false;
  if (open_tab_request) {
    if (auto url = param(query, "url")) request_open_tab(app, asking_label, *url);
    return false;
  }
  if (is_attach_action(*action)) {
    handle_attach_action(app, kMainLabel, *action, query);
    return false;
  }
  auto it = desktop_actions().find(*action);
  if (it != desktop_actions().end()) it->second(app, query);
  return false;
}

}  // namespace

HookSender hook_sender(const platform::NavigationSender& sender) {
  return HookSender{web_origin(sender.referrer), sender.document};
}

const HookSender* running_tab_hook_sender(const platform::AppHandle& app) {
  return app->state_or_default<RunningTabHook>().sender;
}

bool shows_service_origin(const platform::AppHandle& app, const std::string& label) {
  auto service = service_url(app);
  if (!service) return false;
  auto current = app->shell().webview_url(label);
  return current && web_origin(*current) == service->origin();
}

bool dispatch_desktop_hook(const platform::AppHandle& app, const base::Url& hook, const HookSender& sender) {
  return dispatch_desktop(app, kMainLabel, hook, sender);
}

bool dispatch_tab_hook(const platform::AppHandle& app, const std::string& label, const base::Url& hook,
                       const HookSender& sender) {
  platform::require_ui_thread(app->shell(), "dispatch_tab_hook");
  const auto query = query_of(hook);
  if (auto action = param(query, "action")) {
    auto it = tab_actions().find(*action);
    if (it != tab_actions().end()) {
      // The tab actions are the fill bundle's: a request without a token the client gave this tab's
      // fill world comes from the page's own scripts and is ignored.
      base::Url request = hook;
      if (take_hook_token(app, label, request)) {
        auto& running = app->state_or_default<RunningTabHook>();
        const HookSender* outer = std::exchange(running.sender, &sender);
        it->second(app, label, request, query);
        running.sender = outer;
      }
      return false;
    }
  }
  return dispatch_desktop(app, label, hook, sender);
}

bool dispatch_profile_hook(const platform::AppHandle& app, const base::Url& hook, const HookSender& sender) {
  platform::require_ui_thread(app->shell(), "dispatch_profile_hook");
  const auto query = query_of(hook);
  auto action = param(query, "action");
  if (!action || !sent_by_profile_page(sender)) return false;
  if (is_attach_action(*action)) {
    handle_attach_action(app, kProfileLabel, *action, query);
  } else if (*action == "profile-save") {
    handle_profile_save(app, kProfileLabel, query);
  } else if (*action == "settings-get") {
    handle_settings_get(app);
  } else if (*action == "settings-set") {
    handle_settings_set(app, query);
  } else if (*action == "profile-get-tab") {
    stores::push_profile(app, kProfileLabel);
  }
  return false;
}

}  // namespace zorvel::shell
