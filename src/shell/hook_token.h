#pragma once
// The tokens that tie a tab's hook requests to the client's own script world: who may call the tab
// actions is the bridge's business, so the tokens live with it.
//
// Every fill injection hands the tab's fill world a fresh random token (the injection script sets
// `window.__zorvelHookToken` there). The bundle's requests ("ai-plan", "native", "attach-meta",
// "attach-get") carry it at the start of the hook URL's fragment:
//
//   /__desktop_hook__?action=ai-plan&id=3#zt=<token>&<the request's own fragment>
//   /__desktop_hook__?action=native&id=4&op=key&key=Tab#zt=<token>
//
// The page's own scripts live in another world and never see the token, so a request without a token
// the client gave that tab is the page's, not the bundle's, and is ignored. The token travels in the
// fragment, never in the query: a page whose CSP blocks frames receives violation reports with the
// query. UI thread only.
#include <optional>
#include <string>
#include <string_view>

#include "base/url.h"
#include "platform/app.h"

namespace zorvel::shell {

// The page global of the fill world that holds the token.
inline constexpr std::string_view kHookTokenGlobal = "window.__zorvelHookToken";
// The fragment's leading key.
inline constexpr std::string_view kHookTokenKey = "zt=";

// How many of the latest tokens given to one tab still count: a request the bundle sent just before a
// newer injection reached its document carries the one before.
inline constexpr size_t kLiveTokensPerTab = 4;

// A fresh token for tab `label` (32 lower-case hex digits from the system's random source), recorded
// as the tab's newest.
std::string issue_hook_token(const platform::AppHandle& app, const std::string& label);

// Checks the token at the start of `hook`'s fragment against the tokens given to `label`, and on
// success takes it out: the fragment becomes the request's own (none when nothing followed the
// token). False, leaving `hook` as it was, for a missing or unknown token.
bool take_hook_token(const platform::AppHandle& app, const std::string& label, base::Url& hook);

}  // namespace zorvel::shell
