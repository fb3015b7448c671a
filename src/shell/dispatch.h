#pragma once
// The three hook dispatchers. All run on the UI thread; the answer says whether a top-level
// navigation proceeds (true) or is cancelled (false).
#include <string>

#include "base/url.h"
#include "platform/app.h"
#include "shell/actions.h"

namespace zorvel::shell {

// The sender of a navigation as the shell reports it.
HookSender hook_sender(const platform::NavigationSender& sender);
// Whether the sending document is on the service origin (scheme, host and port).
bool sent_by_service(const platform::AppHandle& app, const HookSender& sender);

// Who may ask: every desktop action but "open-tab" runs only for a hook whose sending document is on
// the service origin (scheme, host and port), and whose URL names the service host. A foreign frame
// inside the service page, a tab on an employer host, or a page that has since navigated away, reach
// only "open-tab" (and, in a tab, the four tab actions). The answer does not depend on the sender.
bool dispatch_desktop_hook(const platform::AppHandle& app, const base::Url& hook, const HookSender& sender);
bool dispatch_tab_hook(const platform::AppHandle& app, const std::string& label, const base::Url& hook,
                       const HookSender& sender);
// The profile page's actions run only when the profile web view had the client's own data: page
// committed and the sender is no web document.
bool dispatch_profile_hook(const platform::AppHandle& app, const base::Url& hook, const HookSender& sender);

// Whether web view `label` shows a document on the service origin now (as of its last commit). The
// pushes into "main" (tab list, profile) are sent only then.
bool shows_service_origin(const platform::AppHandle& app, const std::string& label);

}  // namespace zorvel::shell
