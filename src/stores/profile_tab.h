#pragma once
// The profile tab: the client's own profile page, shown from a data: URL in the child web view
// "profile" under the strip, and the native side of its four actions plus the service page's
// "profile-save".
//
// Threads: UI thread.
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/url.h"
#include "platform/app.h"

namespace zorvel::stores {

inline constexpr const char* kProfileTitle = "投递档案";

// The eight profile keys the profile page edits, in page order.
inline constexpr std::string_view kProfilePageKeys[] = {"name",  "phone",  "email", "school",
                                                        "major", "degree", "city",  "gender"};

// "data:text/html;charset=utf-8," followed by every byte of `page`, digits, ASCII letters and "-._~"
// as they are, every other byte as %XX (upper-case hex).
std::string page_data_url(std::string_view page);

// What a save from the profile page stores: the profile as it is in the file now, with the page's
// eight keys taken from `sent` (a key the page left out is removed). The page's copy of the other keys
// may be stale (another save happened since it loaded), so they come from `current`. When either is no
// object, `sent` is stored as it came.
base::Json merge_profile_page_save(const base::Json& current, const base::Json& sent);

// Opens the profile tab, or activates it when it is open ("open-profile").
void open_profile_tab(const platform::AppHandle& app);
// "profile-save" with its `data` parameter; replies `__zorvelProfileSaved` in `reply_label` ("main" or
// "profile"; a save from the profile page keeps the keys the page does not edit).
void handle_profile_save(const platform::AppHandle& app, const std::string& reply_label, const base::QueryMap& query);
// "settings-get" / "settings-set" of the profile page; reply in "profile".
void handle_settings_get(const platform::AppHandle& app);
void handle_settings_set(const platform::AppHandle& app, const base::QueryMap& query);

}  // namespace zorvel::stores
