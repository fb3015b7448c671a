#pragma once
// The talks' two actions of the desktop road: "talks-result" with `status` and `fp`, and
// "talks-login-done". UI thread.
#include "base/url.h"
#include "platform/app.h"

namespace zorvel::talks {

// Stores the fingerprint the service accepted ("ok" or "unchanged" with a well-formed `fp`).
void handle_talks_result(const platform::AppHandle& app, const base::QueryMap& query);
// Starts the login retry on a worker of its own.
void handle_talks_login_done(const platform::AppHandle& app);

}  // namespace zorvel::talks
