// The gate of the three hook dispatchers, without their actions yet: the answers (proceed or cancel)
// are already the final ones, so the page bridge behaves as it will; no action runs.
#include "shell/dispatch.h"

#include "shell/bridge.h"
#include "shell/origins.h"

namespace zorvel::shell {

namespace {

bool is_service_host(const platform::AppHandle& app, const base::Url& hook) {
  Result<base::Url> service = base::parse_url(app->state<Origins>().service);
  return service && hook.host && service->host == hook.host;
}

}  // namespace

bool dispatch_desktop_hook(const platform::AppHandle& app, const base::Url& hook) {
  if (hook.path != kDesktopHookPath) return true;
  base::QueryMap query = base::parse_query_map(hook.query.value_or(""));
  auto action = query.find("action");
  if (action != query.end() && action->second == "open-tab") return false;
  if (!is_service_host(app, hook)) return true;
  return false;
}

bool dispatch_tab_hook(const platform::AppHandle& app, const std::string&, const base::Url& hook) {
  base::QueryMap query = base::parse_query_map(hook.query.value_or(""));
  auto action = query.find("action");
  if (action != query.end()) {
    const std::string& a = action->second;
    if (a == "native" || a == "ai-plan" || a == "attach-get" || a == "attach-meta") return false;
  }
  return dispatch_desktop_hook(app, hook);
}

bool dispatch_profile_hook(const platform::AppHandle&, const base::Url&) { return false; }

}  // namespace zorvel::shell
