// Stand-ins for the handlers declared in routes.h whose own units are not built yet. Each one accepts
// its request and does nothing: no reply, no state change, no log line. When a unit defines one of
// these functions, its stand-in here is deleted.
#include "shell/routes.h"

namespace zorvel::shell {

// Profile store not built yet: nothing is pushed.
void push_profile(const AppHandle&, const std::string&) {}
// Profile store not built yet: nothing is saved and no reply is sent.
void handle_profile_save(const AppHandle&, const std::string&, const base::QueryMap&) {}
// Settings store not built yet: no reply.
void handle_settings_get(const AppHandle&) {}
void handle_settings_set(const AppHandle&, const base::QueryMap&) {}
// Attachment library not built yet: no reply.
void handle_attach_action(const AppHandle&, const std::string&, const std::string&, const base::QueryMap&) {}
void handle_attach_meta(const AppHandle&, const std::string&, const base::Url&, const base::QueryMap&) {}
void handle_attach_get(const AppHandle&, const std::string&, const base::Url&, const base::QueryMap&) {}
// Profile tab not built yet: nothing opens.
void open_profile_tab(const AppHandle&) {}
// AI fill-plan client not built yet: no reply.
void handle_ai_plan(const AppHandle&, const std::string&, const base::Url&, const base::QueryMap&) {}
// Fill bundle not injected yet.
void inject_fill_bundle(const AppHandle&, const std::string&) {}
void schedule_fill_injection(const AppHandle&, const std::string&) {}
// Talks sync not built yet.
void handle_talks_result(const AppHandle&, const base::QueryMap&) {}
void handle_talks_login_done(const AppHandle&) {}

}  // namespace zorvel::shell
