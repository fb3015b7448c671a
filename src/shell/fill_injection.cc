#include "shell/fill_injection.h"

namespace zorvel::shell {

// The fill bundle is not injected yet: this is the one place a tab's navigation reaches it, and it
// does nothing until the injection (a delayed thread per navigation, then the bundle's evaluation in
// the client's script world) is built here.
void schedule_fill_injection(const platform::AppHandle&, const std::string&) {}

}  // namespace zorvel::shell
