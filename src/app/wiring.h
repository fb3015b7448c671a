#pragma once
// The wiring of the client: each subsystem installs what it adds (its actions, its hooks into the
// tabs, its observers) in the order of the floors, and what belongs to none of them alone is added
// here (the "hello" action). Called once by app_main, after the shared states are registered and before the event loop
// runs; the tests' worlds call it too, so that they run the client as it is wired.
#include "platform/app.h"

namespace zorvel::app {

void wire(const platform::AppHandle& app);

}  // namespace zorvel::app
