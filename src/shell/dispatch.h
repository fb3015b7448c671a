#pragma once
// The three hook dispatchers. All run on the UI thread; the answer says whether a top-level
// navigation proceeds (true) or is cancelled (false).
#include <string>

#include "base/url.h"
#include "platform/app.h"

namespace zorvel::shell {

bool dispatch_desktop_hook(const platform::AppHandle& app, const base::Url& hook);
bool dispatch_tab_hook(const platform::AppHandle& app, const std::string& label, const base::Url& hook);
bool dispatch_profile_hook(const platform::AppHandle& app, const base::Url& hook);

// dispatch_desktop_hook for a request asked by web view `asking_label` ("main" on the main page's
// roads, the tab's label when a tab request falls through). Every action but "open-tab" runs only
// while that web view shows a document on the service origin; the answer does not depend on it.
bool dispatch_desktop_hook_for(const platform::AppHandle& app, const std::string& asking_label,
                               const base::Url& hook);

// Whether web view `label` shows a document on the service origin (scheme, host, port) now. Pushes
// of private data into "main" (the profile) are sent only while this holds.
bool shows_service_origin(const platform::AppHandle& app, const std::string& label);

}  // namespace zorvel::shell
