#pragma once
// The actions the pages may ask for, by road. A hook arrives by one of three roads: the service page
// in "main" (and a tab's request that the tab road does not take), the fill bundle in an employer tab,
// and the profile page. The dispatchers (dispatch.h) apply each road's sender rules and then look the
// action up here; the subsystems add their own rows at start-up (each one's `install`, called by
// app/wiring), so the shell never names a handler of a floor above it.
//
// Rows are added once, before the event loop runs; the dispatchers read them on the UI thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/url.h"
#include "platform/app.h"

namespace zorvel::shell {

enum class Road {
  Desktop,  // the service page in "main"; replies in "main"
  Tab,      // the fill bundle of an employer tab, with a hook token; replies in the asking tab
  Profile,  // the profile page; replies in "profile"
};

// "desktop", "tab" or "profile".
std::string_view road_name(Road road);

// The document that sent a hook, as the engine reported it when the navigation was asked for; it
// never changes afterwards, whatever the web view shows by the time the hook is dispatched.
struct HookSender {
  // The origin ("scheme://host[:port]") of the sending document, from the request's Referer; ""
  // when the request carried none or named no web document (data:, about:blank).
  std::string origin;
  // The address of the document the asking web view had committed then.
  std::string document;
};

// One request, as its handler gets it once the road's sender rules have let it through.
struct ActionRequest {
  // The web view replies go to: "main" on the desktop road (a tab's request that falls through to it
  // included), the asking tab on the tab road, "profile" on the profile road.
  const std::string& label;
  // The hook URL; on the tab road the hook token has been taken out of its fragment.
  const base::Url& hook;
  // The hook URL's query map.
  const base::QueryMap& query;
  // The document that sent the hook (the plan cache of the tab road is keyed by its host).
  const HookSender& sender;
};

using ActionHandler = std::function<void(const platform::AppHandle& app, const ActionRequest& request)>;

// Adds the handler of action `name` on `road`. A name added twice to one road is fatal.
void add_action(const platform::AppHandle& app, Road road, std::string name, ActionHandler handler);

// The handler of action `name` on `road`; null when the road has none (names match byte for byte).
const ActionHandler* find_action(const platform::AppHandle& app, Road road, std::string_view name);

// The action names of `road`, sorted.
std::vector<std::string> action_names(const platform::AppHandle& app, Road road);

// Whether window "main" and its web view "main" both exist (what the pushes into "main" need).
bool main_view_exists(const platform::AppHandle& app);

}  // namespace zorvel::shell
