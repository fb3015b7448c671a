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
// The actions of the tab road ("native", "ai-plan", "attach-meta", "attach-get") belong to the fill
// bundle in the tab's own script world: they run only with a hook token the client handed that world
// (shell/hook_token.h), so the employer page's own scripts cannot reach them. Any other request of a
// tab falls through to the desktop road, with its sender rules.
//
// The dispatchers hold the sender rules and "open-tab"; every other action is a row of its road
// (shell/actions.h), added by the subsystem it belongs to.
#include "shell/dispatch.h"

#include <string_view>

#include "platform/ui_thread.h"
#include "shell/actions.h"
#include "shell/bridge.h"
#include "shell/hook_token.h"
#include "shell/labels.h"
#include "shell/origins.h"
#include "shell/tabs.h"

namespace zorvel::shell {

namespace {

using platform::AppHandle;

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
  auto action = base::query_param(query, "action");
  const bool open_tab_request = action && *action == "open-tab";
  if (!open_tab_request) {
    auto service = service_url(app);
    if (!service || !hook.host || !service->host || *hook.host != *service->host) return true;
    if (query.empty()) return false;
    if (!sent_by_service(app, sender)) return false;
  }
  if (!action) return false;
  if (open_tab_request) {
    if (auto url = base::query_param(query, "url")) request_open_tab(app, asking_label, *url);
    return false;
  }
  if (auto handler = find_action(app, Road::Desktop, *action)) {
    (*handler)(app, ActionRequest{kMainLabel, hook, query, sender});
  }
  return false;
}

}  // namespace

bool sent_by_service(const AppHandle& app, const HookSender& sender) {
  auto service = service_url(app);
  return service && !sender.origin.empty() && sender.origin == service->origin();
}

HookSender hook_sender(const platform::NavigationSender& sender) {
  return HookSender{web_origin(sender.referrer), sender.document};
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
  if (auto action = base::query_param(query, "action")) {
    if (auto handler = find_action(app, Road::Tab, *action)) {
      // The tab actions are the fill bundle's: a request without a token the client gave this tab's
      // fill world comes from the page's own scripts and is ignored.
      base::Url request = hook;
      if (take_hook_token(app, label, request)) {
        (*handler)(app, ActionRequest{label, request, query, sender});
      }
      return false;
    }
  }
  return dispatch_desktop(app, label, hook, sender);
}

bool dispatch_profile_hook(const platform::AppHandle& app, const base::Url& hook, const HookSender& sender) {
  platform::require_ui_thread(app->shell(), "dispatch_profile_hook");
  const auto query = query_of(hook);
  auto action = base::query_param(query, "action");
  if (!action || !sent_by_profile_page(sender)) return false;
  if (auto handler = find_action(app, Road::Profile, *action)) {
    (*handler)(app, ActionRequest{kProfileLabel, hook, query, sender});
  }
  return false;
}

}  // namespace zorvel::shell
