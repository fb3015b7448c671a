#pragma once
// Delayed fill injection of a tab: after each ordinary navigation of an employer tab the fill bundle
// is evaluated again, 0.7 s after the load started.
#include <string>

#include "platform/app.h"

namespace zorvel::shell {

// Schedules the delayed fill injection of tab `label`. UI thread.
void schedule_fill_injection(const platform::AppHandle& app, const std::string& label);

}  // namespace zorvel::shell
