// Weak stand-ins for the page-bridge functions the tab manager and the dispatchers call, so that
// their tests link while the bridge is not in the tree; the bridge's own definitions replace them.
#include <thread>

#include "shell/bridge.h"

namespace zorvel::shell {

__attribute__((weak)) void install_frame_hook(const AppHandle& app, const std::string& label, HookVariant) {
  (void)app->shell().with_native_webview(label, [](platform::NativeWebView&) {});
}

__attribute__((weak)) void post_ui_task(const AppHandle& app, std::function<void(const AppHandle&)> task) {
  std::thread([app, task = std::move(task)] {
    std::weak_ptr<platform::App> weak = app;
    (void)app->shell().post([weak, task] {
      if (auto live = weak.lock()) task(live);
    });
  }).detach();
}

__attribute__((weak)) bool on_tab_navigation(const AppHandle&, const std::string&, const std::string&) {
  return true;
}

__attribute__((weak)) void on_tab_load_started(const AppHandle&, const std::string&, const std::string&) {}

__attribute__((weak)) void eval_in(const AppHandle& app, const std::string& label, const std::string& script,
                                   const std::string& world) {
  auto& shell = app->shell();
  if (!shell.has_window("main") || !shell.has_webview(label)) return;
  (void)shell.evaluate_script(label, script, world);
}

__attribute__((weak)) void eval_in_main(const AppHandle& app, const std::string& script) {
  eval_in(app, "main", script);
}

}  // namespace zorvel::shell
