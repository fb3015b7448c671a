#include "stores/profile_store.h"

#include "base/fs.h"
#include "shell/bridge.h"
#include "shell/dispatch.h"
#include "shell/labels.h"
#include "shell/tabs.h"

namespace zorvel::stores {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> data_file(const base::Env& env, const char* name) {
  auto dir = base::data_dir(env);
  if (!dir) return std::nullopt;
  return *dir / name;
}

// The file's JSON value; none when it is missing, unreadable or not JSON.
std::optional<base::Json> read_json_file(const std::optional<fs::path>& path) {
  if (!path) return std::nullopt;
  auto text = base::read_text_file(*path);
  if (!text) return std::nullopt;
  auto value = base::parse_json(*text);
  if (!value) return std::nullopt;
  return std::move(*value);
}

}  // namespace

std::optional<fs::path> profile_path(const base::Env& env) { return data_file(env, kProfileFile); }
std::optional<fs::path> settings_path(const base::Env& env) { return data_file(env, kSettingsFile); }

Result<void> write_store_file(const fs::path& path, std::string_view text) {
  if (auto made = base::create_dir_all(path.parent_path()); !made) return made;
  return base::write_file_atomic(path, text);
}

base::Json load_profile(const base::Env& env) {
  auto value = read_json_file(profile_path(env));
  return value ? std::move(*value) : base::Json::object();
}

Result<void> save_profile(const base::Env& env, const base::Json& value) {
  auto path = profile_path(env);
  if (!path) return fail(std::string(base::kNoDataDir));
  return write_store_file(*path, base::to_pretty(value));
}

std::optional<bool> read_fill_ai_setting(const base::Env& env) {
  auto value = read_json_file(settings_path(env));
  if (!value || !value->is_object()) return std::nullopt;
  auto it = value->find("fill_ai");
  if (it == value->end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

Result<void> save_fill_ai_setting(const base::Env& env, bool on) {
  auto path = settings_path(env);
  if (!path) return fail(std::string(base::kNoDataDir));
  auto settings = read_json_file(path);
  if (!settings || !settings->is_object()) settings = base::Json::object();
  (*settings)["fill_ai"] = on;
  return write_store_file(*path, base::to_pretty(*settings));
}

std::string set_profile_script(const base::Json& profile) {
  return "window.__zorvelSetProfile&&window.__zorvelSetProfile(" + base::to_compact(profile) + ");";
}

// "main" gets the profile only while it shows the service's own origin: a foreign page there must not
// receive it. The profile page's own __zorvelSetProfile lives in its page world; an employer tab's
// profile belongs to the fill bundle, which lives in the client's script world.
void push_profile(const platform::AppHandle& app, const std::string& label) {
  if (label == shell::kMainLabel && !shell::shows_service_origin(app, label)) return;
  const bool page_world = label == shell::kMainLabel || label == shell::kProfileLabel;
  const std::string world = page_world ? "" : std::string(shell::kFillScriptWorld);
  shell::eval_in(app, label, set_profile_script(load_profile(app->env())), world);
}

}  // namespace zorvel::stores
