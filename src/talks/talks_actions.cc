// The strip page's two talks answers (the desktop road's dispatcher has already checked who sent
// them): "talks-result", which stores the fingerprint the service accepted, and
// "talks-login-done", which starts a login retry.
#include "talks/talks_actions.h"

#include "base/log.h"
#include "talks/talks_state.h"
#include "talks/talks_sync.h"

namespace zorvel::talks {

namespace {

std::string value_of(const base::QueryMap& query, const std::string& name) {
  auto it = query.find(name);
  return it == query.end() ? "" : it->second;
}

}  // namespace

void handle_talks_result(const platform::AppHandle& app, const base::QueryMap& query) {
  const std::string status = value_of(query, "status");
  const std::string fp = value_of(query, "fp");
  base::print_error_line("[desktop] talks-result status=" + base::escape_for_log(status));
  if (status != "ok" && status != "unchanged") return;
  if (fp.empty()) return;
  if (!is_fingerprint(fp)) {
    base::print_error_line("[desktop] talks-result: fp is not a fingerprint, not stored");
    return;
  }
  store_fingerprint(app, fp);  // the lock is released before the file is written
  save_talks_fetch(app, fp);
}

void handle_talks_login_done(const platform::AppHandle& app) {
  base::print_error_line("[desktop] talks: login-done, will retry in thread");
  // A refusal (bound reached, client stopping, no thread) drops this press; the page may press again.
  Result<void> started = app->workers().spawn(kLoginRetryWorkerKind, "talks-login", [app] { talks_login_retry(app); });
  if (!started) base::print_error_line("[desktop] talks: login retry not started: " + started.error());
}

}  // namespace zorvel::talks
