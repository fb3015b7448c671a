#include "fill/install.h"

#include "fill/ai_plan.h"
#include "fill/fill_injection.h"
#include "fill/native_input.h"
#include "shell/actions.h"
#include "shell/tab_hooks.h"
#include "stores/profile_saved.h"

namespace zorvel::fill {

void install(const platform::AppHandle& app) {
  shell::TabHooks& hooks = shell::tab_hooks(app);
  for (auto& script : tab_init_scripts()) hooks.init_scripts.push_back(std::move(script));
  // 0.7 s after each ordinary load starts, and on title reports, changed or not (a few a second at most).
  hooks.load_started.push_back([](const platform::AppHandle& a, const std::string& label, const std::string&) {
    schedule_fill_injection(a, label);
  });
  hooks.title_reported.push_back([](const platform::AppHandle& a, const std::string& label, const std::string&) {
    inject_on_title_report(a, label);
  });
  stores::on_profile_saved(app, refresh_fill_tabs);

  // The bundle's two requests of its own; the tab road lets through only those carrying its token.
  shell::add_action(app, shell::Road::Tab, "native", [](const platform::AppHandle& a, const shell::ActionRequest& r) {
    handle_native_request(a, r.label, r.hook, r.query);
  });
  shell::add_action(app, shell::Road::Tab, "ai-plan", handle_ai_plan);
}

}  // namespace zorvel::fill
