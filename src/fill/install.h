#pragma once
// What the fill's native side adds to the client at start-up (called by app/wiring): its scripts and
// callbacks in every employer tab, the refresh of the tabs after a saved profile or AI switch, and
// the tab-road actions "native" and "ai-plan".
// UI thread, before the event loop runs.
#include "platform/app.h"

namespace zorvel::fill {

void install(const platform::AppHandle& app);

}  // namespace zorvel::fill
