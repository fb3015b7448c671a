#pragma once
// The applicant profile (fill-profile.json) and the user settings (settings.json) in the data
// directory. Nothing is cached: every read goes to the file, every write replaces the file whole
// through a temporary file renamed over it, so a reader (also one on a worker thread) sees either the
// old or the new text, never a torn one.
//
// Threads: writes come from actions on the UI thread; load_profile and read_fill_ai_setting are also
// called from worker threads (delayed fill injection, AI requests). No lock is taken.
#include <filesystem>
#include <optional>

#include "base/env.h"
#include "base/json.h"
#include "base/result.h"
#include "platform/app.h"

namespace zorvel::stores {

inline constexpr const char* kProfileFile = "fill-profile.json";
inline constexpr const char* kSettingsFile = "settings.json";

// The two files' paths; none when the data directory cannot be resolved (nothing is created).
std::optional<std::filesystem::path> profile_path(const base::Env& env);
std::optional<std::filesystem::path> settings_path(const base::Env& env);

// The stored profile as read, whatever JSON value it holds. A missing data directory or file, an
// unreadable file and text that is not JSON all read as the empty object.
base::Json load_profile(const base::Env& env);

// Stores `value` as the whole profile (pretty, keys in ascending byte order, no final newline). The
// error is "app data dir unavailable" or the I/O error's text.
Result<void> save_profile(const base::Env& env, const base::Json& value);

// The "fill_ai" member of settings.json: true or false when it is a JSON boolean; none ("unset") in
// every other case (no data directory, no file, unreadable, not JSON, not an object, another kind).
std::optional<bool> read_fill_ai_setting(const base::Env& env);

// Sets "fill_ai" and keeps every other member of the settings object; a settings file that cannot be
// read as an object is replaced by {"fill_ai": on}. Errors as save_profile.
Result<void> save_fill_ai_setting(const base::Env& env, bool on);

// The script that hands `profile` to a page: "window.__zorvelSetProfile&&window.__zorvelSetProfile(
// <compact JSON>);". The JSON goes in as written (no U+2028 escaping).
std::string set_profile_script(const base::Json& profile);

// Sends the stored profile to web view `label` ("main", "profile" or a tab): to "main" only while it
// shows the service origin (a foreign page there must not receive it), in the page's world for
// "main" and the profile page, in the fill bundle's world for a tab. UI thread.
void push_profile(const platform::AppHandle& app, const std::string& label);

// Shared by the stores: writes `text` as the whole file `path`, creating its folder first.
Result<void> write_store_file(const std::filesystem::path& path, std::string_view text);

}  // namespace zorvel::stores
