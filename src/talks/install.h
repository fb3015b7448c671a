#pragma once
// What the talks add to the client at start-up (called by app/wiring): "talks-result" and
// "talks-login-done" on the desktop road. UI thread, before the event loop runs.
#include "platform/app.h"

namespace zorvel::talks {

void install(const platform::AppHandle& app);

}  // namespace zorvel::talks
