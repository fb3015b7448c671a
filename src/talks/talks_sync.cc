/*
 * Pulls the campus talks from two kinds of worker thread, a repeating loop and login retries,
 * which both go through talks_pull_once_at_a_time. Two flags shared under pull_mu decide whether a
 * caller pulls itself or leaves its request to the thread already pulling. start_talks_sync
 * restores the fingerprint and sets the worker limits before it spawns the loop, so the loop
 * starts with both in place.
 */
#include "talks/talks_sync.h"

#include "base/fatal.h"
#include "base/log.h"
#include "talks/talks_pull.h"
#include "talks/talks_state.h"

namespace zorvel::talks {

bool talks_pull_once_at_a_time(const platform::AppHandle& app) {
  TalksFetch& state = talks_fetch_state(app);
  {
    std::lock_guard lock(state.pull_mu);
    if (state.pull_running) {
      state.pull_again = true;
      return false;
    }
    state.pull_running = true;
  }
  struct Release {
    TalksFetch& state;
    ~Release() {
      std::lock_guard lock(state.pull_mu);
      state.pull_running = false;
      state.pull_again = false;
    }
  } release{state};
  for (;;) {
    // pull_mu is free during the pull, so another caller can set pull_again and leave instead of
    // waiting.
    talks_pull(app);
    std::lock_guard lock(state.pull_mu);
    if (!state.pull_again) return true;
    state.pull_again = false;
  }
}

void talks_sync_schedule(platform::AppHandle app, const TalksSleep& sleep) {
  while (sleep(kFirstPullDelay)) {
    talks_pull_once_at_a_time(app);
    if (!sleep(kPullInterval)) return;
  }
}

void talks_sync_loop(platform::AppHandle app) {
  talks_sync_schedule(app, [&app](std::chrono::nanoseconds d) { return app->workers().sleep_for(d); });
}

void start_talks_sync(const platform::AppHandle& app) {
  auto& state = talks_fetch_state(app);
  {
    std::string fingerprint = load_talks_fingerprint(app);
    std::lock_guard lock(state.fingerprint_mu);
    state.fingerprint = std::move(fingerprint);
  }
  app->workers().set_limit(kTalksWorkerKind, 1);
  app->workers().set_limit(kLoginRetryWorkerKind, kLoginRetryWorkerLimit);
  if (!app->workers().spawn(kTalksWorkerKind, "talks-sync", [app] { talks_sync_loop(app); })) {
    base::fatal("failed to spawn thread");
  }
}

void talks_login_retry(platform::AppHandle app) {
  std::optional<std::string> cookie = talks_cookie_from_webview(app);
  base::print_error_line(std::string("[desktop] talks: cookie from webview = ") + (cookie ? "true" : "false"));
  // Stored before a pull is asked for, so the round that follows finds the new cookie in place.
  store_cookie(app, std::move(cookie));
  if (!talks_pull_once_at_a_time(app)) {
    base::print_error_line("[desktop] talks: login retry joins the running pull (one more pull follows it)");
  }
}

}  // namespace zorvel::talks
