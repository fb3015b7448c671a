/*
 * Registers the two talks actions, each through a small lambda that fits the dispatcher's request
 * to its handler; the login handler needs no query, so its lambda drops the request.
 */
#include "talks/install.h"

#include "shell/actions.h"
#include "talks/talks_actions.h"

namespace zorvel::talks {

void install(const platform::AppHandle& app) {
  shell::add_action(
      app, shell::Road::Desktop, "talks-result",
      [](const platform::AppHandle& a, const shell::ActionRequest& r) { handle_talks_result(a, r.query); });
  shell::add_action(app, shell::Road::Desktop, "talks-login-done",
                    [](const platform::AppHandle& a, const shell::ActionRequest&) { handle_talks_login_done(a); });
}

}  // namespace zorvel::talks
