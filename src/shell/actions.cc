/*
 * Keeps the handlers in the application's state, one hash table per road, so the same action name
 * can stand on two roads with different handlers. Adding, finding and listing all reach the tables
 * through one helper, and nothing here locks them.
 */
#include "shell/actions.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "base/fatal.h"
#include "shell/labels.h"

namespace zorvel::shell {

namespace {

// Transparent lookup: a hook's action is looked up without copying it.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

using Table = std::unordered_map<std::string, ActionHandler, NameHash, std::equal_to<>>;

struct ActionRoads {
  // Indexed by the Road value (Desktop 0, Tab 1, Profile 2); a fourth road needs a larger array.
  std::array<Table, 3> roads;
};

Table& table(const platform::AppHandle& app, Road road) {
  return app->state_or_default<ActionRoads>().roads[static_cast<size_t>(road)];
}

}  // namespace

std::string_view road_name(Road road) {
  switch (road) {
    case Road::Desktop: return "desktop";
    case Road::Tab: return "tab";
    case Road::Profile: return "profile";
  }
  return "?";
}

void add_action(const platform::AppHandle& app, Road road, std::string name, ActionHandler handler) {
  // The key is a copy of `name`, since the fatal message still reads it.
  auto [it, added] = table(app, road).try_emplace(name, std::move(handler));
  if (!added) base::fatal("action added twice to the " + std::string(road_name(road)) + " road: " + name);
}

const ActionHandler* find_action(const platform::AppHandle& app, Road road, std::string_view name) {
  const Table& rows = table(app, road);
  auto it = rows.find(name);
  // Adding rows later leaves this pointer valid: a rehash does not move an unordered_map's
  // elements.
  return it == rows.end() ? nullptr : &it->second;
}

std::vector<std::string> action_names(const platform::AppHandle& app, Road road) {
  std::vector<std::string> names;
  for (const auto& [name, handler] : table(app, road)) names.push_back(name);
  // The table's own order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

bool main_view_exists(const platform::AppHandle& app) {
  return app->shell().has_window(kMainLabel) && app->shell().has_webview(kMainLabel);
}

}  // namespace zorvel::shell
