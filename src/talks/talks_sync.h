#pragma once
// The campus-talks sync: the long-lived thread that pulls talks lists from the career-centre site.
#include "platform/app.h"

namespace zorvel::talks {

// Body of the campus-talks thread, started detached by the main window's set-up step with its own
// clone of the application handle.
void talks_sync_loop(platform::AppHandle app);

}  // namespace zorvel::talks
