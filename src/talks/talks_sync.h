#pragma once
// The campus-talks sync: the long-lived thread that pulls talks lists from the career-centre site.
#include "platform/app.h"

namespace zorvel::talks {

// Body of the campus-talks worker (kind "talks", at most one), started by the main window's set-up
// step with its own clone of the application handle. It sleeps through app->workers().sleep_for and
// ends when that says the client is stopping.
void talks_sync_loop(platform::AppHandle app);

}  // namespace zorvel::talks
