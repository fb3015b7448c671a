/*
 * Binds action names to the stores' handlers, road by road, and keeps no state of its own. Small
 * adapters cut each ActionRequest down to what a handler takes, while the five library actions
 * share one handler that is told the name. The road a name is added under here decides which pages
 * the binding serves.
 */
#include "stores/install.h"

#include "shell/actions.h"
#include "stores/attach_actions.h"
#include "stores/attach_readout.h"
#include "stores/profile_store.h"
#include "stores/profile_tab.h"

namespace zorvel::stores {

namespace {

using platform::AppHandle;
using shell::ActionRequest;
using shell::Road;

// Without a main view the request is dropped with no reply; push_profile also sends nothing to
// "main" while it shows a foreign origin.
void act_profile_get(const AppHandle& app, const ActionRequest& request) {
  if (shell::main_view_exists(app)) push_profile(app, request.label);
}

void act_profile_save(const AppHandle& app, const ActionRequest& request) {
  handle_profile_save(app, request.label, request.query);
}

void act_open_profile(const AppHandle& app, const ActionRequest&) { open_profile_tab(app); }

void act_settings_get(const AppHandle& app, const ActionRequest&) { handle_settings_get(app); }

void act_settings_set(const AppHandle& app, const ActionRequest& request) { handle_settings_set(app, request.query); }

// The origin test in push_profile covers the main label alone, so the profile page gets its answer
// without one.
void act_profile_get_tab(const AppHandle& app, const ActionRequest& request) { push_profile(app, request.label); }

void act_attach_meta(const AppHandle& app, const ActionRequest& request) {
  handle_attach_meta(app, request.label, request.hook, request.query);
}

void act_attach_get(const AppHandle& app, const ActionRequest& request) {
  handle_attach_get(app, request.label, request.hook, request.query);
}

constexpr const char* kAttachActions[] = {"attach-list", "attach-begin", "attach-chunk", "attach-commit",
                                          "attach-delete"};

}  // namespace

void install(const AppHandle& app) {
  for (Road road : {Road::Desktop, Road::Profile}) {
    for (const char* name : kAttachActions) {
      // Two roads times five names make ten bindings; each closure owns its name, which tells the
      // shared handler what to do.
      shell::add_action(app, road, name,
                        [action = std::string(name)](const AppHandle& a, const ActionRequest& request) {
                          handle_attach_action(a, request.label, action, request.query);
                        });
    }
    shell::add_action(app, road, "profile-save", act_profile_save);
  }
  shell::add_action(app, Road::Desktop, "profile-get", act_profile_get);
  shell::add_action(app, Road::Desktop, "open-profile", act_open_profile);
  shell::add_action(app, Road::Profile, "settings-get", act_settings_get);
  shell::add_action(app, Road::Profile, "settings-set", act_settings_set);
  shell::add_action(app, Road::Profile, "profile-get-tab", act_profile_get_tab);
  // Of the names added here, tabs get just the two that change nothing.
  shell::add_action(app, Road::Tab, "attach-meta", act_attach_meta);
  shell::add_action(app, Road::Tab, "attach-get", act_attach_get);
}

}  // namespace zorvel::stores
