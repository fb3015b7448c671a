#pragma once
// The browser-argument text that every web view of the client is created with (the main web view,
// the employer tabs and the profile tab).
#include <string>
#include <string_view>

#include "base/env.h"

namespace zorvel::shell {

inline constexpr std::string_view kBrowserArgs = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";

// kBrowserArgs, then, when ZORVEL_WV2_DIAG_ARGS is set and valid UTF-8, one blank and its value as
// given. Read afresh for each web view.
std::string browser_args(const base::Env& env);

}  // namespace zorvel::shell
