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

}  // namespace zorvel::shell
