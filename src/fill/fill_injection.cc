#include "fill/fill_injection.h"

#include <vector>

#include "base/embedded.h"
#include "fill/ai_config.h"
#include "platform/ui_thread.h"
#include "shell/bridge.h"
#include "shell/hook_token.h"
#include "shell/labels.h"
#include "shell/tabs.h"
#include "shell/throttle.h"
#include "stores/profile_store.h"

ZORVEL_EMBEDDED(zorvel_fill_bundle_js)
ZORVEL_EMBEDDED(zorvel_fill_page_world_js)
// Only an end-to-end build carries the world probe (cmake/assets.cmake).
#ifdef ZORVEL_HAS_E2E_WORLD_PROBE_JS
ZORVEL_EMBEDDED(zorvel_e2e_world_probe_js)
#endif

namespace zorvel::fill {

std::string_view fill_bundle() { return zorvel_fill_bundle_js_view(); }

std::string_view fill_page_world_script() { return zorvel_fill_page_world_js_view(); }

std::string_view fill_world_test_probe() {
#ifdef ZORVEL_HAS_E2E_WORLD_PROBE_JS
  return zorvel_e2e_world_probe_js_view();
#else
  return {};
#endif
}

std::string fill_injection_script(std::string_view bundle, bool ai_on, const base::Json& profile,
                                  std::string_view token) {
  std::string script;
  script.reserve(bundle.size() + 256);
  script.append(shell::kHookTokenGlobal).append("=\"").append(token).append("\";");
  script.append(kGuardPrefix).append(bundle);
  script.append(ai_on ? kAiOnPiece : kAiOffPiece);
  script.append(kProfileCallPiece).append(base::to_compact(profile)).append(kProfileCallEnd);
  return script;
}

std::vector<platform::InitScript> tab_init_scripts() {
  std::vector<platform::InitScript> scripts;
  scripts.push_back({std::string(fill_bundle()), std::string(shell::kFillScriptWorld), false});
  scripts.push_back({std::string(fill_page_world_script()), "", false});
  if (auto probe = fill_world_test_probe(); !probe.empty()) {
    scripts.push_back({std::string(probe), std::string(shell::kFillScriptWorld), false});
  }
  return scripts;
}

void refresh_fill_tabs(const platform::AppHandle& app) {
  platform::require_ui_thread(app->shell(), "refresh_fill_tabs");
  auto& ui = app->shell();
  if (!ui.has_window(shell::kMainLabel)) return;
  if (ui.has_webview(shell::kMainLabel)) stores::push_profile(app, shell::kMainLabel);
  // A copy: the injections below may change the tabs.
  const std::vector<std::string> labels = app->state<shell::Tabs>().order;
  for (const auto& label : labels) {
    if (label == shell::kMainLabel || !ui.has_webview(label)) continue;
    // The profile page keeps its own setter: it gets its page's push, and the bundle only in the fill
    // world, so it never holds a profile older than the one saved.
    if (label == shell::kProfileLabel) stores::push_profile(app, shell::kProfileLabel);
    inject_fill_bundle(app, label);
  }
}

void inject_fill_bundle(const platform::AppHandle& app, const std::string& label) {
  const bool ai_on = load_fill_ai_config(app).has_value();
  const std::string token = shell::issue_hook_token(app, label);
  shell::eval_in(app, label, fill_injection_script(fill_bundle(), ai_on, stores::load_profile(app->env()), token),
                 std::string(shell::kFillScriptWorld));
}

namespace {

// The title reports' injections, per tab label.
struct TitleInjections {
  shell::Throttle throttle{kTitleInjectionGap};
};

}  // namespace

void inject_on_title_report(const platform::AppHandle& app, const std::string& label) {
  app->state_or_default<TitleInjections>().throttle.request(app, label, [label](const platform::AppHandle& ui) {
    // A folded injection runs later: the tab may be gone by then.
    if (!ui->shell().has_window(shell::kMainLabel) || !ui->shell().has_webview(label)) return;
    inject_fill_bundle(ui, label);
  });
}

void schedule_fill_injection(const platform::AppHandle& app, const std::string& label) {
  std::weak_ptr<platform::App> weak = app;
  // A timer, counted from the start of the navigation, not from the load of the new document.
  (void)app->shell().post_after(kDelayedInjection, [weak, label] {
    auto ui = weak.lock();
    if (!ui || !ui->shell().has_window(shell::kMainLabel) || !ui->shell().has_webview(label)) return;
    inject_fill_bundle(ui, label);
  });
}

}  // namespace zorvel::fill
