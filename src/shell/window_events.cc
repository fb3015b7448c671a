/*
 * Turns the main window's events into layout work and script calls that keep the strip page in
 * step with the window. A resize takes one of two paths: a changed full-screen state goes through
 * push_fullscreen, anything else through layout and push_maximized. The first close request
 * latches CLOSING, tears down the web views and ends in exit_app.
 */
#include "shell/window_events.h"

#include <chrono>
#include <memory>

#include "platform/ui_thread.h"
#include "shell/bridge.h"
#include "shell/labels.h"
#include "shell/tabs.h"

namespace zorvel::shell {

std::atomic<bool> FULLSCREEN{false};
std::atomic<bool> CLOSING{false};

namespace {

std::string bool_text(bool value) { return value ? "true" : "false"; }

void push_window_active(const platform::AppHandle& app, bool focused) {
  // The && guard makes the script do nothing in a page that has not defined the function.
  eval_in_main(app, "window.__zorvelSetWindowActive && window.__zorvelSetWindowActive(" + bool_text(focused) + ");");
}

void on_resized(const platform::AppHandle& app, const std::string& window_label) {
  auto fullscreen = app->shell().is_window_fullscreen(window_label);
  const bool now_fullscreen = fullscreen.value_or(false);
  // The flag is stored before push_fullscreen, which reads it back and does the layout itself,
  // hence the early return. Going from false to true gives one layout and no maximised push.
  if (now_fullscreen != FULLSCREEN.load()) {
    FULLSCREEN.store(now_fullscreen);
    push_fullscreen(app);
    return;
  }
  layout(app);
  push_maximized(app);
}

// The first close request: hold it back, hide the window, close its web views and leave the exit to a
// timer, so that the event returns at once. A later request passes.
void on_close_requested(const platform::AppHandle& app, const std::string& window_label, platform::WindowEvent& event) {
  // exchange returns the old value: false for the first request, which goes on, true for a later
  // one, which returns before prevent_close.
  if (CLOSING.exchange(true)) return;
  if (event.prevent_close) event.prevent_close();
  auto& shell = app->shell();
  (void)shell.hide_window(window_label);
  for (const auto& label : shell.window_webviews(window_label)) {
    if (shell.close_webview(label)) shell.forget_webview(label);
  }
  // Held weakly, so the pending timer does not keep the application alive.
  std::weak_ptr<platform::App> weak = app;
  if (!shell.post_after(kExitDelay, [weak] {
        if (auto live = weak.lock()) live->shell().exit_app(0);
      })) {
    shell.exit_app(0);  // the loop takes no more timers: it is ending already
  }
}

}  // namespace

void on_main_window_event(const platform::AppHandle& app, const std::string& window_label,
                          platform::WindowEvent& event) {
  platform::require_ui_thread(app->shell(), "on_main_window_event");
  switch (event.kind) {
    case platform::WindowEventKind::Resized: on_resized(app, window_label); break;
    case platform::WindowEventKind::CloseRequested: on_close_requested(app, window_label, event); break;
    case platform::WindowEventKind::Focused: push_window_active(app, event.focused); break;
    default: break;
  }
}

void push_maximized(const platform::AppHandle& app) {
  platform::require_ui_thread(app->shell(), "push_maximized");
  auto& shell = app->shell();
  if (!shell.has_window(kMainLabel)) return;
  const bool maximized = shell.is_window_maximized(kMainLabel).value_or(false);
  eval_in_main(app, "window.__zorvelSetMaximized && window.__zorvelSetMaximized(" + bool_text(maximized) + ");");
}

void push_fullscreen(const platform::AppHandle& app) {
  platform::require_ui_thread(app->shell(), "push_fullscreen");
  const bool fullscreen = FULLSCREEN.load();
  layout(app);
  eval_in_main(app, "window.__zorvelSetFullscreen && window.__zorvelSetFullscreen(" + bool_text(fullscreen) + ");");
}

}  // namespace zorvel::shell
