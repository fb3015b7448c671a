#pragma once
// Handlers that the dispatchers and the tab manager hand work to but that live with the stores, the
// fill engine, the profile tab and the talks sync. Each is declared here with the signature its caller
// uses and defined in its own unit.
//
// Every function here runs on the UI thread.
#include <string>

#include "base/url.h"
#include "platform/app.h"

namespace zorvel::shell {

using platform::AppHandle;

// ---- stores ------------------------------------------------------------------------------------
// "profile-save" with its `data` parameter; replies `__zorvelProfileSaved` in `reply_label`.
// Home: src/stores/profile_tab.cc.
void handle_profile_save(const AppHandle& app, const std::string& reply_label, const base::QueryMap& query);
// "settings-get" / "settings-set" of the profile page; replies in "profile".
// Home: src/stores/profile_tab.cc.
void handle_settings_get(const AppHandle& app);
void handle_settings_set(const AppHandle& app, const base::QueryMap& query);
// The attachment management actions "attach-list", "attach-begin", "attach-chunk", "attach-commit"
// and "attach-delete"; replies `__zorvelAttach` in `reply_label`. Home: src/stores/attach_actions.cc.
void handle_attach_action(const AppHandle& app, const std::string& reply_label, const std::string& action,
                          const base::QueryMap& query);
// The read-out to a tab page: "attach-meta" (the list) and "attach-get" (chunks); replies in the
// asking tab `label`. Home: src/stores/attach_readout.cc.
void handle_attach_meta(const AppHandle& app, const std::string& label, const base::Url& hook,
                        const base::QueryMap& query);
void handle_attach_get(const AppHandle& app, const std::string& label, const base::Url& hook,
                       const base::QueryMap& query);

// ---- profile tab -------------------------------------------------------------------------------
// Opens the profile tab, or activates it when it is open. Home: src/stores/profile_tab.cc.
void open_profile_tab(const AppHandle& app);

// ---- fill engine -------------------------------------------------------------------------------
// "native": a native input request of the fill bundle in tab `label`; the private text travels in
// the hook's fragment. Home: src/fill/native_input.cc.
void handle_native_request(const AppHandle& app, const std::string& label, const base::Url& hook,
                           const base::QueryMap& query);
// "ai-plan": an AI plan, cache-put or step request of tab `label`; the payload is in the fragment.
// Home: src/fill/ai_plan.cc.
void handle_ai_plan(const AppHandle& app, const std::string& label, const base::Url& hook,
                    const base::QueryMap& query);

// ---- campus talks ------------------------------------------------------------------------------
// "talks-result" with `status` and `fp`, and "talks-login-done". Home: src/talks/.
void handle_talks_result(const AppHandle& app, const base::QueryMap& query);
void handle_talks_login_done(const AppHandle& app);

}  // namespace zorvel::shell
