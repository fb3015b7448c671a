// Stand-ins for the handlers declared in routes.h whose own units are not built yet. Each one accepts
// its request and does nothing: no reply, no state change, no log line. When a unit defines one of
// these functions, its stand-in here is deleted.
#include "shell/routes.h"

namespace zorvel::shell {

// Attachment library not built yet: no reply.
void handle_attach_action(const AppHandle&, const std::string&, const std::string&, const base::QueryMap&) {}
void handle_attach_meta(const AppHandle&, const std::string&, const base::Url&, const base::QueryMap&) {}
void handle_attach_get(const AppHandle&, const std::string&, const base::Url&, const base::QueryMap&) {}
// Native input not built yet: no reply.
void handle_native_request(const AppHandle&, const std::string&, const base::Url&, const base::QueryMap&) {}
// AI fill-plan client not built yet: no reply.
void handle_ai_plan(const AppHandle&, const std::string&, const base::Url&, const base::QueryMap&) {}
// Fill bundle not injected yet.
void inject_fill_bundle(const AppHandle&, const std::string&) {}
void schedule_fill_injection(const AppHandle&, const std::string&) {}
// Fill bundle not injected yet: a refresh after a save reaches no tab.
void refresh_fill_tabs(const AppHandle&) {}

}  // namespace zorvel::shell
