#pragma once
// The campus-talks threads: the long-lived one that pulls on a schedule (30 s after start, then
// 21,600 s after each pull ended) and the short-lived login retry, which reads the career site's
// cookie afresh and pulls at once. Pulls never overlap: a login retry that finds a pull running
// joins it, by asking the running pull for one more round with the fresh cookie.
#include <chrono>
#include <functional>
#include <string_view>

#include "platform/app.h"

namespace zorvel::talks {

inline constexpr std::chrono::seconds kFirstPullDelay{30};
inline constexpr std::chrono::seconds kPullInterval{21'570};  // then kFirstPullDelay again: 6 h in all

// Sleeps `d` and answers whether the thread should go on (false: the client is ending).
using TalksSleep = std::function<bool(std::chrono::nanoseconds d)>;

// The campus-talks schedule: until `sleep` says stop, sleep 30 s, pull, sleep 21,570 s.
void talks_sync_schedule(platform::AppHandle app, const TalksSleep& sleep);
// Body of the campus-talks worker (kind "talks", at most one), started by the main window's set-up
// step with its own clone of the application handle: the schedule on app->workers().sleep_for, so it
// ends as soon as the client stops its workers.
void talks_sync_loop(platform::AppHandle app);

// The worker kind of the campus-talks loop; one runs at a time.
inline constexpr std::string_view kTalksWorkerKind = "talks";

// Restores the fingerprint the service last accepted (talks-fetch.json) and then starts the
// campus-talks worker with its own clone of the application handle; the login retries get their
// bound. A worker that cannot start is fatal ("failed to spawn thread"). UI thread, in the main
// window's set-up step.
void start_talks_sync(const platform::AppHandle& app);

// The worker kind of the login retries and how many may run at once (a retry that finds a pull
// running only stores the cookie and ends, so few are ever needed).
inline constexpr std::string_view kLoginRetryWorkerKind = "talks-login";
inline constexpr size_t kLoginRetryWorkerLimit = 2;

// Body of one login-retry thread: reads the cookie from the career-site web views, stores it (none
// included, which clears a stored one), then pulls, or joins the pull that runs.
void talks_login_retry(platform::AppHandle app);

// Runs talks_pull, unless one runs already: then it asks that one for one more round and returns
// false at once. Rounds asked for while a pull runs are folded into one. Worker threads only.
bool talks_pull_once_at_a_time(const platform::AppHandle& app);

}  // namespace zorvel::talks
