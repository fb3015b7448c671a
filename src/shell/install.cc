/*
 * Registers the tab and window commands that a desktop hook can trigger. install puts a handler
 * for each action name on the desktop road; the dispatcher, after its own sender checks, looks the
 * name up and calls the handler with the parsed query. Tab handlers pass one query parameter on
 * and do nothing when it is absent, while window handlers go through on_main_window. An action
 * must be registered before a hook names it, since an unknown name is silently ignored.
 */
#include "shell/install.h"

#include "shell/actions.h"
#include "shell/labels.h"
#include "shell/tabs.h"
#include "shell/window_events.h"

namespace zorvel::shell {

namespace {

using platform::AppHandle;

// Runs `command` on window "main" when it exists; the command's result is not looked at.
template <class Command>
void on_main_window(const AppHandle& app, Command command) {
  auto& shell = app->shell();
  if (!shell.has_window(kMainLabel)) return;
  command(shell);
}

void act_tab_nav(const AppHandle& app, const ActionRequest& request) {
  if (auto op = base::query_param(request.query, "op")) tab_nav(app, *op);
}

void act_close_tab(const AppHandle& app, const ActionRequest& request) {
  if (auto label = base::query_param(request.query, "label")) close_tab(app, *label);
}

void act_activate_tab(const AppHandle& app, const ActionRequest& request) {
  if (auto label = base::query_param(request.query, "label")) activate_tab(app, *label);
}

void act_win_drag(const AppHandle& app, const ActionRequest&) {
  // Drag and minimize are refused while FULLSCREEN is set; the maximize, fullscreen and close
  // handlers make no such check.
  if (FULLSCREEN.load()) return;
  on_main_window(app, [](platform::Shell& shell) { (void)shell.start_window_drag(kMainLabel); });
}

void act_win_minimize(const AppHandle& app, const ActionRequest&) {
  if (FULLSCREEN.load()) return;
  on_main_window(app, [](platform::Shell& shell) { (void)shell.minimize_window(kMainLabel); });
}

void act_win_toggle_max(const AppHandle& app, const ActionRequest&) {
  on_main_window(app, [](platform::Shell& shell) {
    // A failed query counts as not maximized, so the command then maximizes.
    if (shell.is_window_maximized(kMainLabel).value_or(false)) {
      (void)shell.unmaximize_window(kMainLabel);
    } else {
      (void)shell.maximize_window(kMainLabel);
    }
  });
}

void act_win_toggle_fullscreen(const AppHandle& app, const ActionRequest&) {
  on_main_window(app, [](platform::Shell& shell) {
    // Testing `fullscreen` itself only tells whether the query succeeded; on failure the window is
    // sent to fullscreen.
    auto fullscreen = shell.is_window_fullscreen(kMainLabel);
    (void)shell.set_window_fullscreen(kMainLabel, fullscreen ? !*fullscreen : true);
  });
}

void act_win_close(const AppHandle& app, const ActionRequest&) {
  on_main_window(app, [](platform::Shell& shell) { (void)shell.close_window(kMainLabel); });
}

}  // namespace

void install(const AppHandle& app) {
  add_action(app, Road::Desktop, "tab-nav", act_tab_nav);
  add_action(app, Road::Desktop, "close-tab", act_close_tab);
  add_action(app, Road::Desktop, "activate-tab", act_activate_tab);
  add_action(app, Road::Desktop, "win-drag", act_win_drag);
  add_action(app, Road::Desktop, "win-minimize", act_win_minimize);
  add_action(app, Road::Desktop, "win-toggle-max", act_win_toggle_max);
  add_action(app, Road::Desktop, "win-toggle-fullscreen", act_win_toggle_fullscreen);
  add_action(app, Road::Desktop, "win-close", act_win_close);
}

}  // namespace zorvel::shell
